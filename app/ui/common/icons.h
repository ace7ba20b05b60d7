// Icons drawn from the Material Design icon font, loaded at run time by
// name (the font's ligatures: "folder_open", "add", ...). When the font is
// not installed each icon falls back to a plain text symbol.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

namespace veltrin::ui {

// Whether the icon font was found and loaded.
bool iconFontAvailable();

// The icon `name` of the font. Without a colour it follows the palette of
// the widget it is drawn on (the text colour; dimmed when disabled).
QIcon materialIcon(const QString& name, std::optional<QColor> color = std::nullopt);

}  // namespace veltrin::ui
