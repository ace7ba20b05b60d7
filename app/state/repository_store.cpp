/*
 * Converts SavedState to and from the settings file's JSON text and provides the file functions
 * the application gives RepositoryStore. load awaits the read function and decodes its text; save
 * encodes at once and returns the write function's task. encode builds the text by hand with
 * member so keys keep a fixed order, and decode falls back to defaults for every shape it does not
 * recognize, except a newer whole-number version, which throws. readAppSetting and writeAppSetting
 * resolve their file through appSettingPath on each call.
 */
#include "app/state/repository_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

#include "git/base/errors.h"

namespace veltrin {

SavedRepository SavedRepository::forPath(std::string path) {
    auto name = lastPathComponent(path);
    return {std::move(path), std::move(name)};
}

std::optional<SavedRepository> SavedRepository::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const auto object = value.toObject();
    const auto path = object.value("path");
    if (!path.isString() || path.toString().isEmpty())
        return std::nullopt;
    auto entry = forPath(path.toString().toStdString());
    const auto name = object.value("name");
    // An empty or non-string name falls back to the name forPath derived from the path.
    if (name.isString() && !name.toString().isEmpty())
        entry.name = name.toString().toStdString();
    return entry;
}

QJsonObject SavedRepository::toJson() const {
    QJsonObject object;
    object.insert("path", QString::fromStdString(path));
    object.insert("name", QString::fromStdString(name));
    return object;
}

std::string_view themeName(ThemeChoice choice) {
    switch (choice) {
        case ThemeChoice::light:
            return "light";
        case ThemeChoice::dark:
            return "dark";
        case ThemeChoice::system:
            break;
    }
    return "system";
}

std::optional<ThemeChoice> themeNamed(std::string_view name) {
    for (const auto choice : {ThemeChoice::system, ThemeChoice::light, ThemeChoice::dark})
        if (themeName(choice) == name)
            return choice;
    return std::nullopt;
}

RepositoryStore::RepositoryStore(Read read, Write write)
    : read_(std::move(read)), write_(std::move(write)) {}

QCoro::Task<SavedState> RepositoryStore::load() const {
    const auto text = co_await read_(fileName);
    // No text from the read function gives the default state; an empty text reaches decode, which
    // answers the default as well.
    if (!text)
        co_return SavedState{};
    co_return decode(*text);
}

QCoro::Task<void> RepositoryStore::save(const SavedState& state) const {
    return write_(fileName, encode(state));
}

namespace {

// The text of a JSON document object as compact JSON with the keys in the
// order given (QJsonObject would sort them).
std::string member(std::string_view key, const QJsonValue& value) {
    // Wrapping the value in an array lets QJsonDocument serialize a lone scalar: the string a
    // becomes ["a"], and dropping the first and last characters leaves "a" with its quotes and
    // escapes intact.
    QJsonArray wrapper{value};
    auto encoded = QJsonDocument(wrapper).toJson(QJsonDocument::Compact).toStdString();
    // "[<value>]" -> "<value>"
    encoded = encoded.substr(1, encoded.size() - 2);
    // The key goes through the same wrapping so quotes or backslashes in it are escaped;
    // member("path", "/x") gives "path":"/x".
    auto keyText = QJsonDocument(QJsonArray{QString::fromUtf8(key.data(), qsizetype(key.size()))})
                       .toJson(QJsonDocument::Compact)
                       .toStdString();
    keyText = keyText.substr(1, keyText.size() - 2);
    return keyText + ":" + encoded;
}

}  // namespace

std::string RepositoryStore::encode(const SavedState& state) {
    std::string repositories = "[";
    for (std::size_t i = 0; i < state.repositories.size(); ++i) {
        const auto& entry = state.repositories[i];
        if (i > 0)
            repositories += ",";
        repositories += "{" + member("path", QString::fromStdString(entry.path)) + "," +
                        member("name", QString::fromStdString(entry.name)) + "}";
    }
    repositories += "]";
    // Keys come out in the fixed order version, repositories, theme, and each repository element
    // is built with member so path precedes name.
    return "{" + member("version", version) + ",\"repositories\":" + repositories + "," +
           member("theme", QString::fromUtf8(themeName(state.theme).data())) + "}";
}

SavedState RepositoryStore::decode(std::string_view text) {
    SavedState state;
    // Empty text is answered before parsing; a parse error or a top-level value that is not an
    // object also gives the default state.
    if (text.empty())
        return state;
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(
        QByteArray::fromRawData(text.data(), qsizetype(text.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return state;
    const auto object = document.object();
    const auto versionValue = object.value("version");
    if (versionValue.isDouble()) {
        const double number = versionValue.toDouble();
        // Only a whole number above version throws: 2 fails, while 1.5, 0 or a non-number version
        // is accepted and the rest is read as usual.
        if (number == double(qint64(number)) && number > version)
            throw StateError("the saved repository list is version " +
                             std::to_string(qint64(number)) + " and this build understands " +
                             std::to_string(version));
    }
    const auto repositories = object.value("repositories");
    if (repositories.isArray()) {
        for (const auto& element : repositories.toArray())
            if (auto entry = SavedRepository::fromJson(element))
                state.repositories.push_back(std::move(*entry));
    }
    const auto theme = object.value("theme");
    if (theme.isString())
        state.theme = themeNamed(theme.toString().toStdString()).value_or(ThemeChoice::system);
    return state;
}

std::string appSettingPath(std::string_view name) {
    const auto folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        throw std::runtime_error("there is no folder for application data on this system");
    return QDir(folder)
        .filePath(QString::fromUtf8(name.data(), qsizetype(name.size())))
        .toStdString();
}

QCoro::Task<std::optional<std::string>> readAppSetting(std::string name) {
    const auto path = QString::fromStdString(appSettingPath(name));
    QFile file(path);
    if (!QFileInfo::exists(path))
        co_return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("could not read " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    co_return file.readAll().toStdString();
}

QCoro::Task<void> writeAppSetting(std::string name, std::string text) {
    const auto path = QString::fromStdString(appSettingPath(name));
    const auto fail = [&](const QString& why) {
        throw std::runtime_error("could not write " + path.toStdString() + ": " +
                                 why.toStdString());
    };
    // mkpath also succeeds when the folder already exists, so only a failure to create it stops
    // the write.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        fail("the folder could not be created");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        fail(file.errorString());
    // Nothing replaces the old file until commit; each earlier failure throws before commit, and
    // QSaveFile then discards its temporary file when destroyed.
    if (!file.commit())
        fail(file.errorString());
    co_return;
}

}  // namespace veltrin
