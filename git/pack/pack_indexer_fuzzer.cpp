// libFuzzer target: PackIndexer on arbitrary entries written to a file.
// Input: a count byte, then the entries; the harness adds the pack header
// with that count and a valid trailer, so the fuzzer reaches the entries.
// Odd counts resolve on two threads. Every failure must be a FormatError.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/pack/pack_indexer.h"
#include "git/pack/pack_test_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrin;
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("pack_indexer_fuzzer-" + std::to_string(::getpid()) + ".pack");
    if (size < 1)
        return 0;
    const Bytes entries(reinterpret_cast<const char*>(data + 1), size - 1);
    GitFs::instance().file(path).writeAsBytes(
        packtest::withTrailer(packtest::packHeader(2, data[0]) + entries));
    PackIndexer::Options options;
    options.threads = 1 + (data[0] & 1);
    options.baseBudget = 1 << 16;
    try {
        PackIndexer(path, options).run();
    } catch (const FormatError&) {
    }
    return 0;
}
