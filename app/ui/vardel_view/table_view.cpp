// Tables and numbered lists: the views of sequences.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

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

// Narrow tables keep at least 400px; anything wider than the space scrolls sideways in
// SidewaysScroll.
constexpr int kMinTableWidth = 400;
// Cell text wider than this wraps at this width.
constexpr int kMaxCellWidth = 420;
constexpr int kNumberWidth = 28;

// Shows its content at full height and scrolls sideways when the content
// is wider than the space given.
class SidewaysScroll : public QScrollArea {
public:
    // The area resizes its content and has no vertical bar, because the size hint asks for the
    // full content height; backgrounds are left unfilled so the surface behind shows through.
    explicit SidewaysScroll(QWidget* content) {
        setWidget(content);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
    }
    QSize sizeHint() const override {
        const QSize content = widget()->sizeHint();
        // The scroll bar's height is added only when the content's minimum width exceeds the
        // viewport, that is when the bar will show, so it does not cover the last row.
        const int bar = widget()->minimumSizeHint().width() > viewport()->width()
                            ? horizontalScrollBar()->sizeHint().height()
                            : 0;
        return {content.width(), content.height() + bar};
    }
    // A minimum width of 0 lets the area shrink below its content, which then scrolls sideways.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        // A resize can make the bar appear or go, which changes the height hint.
        updateGeometry();  // the scroll bar may come or go
    }
};

QWidget* padded(QWidget* inner, Qt::Alignment alignment) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(10, 6, 10, 6);
    // Cells are top-aligned, so cells of different heights in one row start on the same line.
    layout->addWidget(inner, 0, alignment | Qt::AlignTop);
    return cell;
}

QWidget* cellLabel(const VValue& value, DocumentScope& scope, bool numeric) {
    auto* label =
        documentLabel(qstring(scalarLabel(value)), scalarColor(value, scope.palette()), false);
    if (const auto full = fullNumberText(value))
        label->setToolTip(qstring(*full));
    // Text wider than 420px wraps at a fixed width of 420; shorter text stays on one line.
    if (label->fontMetrics().horizontalAdvance(label->text()) > kMaxCellWidth) {
        label->setWordWrap(true);
        label->setFixedWidth(kMaxCellWidth);
    }
    if (numeric)
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

std::u16string itemPath(const std::u16string& parent, std::size_t index) {
    // The index is appended in decimal after a dot: parent "s" with index 3 gives "s.3". The
    // digits are ASCII, so widening them char by char is exact.
    const auto digits = std::to_string(index);
    return parent + u"." + std::u16string(digits.begin(), digits.end());
}

const VValue* cellOf(const VValue& row, const std::u16string& column) {
    // Every row's bare value must be a map; the cell is the value of the entry whose key equals
    // the column, or null when there is none.
    for (const auto& entry : bare(row).as<VMap>().entries)
        if (entry.key == column)
            return &entry.value;
    return nullptr;
}

}  // namespace

QWidget* tableView(const VSeq& seq, const std::u16string& path, DocumentScope& scope) {
    // When tableColumns yields nothing, the table has no columns.
    const auto columns = tableColumns(seq.items).value_or(std::vector<std::u16string>{});
    const auto& palette = scope.palette();
    auto* table = new QWidget;
    table->setMinimumWidth(kMinTableWidth);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const int columnCount = static_cast<int>(columns.size());

    auto* headerSurface = new QWidget;
    // The header background spans every column of grid row 0; the column names are added to the
    // same cells on top of it.
    headerSurface->setAutoFillBackground(true);
    QPalette fill = headerSurface->palette();
    fill.setColor(QPalette::Window, palette.headerSurface);
    headerSurface->setPalette(fill);
    grid->addWidget(headerSurface, 0, 0, 1, columnCount);

    for (int c = 0; c < columnCount; ++c) {
        const auto& column = columns[static_cast<std::size_t>(c)];
        // A column is numeric only when every row has a cell there and each such cell is a number;
        // with no rows at all, all_of is true, so every column counts as numeric.
        const bool numeric =
            std::all_of(seq.items.begin(), seq.items.end(), [&](const VValue& row) {
                const auto* cell = cellOf(row, column);
                return cell && isNumber(*cell);
            });
        auto* name = documentLabel(qstring(column), palette.name, 0, QFont::Medium, false);
        const auto alignment = numeric ? Qt::AlignRight : Qt::AlignLeft;
        grid->addWidget(padded(name, alignment), 0, c);
        int gridRow = 1;
        // Data rows take odd grid rows 1, 3, 5 and so on, leaving even rows for dividers; row 2
        // goes to grid row 5.
        for (std::size_t r = 0; r < seq.items.size(); ++r, gridRow += 2) {
            const auto& row = seq.items[r];
            const auto* cell = cellOf(row, column);
            const auto cellPath = itemPath(path, r) + u"." + column;
            QWidget* view;
            if (!cell)
                view = documentLabel(QStringLiteral("\u00b7"), palette.muted, false);
            else if (bare(*cell).is<VMap>() || bare(*cell).is<VSeq>())
                view = valueView(*cell, cellPath, scope);
            else if (const auto* reference = std::get_if<VReference>(&bare(*cell).variant()))
                view = referenceLink(reference->name, scope);
            else
                view = cellLabel(*cell, scope, numeric);
            grid->addWidget(padded(view, alignment), gridRow, c);
        }
    }
    for (std::size_t r = 0; r < seq.items.size(); ++r)
        grid->addWidget(new Divider, static_cast<int>(r) * 2 + 2, 0, 1, columnCount);
    return new SidewaysScroll(table);
}

QWidget* numberedList(const VSeq& seq, const std::u16string& path, DocumentScope& scope) {
    auto* view = new QWidget;
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    for (std::size_t i = 0; i < seq.items.size(); ++i) {
        const int row = static_cast<int>(i);
        // The numbers shown start at 1, while item paths use the zero-based index.
        auto* number = documentLabel(QString::number(i + 1), scope.palette().muted, false);
        number->setFixedWidth(kNumberWidth);
        grid->addWidget(number, row, 0, Qt::AlignTop);
        grid->addWidget(valueView(seq.items[i], itemPath(path, i), scope), row, 1);
    }
    grid->setColumnStretch(1, 1);
    return view;
}

}  // namespace veltrin::ui
