/*
 * Shows a file's diff in one of two forms, switched by a stacked layout: a centred "Binary files
 * differ" label, or a page with a summary line above a CodeList. A DiffModel feeds the list and
 * DiffDelegate paints it. Hunk headers are drawn as bars. Each line gets its old and new numbers,
 * a kind character and highlighted code, over a tint when the line is added or deleted. setDiff
 * ignores a diff equal to the current one. For a diff of the same path it keeps the scroll
 * position, and for any other path it scrolls back to the top left.
 */
#include "app/ui/file_view/diff_view.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/file_view/code_list.h"
#include "app/ui/file_view/code_span.h"
#include "app/ui/file_view/diff_model.h"

namespace veltrin::ui {

namespace {

// Paints a row of the diff: a hunk header bar, or a line with its numbers,
// kind character and highlighted text on a tint for added and deleted lines.
class DiffDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto* list = CodeList::of(option.widget);
        const auto* model = qobject_cast<const DiffModel*>(index.model());
        // Painting needs the CodeList for its font and viewport and the DiffModel for rows and
        // tokens; with any other widget or model the row is left blank.
        if (!list || !model)
            return;
        const auto& scheme = themeOf(list).scheme;
        const auto& font = list->codeFont();
        // The widened rect is used only for backgrounds, while text positions are measured from
        // option.rect.
        const QRect row = fullRowRect(option);
        const int row_ = index.row();
        if (model->isHeader(row_)) {
            painter->fillRect(row, scheme.surfaceContainerHighest);
            QRect textRect = option.rect.adjusted(kCodeGap, 0, 0, 0);
            // Header text is drawn in the muted colour with no token formats.
            paintCodeSpan(*painter, textRect, list->viewport()->rect(),
                          CodeSpan{model->text(row_), {}}, font, scheme.onSurfaceVariant);
            return;
        }
        const QString kind = index.data(DiffModel::KindRole).toString();
        // When statusColor gives no colour, added lines fall back to the surface text colour and
        // deleted lines to the error colour.
        const QColor added = statusColor(FileState::added, list).value_or(scheme.onSurface);
        const QColor deleted = statusColor(FileState::deleted, list).value_or(scheme.error);
        QColor kindColor = scheme.onSurface;
        if (kind == u"+" || kind == u"-") {
            kindColor = kind == u"+" ? added : deleted;
            QColor tint = kindColor;
            // The kind colour at 10% alpha tints the whole widened row behind the text.
            tint.setAlphaF(0.10f);
            painter->fillRect(row, tint);
        }
        const int numberWidth = codeWidth(font, model->numberDigits());
        int x = option.rect.left() + kCodeGap;
        // Each call fills one number column and moves x past it and a gap; an invalid number
        // leaves its column blank.
        const auto number = [&](int role) {
            const QVariant value = index.data(role);
            paintRightAligned(*painter,
                              QRect(x, option.rect.top(), numberWidth, option.rect.height()),
                              value.isValid() ? QString::number(value.toLongLong()) : QString(),
                              font, scheme.onSurfaceVariant);
            x += numberWidth + kCodeGap;
        };
        // The old number comes first, then the new one, each in a column numberDigits characters
        // wide.
        number(DiffModel::OldNumberRole);
        number(DiffModel::NewNumberRole);
        const int kindWidth = codeWidth(font, 1);
        paintRightAligned(*painter, QRect(x, option.rect.top(), kindWidth, option.rect.height()),
                          kind, font, kindColor);
        x += kindWidth + kCodeGap;
        const QRect textRect(x, option.rect.top(), option.rect.right() - x, option.rect.height());
        paintCodeSpan(*painter, textRect, list->viewport()->rect(),
                      codeSpan(model->text(row_), model->tokensFor(row_), SyntaxPalette::of(list)),
                      font, scheme.onSurface);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* list = CodeList::of(option.widget);
        const auto* model = qobject_cast<const DiffModel*>(index.model());
        if (!list || !model)
            return {};
        const auto& font = list->codeFont();
        // The gutter adds the leading gap, two number columns each followed by a gap, and the
        // one-character kind column with its gap, the same steps x takes in paint.
        const int gutter = kCodeGap + 2 * (codeWidth(font, model->numberDigits()) + kCodeGap) +
                           codeWidth(font, 1) + kCodeGap;
        // Row width is the gutter plus the widest text plus a trailing gap, so the list can scroll
        // horizontally to the longest line. With an 'M' width of 8, 3 digits and widest text 40:
        // the gutter is 8 + 2*(24+8) + 8 + 8 = 88, so the width is 88 + 320 + 8 = 416.
        return {gutter + codeWidth(font, model->widestText()) + kCodeGap, list->lineHeight()};
    }
};

}  // namespace

DiffView::DiffView(QWidget* parent) : QWidget(parent) {
    // The stack holds the binary label and the diff page, and setDiff picks which one is current.
    stack_ = new QStackedLayout(this);

    binary_ = new QLabel(QStringLiteral("Binary files differ"));
    binary_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(binary_);

    page_ = new QWidget;
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    between_ = new QLabel;
    between_->setFont(textStyle(TextStyle::bodySmall, font()));
    between_->setContentsMargins(16, 8, 16, 8);
    between_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(between_);
    list_ = new CodeList;
    model_ = new DiffModel(this);
    // The delegate is parented to the list and the model to this view.
    list_->setItemDelegate(new DiffDelegate(list_));
    list_->setModel(model_);
    column->addWidget(list_, 1);
    stack_->addWidget(page_);
}

DiffView::~DiffView() = default;

void DiffView::setDiff(const FileDiff& diff) {
    // An equal diff returns here, so the model is not reset and the scroll position stays as it
    // is.
    if (diff_ && *diff_ == diff)
        return;
    const bool samePath = diff_ && diff_->path == diff.path;
    // Scroll values are read before the model reset, which may change them.
    const int vertical = list_->verticalScrollBar()->value();
    const int horizontal = list_->horizontalScrollBar()->value();
    diff_ = diff;
    if (diff.binary) {
        stack_->setCurrentWidget(binary_);
        // An empty FileDiff clears the model, so no rows of the previous diff stay behind the
        // label.
        model_->setDiff(FileDiff{});
        return;
    }
    // The summary names what the diff is between, with the insertion count after "+" and the
    // deletion count after a minus sign.
    between_->setText(QStringLiteral("Between %1 · +%2 \u2212%3")
                          .arg(QString::fromStdString(diff.between))
                          .arg(diff.insertions)
                          .arg(diff.deletions));
    model_->setDiff(diff);
    stack_->setCurrentWidget(page_);
    if (samePath) {
        // Laying out the new rows at once gives the scroll bars their new ranges before the old
        // values are set; otherwise setValue would be clamped to the range left by the reset.
        list_->doItemsLayout();
        list_->verticalScrollBar()->setValue(vertical);
        list_->horizontalScrollBar()->setValue(horizontal);
    } else {
        list_->scrollToTop();
        list_->horizontalScrollBar()->setValue(0);
    }
}

}  // namespace veltrin::ui
