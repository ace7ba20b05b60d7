// The GitService operation of the submodule request; not a coroutine itself
// (see git_service_operations.cpp).
#include "app/worker/git_service.h"

namespace veltrin {

QCoro::Task<SubmoduleData> GitService::submodule(std::string repository, Revision revision,
                                                 std::string path) {
    return ask(LoadSubmodule{std::move(repository), std::move(revision), std::move(path)});
}

}  // namespace veltrin
