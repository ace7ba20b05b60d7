// Colours that carry meaning across the views: the state of a file, the
// kind of a highlighted token, and a finished operation. Each is read for
// the theme the given widget is drawn in.
#pragma once

#include <QColor>
#include <QTextCharFormat>

#include <array>
#include <optional>

#include "git/worktree/file_state.h"
#include "highlight/token.h"

class QWidget;

namespace veltrin::ui {

// None for clean and ignored (the ordinary text colour).
std::optional<QColor> statusColor(FileState state, const QWidget* context);
// None for plain.
std::optional<QColor> syntaxColor(highlight::TokenKind kind, const QWidget* context);

// The text style of each token kind; plain has none.
class SyntaxPalette {
public:
    static SyntaxPalette of(const QWidget* context);
    const std::optional<QTextCharFormat>& formatFor(highlight::TokenKind kind) const {
        return formats_[static_cast<int>(kind)];
    }
    std::optional<QColor> colorFor(highlight::TokenKind kind) const;

private:
    std::array<std::optional<QTextCharFormat>, highlight::kTokenKindCount> formats_;
};

QColor successMark(const QWidget* context);
QColor successBackground(const QWidget* context);
QColor onSuccessBackground(const QWidget* context);

}  // namespace veltrin::ui
