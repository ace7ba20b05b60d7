// cat-file (--batch | --batch-check) [--batch-all-objects] [--buffer]
// [--unordered]: prints objects like git cat-file. Without
// --batch-all-objects the object ids come on stdin, one a line; an absent
// one prints "<line> missing". With it, every object of the repository is
// printed once, in pack order (git sorts by id; scripts sort).
#include <istream>
#include <ostream>
#include <unordered_set>

#include "git/fs/git_fs.h"
#include "git/repository/repository.h"
#include "git/storage/object_store.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;

// The objects directory of the repository containing `start`: a ".git"
// directory or a "gitdir: " file in `start` or a parent, or a bare
// repository; "commondir" is honoured.
fs::path findObjectsDirectory(const fs::path& start) {
    auto& gfs = GitFs::instance();
    // Each turn tests one directory, climbing from the normalised absolute start; the loop ends
    // only by returning a path or by throwing at the root.
    for (fs::path dir = fs::absolute(start).lexically_normal();; dir = dir.parent_path()) {
        fs::path gitDir;
        if (gfs.directory(dir / ".git").exists()) {
            gitDir = dir / ".git";
        } else if (gfs.file(dir / ".git").exists()) {
            auto text = gfs.file(dir / ".git").readAsString();
            // Trailing CR and LF are stripped so that a file holding "gitdir: ../x\r\n" yields the
            // target "../x".
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            // rfind at position 0 is a prefix test; a ".git" file without the "gitdir: " prefix
            // leaves gitDir empty, and the search goes on in the parent.
            if (text.rfind("gitdir: ", 0) == 0) {
                const fs::path target(text.substr(8));
                // A relative target is taken against the folder holding the ".git" file, e.g.
                // "gitdir: ../main/.git" in /r/w gives /r/w/../main/.git, not normalised.
                gitDir = target.is_absolute() ? target : dir / target;
            }
        } else if (gfs.directory(dir / "objects").exists() && gfs.file(dir / "HEAD").exists()) {
            gitDir = dir;
        }
        if (!gitDir.empty()) {
            const auto commondir = gfs.file(gitDir / "commondir");
            if (commondir.exists()) {
                auto text = commondir.readAsString();
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
                const fs::path common(text);
                // A relative commondir is joined to gitDir, e.g. "../.." in /r/.git/worktrees/w
                // gives /r/.git/worktrees/w/../../objects.
                return (common.is_absolute() ? common : gitDir / common) / "objects";
            }
            return gitDir / "objects";
        }
        // At the root, parent_path returns the same path, so this check stops the climb.
        if (dir == dir.parent_path()) {
            throw std::runtime_error("not a git repository (or any of the parent directories)");
        }
    }
}

// Collects output in one byte buffer and writes it in one go: on destruction, after each stdin
// line unless --buffer is given, and once the buffer reaches 1 MiB.
class Printer {
public:
    Printer(std::ostream& out, bool contents) : out_(out), contents_(contents) {}
    ~Printer() { flush(); }

    void print(const ObjectId& id, ObjectKind kind, std::uint64_t size, BytesView content) {
        const std::size_t at = buffer_.size();
        // The hex id is written straight into room reserved at the buffer's end, with no temporary
        // string.
        buffer_.resize(at + ObjectId::kHexSize);
        id.writeHex(buffer_.data() + at);
        buffer_ += ' ';
        buffer_ += typeName(kind);
        buffer_ += ' ';
        buffer_ += std::to_string(size);
        buffer_ += '\n';
        // Only --batch appends the content and a newline; --batch-check stops after the "<id>
        // <type> <size>" header.
        if (contents_) {
            buffer_ += content;
            buffer_ += '\n';
        }
        // 1u << 20 is 1,048,576 bytes. missing() has no such check and leaves its text for the
        // next flush.
        if (buffer_.size() >= (1u << 20))
            flush();
    }
    void missing(std::string_view line) {
        buffer_ += line;
        buffer_ += " missing\n";
    }
    void flush() {
        out_.write(buffer_.data(), std::streamsize(buffer_.size()));
        out_.flush();
        buffer_.clear();
    }
    bool contents() const { return contents_; }

private:
    std::ostream& out_;
    bool contents_;
    Bytes buffer_;
};

// The places already walked, in lookup order: an id found in one of them
// was printed from there (the store's own lookup would answer it first).
struct Walked {
    std::unordered_set<ObjectId> loose;
    std::vector<const PackFile*> packs;

    bool has(const ObjectId& id) const {
        if (!loose.empty() && loose.count(id))
            return true;
        for (const auto* pack : packs) {
            if (pack->contains(id))
                return true;
        }
        return false;
    }
};

// Walks loose objects, then each pack in store order, then recurses into each alternate with the
// same Walked, so an id found in an earlier place is skipped later.
void printAll(const ObjectStore& store, Printer& printer, Walked& walked) {
    for (const auto& id : store.loose().listAll()) {
        if (walked.has(id))
            continue;
        const auto object = store.loose().read(id);
        if (object)
            printer.print(id, object->kind, object->content.size(), object->content);
        // The id is recorded even when the read returned nothing, so later sources skip it too.
        walked.loose.insert(id);
    }
    for (const auto& pack : store.packs()) {
        const auto& index = pack->index();
        // Positions come ordered by pack offset, which gives the output its pack order rather than
        // id order.
        for (const auto position : index.positionsByOffset()) {
            const auto id = index.idAt(position);
            // The index is sorted, so a repeated id sits next to itself.
            if (position > 0 && index.idAt(position - 1) == id)
                continue;
            // Walked holds only the packs finished before this one, so repeats inside the current
            // pack rely on the neighbour check above.
            if (walked.has(id))
                continue;
            const auto offset = index.offsetAt(position);
            // --batch inflates the whole object; --batch-check reads only the kind and size from
            // the entry header and passes empty content.
            if (printer.contents()) {
                const auto object = pack->readSharedAtOffset(offset);
                printer.print(id, object->kind, object->content.size(), object->content);
            } else {
                const auto info = pack->readInfoAtOffset(offset);
                printer.print(id, info.kind, info.size, {});
            }
        }
        // The pack is added only after its full walk, as explained at the neighbour check.
        walked.packs.push_back(pack.get());
    }
    for (const auto& alternate : store.alternates())
        printAll(alternate, printer, walked);
}

}  // namespace

int catFileCommand(CommandContext& context) {
    // Empty until the first of --batch or --batch-check; a second one fails the !contents guard
    // and ends in "unknown option", e.g. "--batch --batch-check".
    std::optional<bool> contents;
    bool all = false;
    bool buffered = false;
    for (const auto& arg : context.args) {
        if (arg == "--batch" && !contents) {
            contents = true;
        } else if (arg == "--batch-check" && !contents) {
            contents = false;
        } else if (arg == "--batch-all-objects") {
            all = true;
        } else if (arg == "--buffer") {
            buffered = true;
        } else if (arg == "--unordered") {
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    if (!contents)
        throw UsageError("--batch or --batch-check is required");
    auto store = ObjectStore::open(findObjectsDirectory(context.directory));
    store.setObjectSizeLimit(Repository::kObjectSizeLimit);
    // Unreadable packs only produce warnings; the command goes on with the rest.
    for (const auto& problem : store.unreadablePacks())
        context.err << "warning: left out " << problem << '\n';
    Printer printer(context.out, *contents);
    if (all) {
        Walked walked;
        printAll(store, printer, walked);
        return 0;
    }
    std::string line;
    while (std::getline(context.in, line)) {
        // A line that is not a valid hex id gives no id and is reported as missing exactly as
        // typed.
        const auto id = ObjectId::tryFromHex(line);
        if (*contents) {
            auto object = id ? store.readRaw(*id) : std::nullopt;
            if (object) {
                printer.print(*id, object->kind, object->content.size(), object->content);
            } else {
                printer.missing(line);
            }
        } else {
            const auto info = id ? store.readInfo(*id) : std::nullopt;
            if (info) {
                printer.print(*id, info->kind, info->size, {});
            } else {
                printer.missing(line);
            }
        }
        // Flushing per line lets a reader see each answer before it sends the next id; --buffer
        // holds the output until 1 MiB or exit.
        if (!buffered)
            printer.flush();
    }
    return 0;
}

}  // namespace veltrin::tool
