#include "app/worker/git_worker.h"

#include <type_traits>
#include <variant>

namespace veltrin {

namespace {

// The handler of each request type, one overload each and no fallback, so a
// request added to GitRequest without a handler is a compile error.
struct Handlers {
    GitWorker& worker;

    // Browsing.
    RepositorySummary operator()(const OpenRepository& r) const {
        return worker.browsing()._open(r);
    }
    void operator()(const Refresh& r) const { worker.browsing()._refresh(r); }
    std::vector<EntryData> operator()(const LoadDirectory& r) const {
        return worker.browsing()._directory(r);
    }
    FileContent operator()(const LoadFile& r) const { return worker.browsing()._file(r); }
    StagingArea operator()(const LoadStaging& r) const { return worker.browsing()._staging(r); }
    int operator()(const CountTracked& r) const { return worker.browsing()._countTracked(r); }

    // Changes.
    EntryData operator()(const WriteFile& r) const { return worker.changes()._write(r); }
    EntryData operator()(const CreateEntry& r) const { return worker.changes()._create(r); }
    RepositorySummary operator()(const InitialiseRepository& r) const {
        return worker.changes()._initialise(r);
    }
    StagingArea operator()(const SetStaged& r) const { return worker.changes()._setStaged(r); }
    CommitData operator()(const CommitStaged& r) const { return worker.changes()._writeCommit(r); }
    std::optional<std::string> operator()(const IgnorePath& r) const {
        return worker.changes()._ignore(r);
    }
    std::vector<SettingValue> operator()(const LoadSettings& r) const {
        return worker.changes()._settings(r);
    }
    std::vector<SettingValue> operator()(const WriteSetting& r) const {
        return worker.changes()._writeSetting(r);
    }

    // History and blame.
    std::vector<CommitData> operator()(const LoadHistory& r) const {
        return worker.history()._history(r);
    }
    CommitDetails operator()(const LoadCommit& r) const { return worker.history()._commit(r); }
    FileDiff operator()(const LoadCommitDiff& r) const { return worker.history()._commitDiff(r); }
    FileDiff operator()(const LoadFileDiff& r) const { return worker.history()._fileDiff(r); }
    BlameData operator()(const LoadBlame& r) const { return worker.history()._blame(r); }
};

}  // namespace

HandlerResult GitWorker::handle(const GitRequest& request, const RequestContext&) {
    const Handlers handlers{*this};
    return std::visit(
        [&handlers](const auto& typed) -> HandlerResult {
            using Request = std::decay_t<decltype(typed)>;
            using Reply = ReplyOf<Request>;
            static_assert(
                std::is_same_v<std::invoke_result_t<const Handlers&, const Request&>, Reply>,
                "a handler answers exactly its request's reply type");
            if constexpr (std::is_void_v<Reply>) {
                handlers(typed);
                return std::any();
            } else {
                return std::any(handlers(typed));
            }
        },
        request);
}

}  // namespace veltrin
