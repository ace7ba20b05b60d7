// The tree pane's flows: short conversations that ask the user something
// (a folder, a name, a confirmation), then call an operation of
// VeltrinState. Each is a coroutine started fire-and-forget from a slot;
// when `context` goes away while a flow waits, the flow stops quietly
// before showing anything further. Dialogs are modal to `context`'s window.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "app/state/veltrin_state.h"

namespace veltrin::ui {

// Asks the user for a folder: answers its path, or nothing when cancelled.
using FolderChooser = std::function<std::optional<QString>(QWidget* parent, const QString& title)>;

// The platform's folder chooser (a modal file dialog).
FolderChooser platformFolderChooser();

// Add a folder: choose it ("Choose a repository"), inspect it, and add it
// when it is a repository; offer "Create repository" when it holds none;
// otherwise say why it cannot be opened.
QCoro::Task<> addRepository(QWidget* context, VeltrinState& state, FolderChooser chooser);

// Clone from a URL: the clone dialog (its folder chooser `chooser`), the
// clone, one credentials retry when the server wants a sign-in, and a
// snack bar naming what was cloned. A failure shows in the error banner.
QCoro::Task<> cloneRepository(QWidget* context, VeltrinState& state, FolderChooser chooser);

// The "Rename" dialog for a repository, then renameRepository with its
// answer.
QCoro::Task<> renameRepository(QWidget* context, VeltrinState& state, std::string repository,
                               QString currentName);

// The "New file" / "New folder" dialog for `directory` ("" for the
// repository root), then createEntry for the trimmed name under it (the
// name may hold "/"). An empty answer does nothing.
QCoro::Task<> createEntry(QWidget* context, VeltrinState& state, std::string repository,
                          std::string directory, EntryKind kind);

// Ignore an entry: asks first when Git tracks something there (offering to
// stop tracking it), adds the rule, and says what happened in a snack bar.
QCoro::Task<> ignoreEntry(QWidget* context, VeltrinState& state, std::string repository,
                          EntryData entry);

}  // namespace veltrin::ui
