/*
 * Shows a file's lines in a CodeList, with a TextModel that keeps them inside a CodeHighlighter
 * and a TextDelegate that paints each row through paintNumberedLine. TextView::setText resets the
 * model. It keeps the scroll position when the same path is shown again and returns to the top for
 * a new path. Row width comes from the widest line measured in columns, so horizontal scrolling
 * reaches the end of the longest line.
 */
#include "app/ui/file_view/text_view.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <memory>

#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/file_view/code_highlighter.h"
#include "app/ui/file_view/code_span.h"

namespace veltrin::ui {

// One row per line of the text; the highlighter keeps the lines.
class TextModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setText(const std::string& path, const QString& text) {
        beginResetModel();
        auto lines = splitLines(text);
        widest_ = 0;
        for (const auto& line : lines)
            widest_ = std::max(widest_,
                               static_cast<int>(line.size() + line.count(u'\t') * (kTabWidth - 1)));
        // The highlighter is replaced between begin and end of the reset, so views never read rows
        // from the old text.
        highlighter_ = std::make_unique<CodeHighlighter>(path, std::move(lines));
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // Before the first setText there is no highlighter, so the model has zero rows.
        return parent.isValid() || !highlighter_ ? 0 : highlighter_->lineCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        return highlighter_->line(index.row());
    }

    CodeHighlighter& highlighter() const { return *highlighter_; }
    int widest() const { return widest_; }

private:
    std::unique_ptr<CodeHighlighter> highlighter_;
    int widest_ = 0;
};

namespace {

// Paints a line: its number right-aligned in the margin, then the code.
class TextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto* list = CodeList::of(option.widget);
        const auto* model = dynamic_cast<const TextModel*>(index.model());
        // The delegate paints nothing unless its widget is a CodeList and its model a TextModel.
        if (!list || !model)
            return;
        // Numbers start at 1. The digit count of the row count sizes the margin, so every number
        // lines up.
        paintNumberedLine(*painter, *list, option.rect, option.rect.left() + kCodeGap,
                          index.row() + 1, digits(model->rowCount()), model->highlighter(),
                          index.row());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* list = CodeList::of(option.widget);
        const auto* model = dynamic_cast<const TextModel*>(index.model());
        if (!list || !model)
            return {};
        const auto& font = list->codeFont();
        // Width is gap + number column + two gaps + widest line + gap. Every row has the same
        // height, the list's lineHeight.
        return {kCodeGap + codeWidth(font, digits(model->rowCount())) + 2 * kCodeGap +
                    codeWidth(font, model->widest()) + kCodeGap,
                list->lineHeight()};
    }
};

}  // namespace

TextView::TextView(QWidget* parent) : CodeList(parent) {
    model_ = new TextModel(this);
    setItemDelegate(new TextDelegate(this));
    setModel(model_);
}

TextView::~TextView() = default;

void TextView::setText(const std::string& path, const std::string& text) {
    // The same path and text again keep the scroll position and the highlighting.
    if (shown_ && path == path_ && text == text_)
        return;
    const bool samePath = shown_ && path == path_;
    // The scroll value is read before the model reset, which moves it.
    const int vertical = verticalScrollBar()->value();
    shown_ = true;
    path_ = path;
    text_ = text;
    model_->setText(path, QString::fromStdString(text));
    if (samePath) {
        // Laying out first gives the scroll bar its new range, so the old value is not cut to an
        // empty range.
        doItemsLayout();
        verticalScrollBar()->setValue(vertical);
    } else {
        scrollToTop();
        horizontalScrollBar()->setValue(0);
    }
}

int TextView::lineCount() const {
    return model_->rowCount();
}

QString TextView::lineAt(int index) const {
    // An index out of range gives an empty QVariant, so the result is an empty string.
    return model_->data(model_->index(index), Qt::DisplayRole).toString();
}

}  // namespace veltrin::ui
