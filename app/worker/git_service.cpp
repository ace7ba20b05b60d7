/*
 * Holds the GitService constructor and the one failure shared by every typed reply check in the
 * header's templates.
 */
#include "app/worker/git_service.h"

#include <stdexcept>
#include <string>

namespace veltrin {

GitService::GitService(std::unique_ptr<WorkerTransport> transport)
    : transport_(std::move(transport)) {}

namespace detail {

void unexpectedReply(const std::any& value, const std::type_info& expected) {
    // type_info::name() spells types in an implementation-defined, often mangled, form.
    throw std::logic_error(std::string("a reply of type ") + value.type().name() + " came where " +
                           expected.name() + " was expected");
}

}  // namespace detail

}  // namespace veltrin
