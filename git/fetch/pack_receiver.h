// PackReceiver: a pack arriving from a server, written to a temporary file
// in <objects>/pack as its bytes come and then indexed from disk: more
// than 100 objects are installed as a pack with its index, 100 or fewer
// are stored as loose objects.
//
// The temporary file is "incoming-<process id>-<n>.pack", created
// exclusively, so two fetches into one repository never share it. It is
// removed in every outcome (renamed into place after a good install);
// objects already stored stay.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "git/base/bytes.h"
#include "git/fetch/fetch_options.h"
#include "git/fs/git_fs.h"
#include "git/pack/packed_object.h"

namespace veltrin {

class Repository;

class PackReceiver {
public:
    static constexpr std::uint32_t kLooseLimit = 100;

    // Creates the temporary file. `options` must outlive the receiver.
    PackReceiver(Repository& repository, const FetchOptions& options);
    ~PackReceiver();
    PackReceiver(const PackReceiver&) = delete;
    PackReceiver& operator=(const PackReceiver&) = delete;

    // Appends bytes; reports the bytes so far. OperationCancelled when the
    // fetch was cancelled.
    void write(BytesView bytes);
    std::uint64_t bytesWritten() const { return written_; }

    // Indexes and stores what arrived; answers the pack's object count (0
    // when nothing arrived). Format errors of the pack pass on.
    std::uint64_t finish();
    // Installs what was written as a pack whose index entries and checksum
    // the writer already knows (a pack built here), without indexing it.
    void install(std::span<const PackedObject> entries, const ObjectId& checksum);

    const std::filesystem::path& path() const { return path_; }

private:
    void flushBuffer();
    void removeFile();

    Repository& repository_;
    const FetchOptions& options_;
    std::filesystem::path path_;
    std::unique_ptr<GitFsSink> sink_;
    Bytes buffer_;
    std::uint64_t written_ = 0;
    std::uint64_t reported_ = 0;
};

}  // namespace veltrin
