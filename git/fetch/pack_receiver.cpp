/*
 * Streams an incoming pack into a uniquely named temporary file, then either indexes it and stores
 * its objects or installs it as given. The constructor picks and creates the file and opens a
 * sink; write buffers bytes in memory, flushes them in large blocks and reports progress. finish
 * or install must come last, since both close the sink, and both end by removing the temporary
 * file, which the destructor also does when neither ran.
 */
#include "git/fetch/pack_receiver.h"

#include <unistd.h>

#include "git/fs/git_fs_exception.h"
#include "git/pack/pack_indexer.h"
#include "git/pack/pack_parser.h"
#include "git/repository/repository.h"
#include "git/storage/pack_install.h"

namespace veltrin {
namespace {

// Bytes are held in memory until at least 1 MiB has collected, then handed to the sink in one
// call.
constexpr std::size_t kBufferSize = 1 << 20;
// Progress is reported at most once per 1 MiB received: with 300 KiB writes, the fourth brings the
// total to 1200 KiB, which reports and sets the mark there, so the next report waits until at
// least 2224 KiB.
constexpr std::uint64_t kReportEvery = 1 << 20;

}  // namespace

PackReceiver::PackReceiver(Repository& repository, const FetchOptions& options)
    : repository_(repository), options_(options) {
    auto& fs = GitFs::instance();
    const auto directory = repository.objects().directory() / "pack";
    fs.directory(directory).create();
    const auto stem = "incoming-" + std::to_string(::getpid()) + "-";
    // Names already taken are skipped; losing a race between the check and the exclusive create
    // retries with the next number until n reaches 1000, after which the error propagates.
    for (int n = 0;; ++n) {
        const auto candidate = directory / (stem + std::to_string(n) + ".pack");
        const auto file = fs.file(candidate);
        if (file.exists())
            continue;
        try {
            file.create();
        } catch (const GitFsException& e) {
            if (e.alreadyExists() && n < 1000)
                continue;
            throw;
        }
        path_ = candidate;
        break;
    }
    sink_ = fs.file(path_).openWrite();
    buffer_.reserve(kBufferSize);
}

PackReceiver::~PackReceiver() {
    removeFile();
}

void PackReceiver::write(BytesView bytes) {
    options_.cancellation.throwIfCancelled();
    buffer_ += bytes;
    written_ += bytes.size();
    if (buffer_.size() >= kBufferSize)
        flushBuffer();
    if (written_ - reported_ >= kReportEvery) {
        reported_ = written_;
        options_.report({"Receiving objects", 0, std::nullopt, written_});
    }
}

void PackReceiver::flushBuffer() {
    if (buffer_.empty())
        return;
    sink_->add(buffer_);
    buffer_.clear();
}

std::uint64_t PackReceiver::finish() {
    // The indexer reads the pack from disk, so every buffered byte must be written and the sink
    // closed first.
    flushBuffer();
    sink_->close();
    if (written_ == 0) {
        removeFile();
        return 0;
    }
    options_.report({"Receiving objects", 0, std::nullopt, written_});
    options_.say("indexing");
    PackIndexer::Options indexing;
    indexing.progress = [&](const PackIndexProgress& step) {
        if (step.stage == PackIndexProgress::Stage::resolving)
            options_.report({"Resolving deltas", step.done, step.total, 0});
        else
            options_.report({"Indexing objects", step.done, step.total, 0});
    };
    indexing.cancelled = [&] { return options_.cancellation.isCancelled(); };
    PackIndexResult index;
    // When the indexer stops because cancellation was requested, the StateError it throws is
    // replaced by the cancellation error; any other StateError passes on.
    try {
        index = PackIndexer(path_, indexing).run();
    } catch (const StateError&) {
        options_.cancellation.throwIfCancelled();
        throw;
    }
    options_.cancellation.throwIfCancelled();
    auto& objects = repository_.objects();
    // More than kLooseLimit objects are installed as a pack; otherwise the whole file is read into
    // memory, parsed, and each object is written as a loose object.
    if (index.count > kLooseLimit) {
        writePackFile(objects, index.objects, index.checksum, path_);
    } else {
        for (const auto& [id, object] :
             PackParser(GitFs::instance().file(path_).readAsBytes()).parse())
            objects.write(object.kind, object.content);
    }
    // removeFile deletes only what is still at the path, so a file already moved into place by
    // writePackFile is left alone.
    removeFile();
    return index.count;
}

// Skips indexing because the caller supplies the index entries and checksum; the buffer is flushed
// and the sink closed before the file is installed.
void PackReceiver::install(std::span<const PackedObject> entries, const ObjectId& checksum) {
    flushBuffer();
    sink_->close();
    options_.cancellation.throwIfCancelled();
    writePackFile(repository_.objects(), entries, checksum, path_);
    removeFile();
}

void PackReceiver::removeFile() {
    if (path_.empty())
        return;
    try {
        // The sink is released first so its descriptor is closed before the file is unlinked;
        // failures are swallowed because this also runs from the destructor.
        sink_.reset();
        const auto file = GitFs::instance().file(path_);
        if (file.exists())
            file.remove();
    } catch (const GitFsException&) {
        // Nothing better to do with a temporary file that will not go.
    }
}

}  // namespace veltrin
