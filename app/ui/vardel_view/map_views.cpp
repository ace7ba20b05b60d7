// The views of maps: fields, entry cards, outline, glossary, settings and
// the breakdown's bars.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/ui/common/divider.h"
#include "app/ui/vardel_view/document_scope.h"
#include "app/ui/vardel_view/document_text.h"
#include "app/ui/vardel_view/value_views.h"
#include "vardel/document_shape.h"
#include "vardel/scalar_label.h"
#include "vardel/treatment.h"

namespace veltrin::ui {

using namespace vardel;

namespace {

// Fixed width of the key in inline field rows, so the values of consecutive fields start at the
// same x.
constexpr int kFieldKeyWidth = 180;
constexpr int kBreakdownKeyWidth = 160;
constexpr int kBreakdownValueWidth = 84;
// Pixel size of keys used as titles in entry cards and glossary items; keyLabel gives any nonzero
// size Medium weight.
constexpr int kSmallTitle = 14;

// A vertical layout installed on `widget` with no margins, the item stack every view here is built
// on.
QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel* keyLabel(const std::u16string& key, const DocumentScope& scope, int pixelSize = 0) {
    // A nonzero pixelSize marks a title and gets Medium weight; 0 keeps the label's own size at
    // Normal weight.
    return documentLabel(qstring(key), scope.palette().name, pixelSize,
                         pixelSize ? QFont::Medium : QFont::Normal);
}

void addNote(QVBoxLayout* layout, const MapEntry& entry, DocumentScope& scope) {
    // readNote is skipped when there are no comments; noteView can still return null, for an empty
    // or banner-only note, and then nothing is added.
    if (entry.comments.empty())
        return;
    if (auto* note = noteView(readNote(entry.comments), scope))
        layout->addWidget(note);
}

// A rounded panel on the card surface.
class Card : public QWidget {
public:
    explicit Card(const VardelPalette& palette)
        : fill_(palette.cardSurface), edge_(palette.outline) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The rectangle is inset by half a pixel so the one-pixel outline falls on whole pixels
        // and is not clipped at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(path, fill_);
        painter.setPen(edge_);
        painter.drawPath(path);
    }

private:
    QColor fill_;
    QColor edge_;
};

// A horizontal bar 8 pixels high filled to `fraction` of its width.
class Bar : public QWidget {
public:
    Bar(double fraction, const VardelPalette& palette)
        : fraction_(std::clamp(fraction, 0.0, 1.0)),
          track_(palette.outline),
          fill_(palette.number) {
        setFixedHeight(8);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(track_);
        painter.drawRoundedRect(rect(), 4, 4);
        if (fraction_ > 0) {
            painter.setBrush(fill_);
            QRectF filled(rect());
            // Any nonzero fraction gets at least 4px of fill, the corner radius, so it stays
            // visible; 0.01 of a 200px bar gives 2px, raised to 4.
            filled.setWidth(std::max(4.0, filled.width() * fraction_));
            painter.drawRoundedRect(filled, 4, 4);
        }
    }

private:
    double fraction_;
    QColor track_;
    QColor fill_;
};

}  // namespace

// Each entry becomes one field widget: its note, then either the key and value on one row (inline
// values) or the key above a value indented by 12px. The field widget, note included, is offered
// to scope.mark as the target of the entry's path.
QWidget* fieldsView(std::span<const MapEntry> entries, const std::u16string& path,
                    DocumentScope& scope) {
    auto* view = new QWidget;
    auto* layout = column(view, 10);
    for (const auto& entry : entries) {
        const auto entryPath = childPath(path, entry.key);
        auto* field = new QWidget;
        auto* fieldColumn = column(field, 4);
        addNote(fieldColumn, entry, scope);
        auto* key = keyLabel(entry.key, scope);
        if (isInline(entry.value)) {
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            key->setFixedWidth(kFieldKeyWidth);
            row->addWidget(key, 0, Qt::AlignTop);
            // The value column gets stretch 1, so it takes all the width left after the fixed key.
            row->addWidget(valueView(entry.value, entryPath, scope), 1);
            fieldColumn->addLayout(row);
        } else {
            fieldColumn->addWidget(key);
            auto* indented = new QHBoxLayout;
            indented->setContentsMargins(12, 0, 0, 0);
            indented->addWidget(valueView(entry.value, entryPath, scope));
            fieldColumn->addLayout(indented);
        }
        scope.mark(entryPath, field);
        layout->addWidget(field);
    }
    return view;
}

// Each entry is drawn in a rounded Card, with its key as a small title above the value; the card
// is the jump target. Entry comments are not shown in this view.
QWidget* entriesView(const VMap& map, const std::u16string& path, DocumentScope& scope) {
    auto* view = new QWidget;
    auto* layout = column(view, 10);
    for (const auto& entry : map.entries) {
        const auto entryPath = childPath(path, entry.key);
        auto* card = new Card(scope.palette());
        auto* cardColumn = column(card, 8);
        cardColumn->setContentsMargins(14, 12, 14, 12);
        cardColumn->addWidget(keyLabel(entry.key, scope, kSmallTitle));
        cardColumn->addWidget(valueView(entry.value, entryPath, scope));
        scope.mark(entryPath, card);
        layout->addWidget(card);
    }
    return view;
}

// Each value sits under its key, set off by a vertical divider 4px in from the left; the whole
// item is the jump target.
QWidget* outlineView(const VMap& map, const std::u16string& path, DocumentScope& scope) {
    auto* view = new QWidget;
    auto* layout = column(view, 8);
    for (const auto& entry : map.entries) {
        const auto entryPath = childPath(path, entry.key);
        auto* item = new QWidget;
        auto* itemColumn = column(item, 4);
        itemColumn->addWidget(keyLabel(entry.key, scope));
        auto* ruled = new QHBoxLayout;
        ruled->setContentsMargins(4, 0, 0, 0);
        ruled->setSpacing(12);
        ruled->addWidget(new Divider(Qt::Vertical));
        ruled->addWidget(valueView(entry.value, entryPath, scope), 1);
        itemColumn->addLayout(ruled);
        scope.mark(entryPath, item);
        layout->addWidget(item);
    }
    return view;
}

QWidget* glossaryView(const VMap& map, const std::u16string& path, DocumentScope& scope) {
    auto* view = new QWidget;
    auto* layout = column(view, 14);
    for (const auto& entry : map.entries) {
        auto* item = new QWidget;
        auto* itemColumn = column(item, 4);
        addNote(itemColumn, entry, scope);
        itemColumn->addWidget(keyLabel(entry.key, scope, kSmallTitle));
        // The bare value of every entry must be a VText; its text is shown as prose under the key
        // title, with the entry's note above.
        itemColumn->addWidget(proseView(bare(entry.value).as<VText>().text, scope));
        scope.mark(childPath(path, entry.key), item);
        layout->addWidget(item);
    }
    return view;
}

// A two-column grid of key and scalar text per row. Keys do not wrap, so the first column is as
// wide as the longest key, and column 1 stretches. Here the key label, not the row, is the jump
// target.
QWidget* settingsView(const VMap& map, const std::u16string& path, DocumentScope& scope) {
    auto* view = new QWidget;
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const auto& entry : map.entries) {
        auto* key = keyLabel(entry.key, scope);
        key->setWordWrap(false);
        grid->addWidget(key, row, 0, Qt::AlignTop);
        grid->addWidget(scalarText(entry.value, scope), row, 1, Qt::AlignTop);
        scope.mark(childPath(path, entry.key), key);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return view;
}

QWidget* breakdownView(const VMap& map, const std::u16string& path, DocumentScope& scope) {
    // The largest number scales every bar. Entries that are not numbers count as 0, so when
    // nothing is positive the largest stays 0 and every bar is empty.
    double largest = 0;
    for (const auto& entry : map.entries)
        largest = std::max(largest, numberValue(entry.value).value_or(0));
    auto* view = new QWidget;
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const auto& entry : map.entries) {
        auto* key = keyLabel(entry.key, scope);
        key->setFixedWidth(kBreakdownKeyWidth);
        grid->addWidget(key, row, 0);
        const double v = numberValue(entry.value).value_or(0);
        // An infinite largest value leaves finite ones empty and fills its own.
        const double fraction =
            largest > 0 ? (std::isinf(largest) ? (std::isinf(v) ? 1 : 0) : v / largest) : 0;
        grid->addWidget(new Bar(fraction, scope.palette()), row, 1);
        auto* value = documentLabel(qstring(scalarLabel(entry.value)), scope.palette().number);
        value->setFixedWidth(kBreakdownValueWidth);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // When fullNumberText yields text, it becomes the tooltip of the shown label.
        if (const auto full = fullNumberText(entry.value))
            value->setToolTip(qstring(*full));
        grid->addWidget(value, row, 2);
        scope.mark(childPath(path, entry.key), key);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return view;
}

}  // namespace veltrin::ui
