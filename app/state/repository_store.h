// The application's own saved state: which repository folders are in the
// tree, under which names and in which order (SavedRepository), and the
// theme choice (ThemeChoice), kept together as SavedState in
// "repositories.json" in the per-user application-data folder.
//
// RepositoryStore reads and writes that file through two functions given to
// it, so tests can keep the text in memory; the application gives it
// readAppSetting and writeAppSetting. Use it from the user-interface thread.
#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/worker/folder_name.h"

namespace veltrin {

// One folder in the tree.
struct SavedRepository {
    std::string path;  // the folder as chosen; identifies the entry
    std::string name;  // shown in the tree; never empty

    // An entry named by the last component of the normalized path.
    static SavedRepository forPath(std::string path);
    // The entry an element of the file's "repositories" array describes:
    // nothing unless it is an object whose "path" is a non-empty string; the
    // name is "name" when that is a non-empty string, else forPath's name.
    static std::optional<SavedRepository> fromJson(const QJsonValue& value);
    // {"path": ..., "name": ...}, in this order.
    QJsonObject toJson() const;

    friend bool operator==(const SavedRepository&, const SavedRepository&) = default;
};

enum class ThemeChoice { system, light, dark };

// "system", "light" or "dark".
std::string_view themeName(ThemeChoice choice);
// The choice with exactly this name; nothing for any other text.
std::optional<ThemeChoice> themeNamed(std::string_view name);

struct SavedState {
    std::vector<SavedRepository> repositories;  // in tree order
    ThemeChoice theme = ThemeChoice::system;
    friend bool operator==(const SavedState&, const SavedState&) = default;
};

class RepositoryStore {
public:
    // The name of a stored setting -> its text, or nothing when there is none.
    using Read = std::function<QCoro::Task<std::optional<std::string>>(std::string name)>;
    using Write = std::function<QCoro::Task<void>(std::string name, std::string text)>;

    // The name under which the state is stored.
    static constexpr const char* fileName = "repositories.json";
    // The version written, and the newest one understood.
    static constexpr int version = 1;

    RepositoryStore(Read read, Write write);

    // The saved state. Missing, empty, unparsable or oddly shaped text gives
    // the default state, and bad entries are skipped, without a message. A
    // "version" that is an integer above 1 fails with StateError "the saved
    // repository list is version <n> and this build understands 1".
    // Failures of the read function go to the caller.
    QCoro::Task<SavedState> load() const;
    // Writes the whole state as compact JSON, replacing what was stored. The
    // text is made before this returns, so `state` need not outlive the task
    // (not a coroutine: GCC 12 destroys by-value aggregate coroutine
    // parameters twice).
    QCoro::Task<void> save(const SavedState& state) const;

    // The text `save` writes for `state`.
    static std::string encode(const SavedState& state);
    // What `load` answers for `text`.
    static SavedState decode(std::string_view text);

private:
    Read read_;
    Write write_;
};

// The file for `name` in the per-user application-data folder, asked of the
// platform on each call.
std::string appSettingPath(std::string_view name);
// The file's whole content; nothing when it does not exist.
// std::runtime_error naming the file when it exists but cannot be read.
QCoro::Task<std::optional<std::string>> readAppSetting(std::string name);
// Creates the folder as needed and replaces the file with `text` atomically:
// the text goes to a temporary file in the same folder that is then renamed
// over the old one, so a crash never leaves a half-written file.
// std::runtime_error naming the file when that fails.
QCoro::Task<void> writeAppSetting(std::string name, std::string text);

}  // namespace veltrin
