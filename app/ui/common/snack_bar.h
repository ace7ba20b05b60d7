// Short messages at the bottom of a window, optionally with a button that
// copies a text, and the clipboard helper.
#pragma once

#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace veltrin::ui {

// The content of a snack bar: the message alone, or the message with a
// compact copy button (tooltip "Copy") that puts `copyText` on the
// clipboard.
QWidget* copyableSnackBarMessage(const QString& message,
                                 const std::optional<QString>& copyText = std::nullopt);

// Shows a snack bar over the bottom of `context`'s window for `duration`,
// replacing one already shown there.
void showSnackBar(QWidget* context, const QString& message,
                  const std::optional<QString>& copyText = std::nullopt,
                  std::chrono::milliseconds duration = std::chrono::seconds(4));

// Puts `text` on the system clipboard.
void copyToClipboard(const QString& text);

}  // namespace veltrin::ui
