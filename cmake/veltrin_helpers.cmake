# Helpers in the style of abseil's: one call declares a library or a test
# with its sources and dependencies, and gives it a veltrin:: alias.

set(VELTRIN_WARNINGS -Wall -Wextra)
if(VELTRIN_WERROR)
  list(APPEND VELTRIN_WARNINGS -Werror)
endif()

if(VELTRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds instrument every library for coverage; only the fuzz targets
# link libFuzzer's main.
if(VELTRIN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# veltrin_library(NAME name SRCS ... [DEPS ...] [TESTONLY])
# Defines static library veltrin_<name> with alias veltrin::<name>.
function(veltrin_library)
  cmake_parse_arguments(ARG "TESTONLY" "NAME" "SRCS;DEPS" ${ARGN})
  set(target veltrin_${ARG_NAME})
  add_library(${target} STATIC ${ARG_SRCS})
  add_library(veltrin::${ARG_NAME} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE ${VELTRIN_WARNINGS})
endfunction()

# veltrin_test(NAME name SRCS ... [DEPS ...] [LABELS label] [ENV VAR=value])
# Defines a GoogleTest executable and registers its tests with CTest.
function(veltrin_test)
  cmake_parse_arguments(ARG "" "NAME" "SRCS;DEPS;LABELS;ENV" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SRCS})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${ARG_NAME} PRIVATE ${VELTRIN_WARNINGS})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  # gtest_discover_tests flattens lists given in PROPERTIES: a test
  # executable carries one label and at most one environment entry.
  list(GET ARG_LABELS 0 label)
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES  # parameter values may print addresses: keep names stable
    PROPERTIES LABELS "${label}" ENVIRONMENT "${ARG_ENV}")
endfunction()

# veltrin_fuzzer(NAME name SRCS ... DEPS ...): a libFuzzer target, built only
# with the fuzz preset (clang).
function(veltrin_fuzzer)
  cmake_parse_arguments(ARG "" "NAME" "SRCS;DEPS" ${ARGN})
  if(NOT VELTRIN_FUZZ)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SRCS})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS})
  target_compile_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()

include(GoogleTest)
