/*
 * Draws icons as text: each QIcon wraps a GlyphIconEngine that renders the icon's name with the
 * icon font, whose ligatures shape the name into one glyph, or draws a fallback symbol when the
 * font was not found. The font family is resolved once and shared by every engine. The colour is
 * either fixed per icon or taken from the application palette at paint time.
 */
#include "app/ui/common/icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

#include <map>

namespace veltrin::ui {

namespace {

constexpr const char* kFamily = "Material Icons";
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
    "/usr/share/fonts/opentype/material-design-icons-iconfont/MaterialIcons-Regular.otf",
};

// The family to draw icons with, or empty when the font is not installed.
// Loaded once, on first use (the application object exists by then).
const QString& iconFamily() {
    // The static local runs the lambda once, on first call. An already installed family wins;
    // otherwise the first listed file that loads and reports a family is used.
    static const QString family = [] {
        if (QFontDatabase::families().contains(kFamily))
            return QString(kFamily);
        for (const char* file : kFontFiles) {
            const int id = QFontDatabase::addApplicationFont(file);
            if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                return QFontDatabase::applicationFontFamilies(id).front();
        }
        return QString();
    }();
    return family;
}

// Plain symbols shown when the icon font is missing.
QString fallbackSymbol(const QString& name) {
    static const std::map<QString, QString> symbols = {
        {"add", "+"},
        {"remove", "−"},
        {"close", "×"},
        {"check", "✓"},
        {"check_circle", "✓"},
        {"arrow_back", "←"},
        {"chevron_right", "›"},
        {"expand_more", "⌄"},
        {"arrow_drop_down", "▾"},
        {"refresh", "↻"},
        {"error", "!"},
        {"help", "?"},
        {"content_copy", "⧉"},
        {"folder", "▭"},
        {"folder_open", "▭"},
        {"insert_drive_file", "▯"},
        {"settings", "⚙"},
        {"light_mode", "☀"},
        {"dark_mode", "☾"},
        {"brightness_auto", "◐"},
        {"commit", "⊸"},
    };
    const auto it = symbols.find(name);
    // Names without an entry fall back to their first letter in upper case, so "edit" shows "E".
    return it != symbols.end() ? it->second : name.left(1).toUpper();
}

class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString name, std::optional<QColor> color)
        : name_(std::move(name)), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette = QGuiApplication::palette();
        QColor color = color_.value_or(palette.color(QPalette::Active, QPalette::WindowText));
        // A disabled icon always uses the disabled text colour, even when a colour was given.
        if (mode == QIcon::Disabled)
            color = palette.color(QPalette::Disabled, QPalette::WindowText);
        const QString& family = iconFamily();
        QFont font;
        QString text = name_;
        // Fallback symbols are drawn at 0.8 of the height, while icon glyphs fill the full height:
        // 19 and 24 pixels for a 24-pixel rect.
        if (family.isEmpty()) {
            text = fallbackSymbol(name_);
            font.setPixelSize(int(rect.height() * 0.8));
        } else {
            font.setFamily(family);
            font.setPixelSize(rect.height());
        }
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(rect, Qt::AlignCenter, text);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // The pixmap starts transparent, so only the glyph is inked.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // Renders at device pixels and records the ratio, so a 24×24 icon at scale 2 becomes a
        // 48×48 pixmap shown at a logical 24×24.
        QPixmap pixmap = this->pixmap(size * scale, mode, state);
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(name_, color_); }
    QString key() const override { return "veltrin-glyph"; }
    QString iconName() override { return name_; }

private:
    QString name_;
    std::optional<QColor> color_;
};

}  // namespace

bool iconFontAvailable() {
    return !iconFamily().isEmpty();
}

QIcon materialIcon(const QString& name, std::optional<QColor> color) {
    return QIcon(new GlyphIconEngine(name, color));
}

}  // namespace veltrin::ui
