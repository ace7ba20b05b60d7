/*
 * Shows a file's blame as a list. The model turns each blamed line into a row holding a commit
 * label, the line number and the line's text, and hands all texts to one CodeHighlighter. The
 * delegate paints the label column, then the numbered, highlighted line. The view stacks an error
 * label over the list and switches to it when the blame carries an error, after emptying the
 * model. A click maps the row back to its full commit and passes it to the registered callback.
 */
#include "app/ui/file_view/blame_view.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>

#include <chrono>
#include <memory>
#include <vector>

#include "app/ui/common/formatting.h"
#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/file_view/code_highlighter.h"
#include "app/ui/file_view/code_list.h"
#include "app/ui/file_view/code_span.h"

namespace veltrin::ui {

namespace {

// The commit column, in characters of the code font.
constexpr int kCommitColumn = 40;

}  // namespace

// One row per blamed line: the commit text, the number, the highlighted text.
class BlameModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Rebuilds every row between the begin and end of a model reset, so attached views drop their
    // old rows. The highlighter is replaced, built from the new path and texts.
    void setBlame(const std::string& path, const BlameData& blame) {
        beginResetModel();
        rows_.clear();
        std::vector<QString> texts;
        const auto now = std::chrono::system_clock::now();
        std::int64_t largest = 0;
        widest_ = 0;
        // Points into blame.lines, which outlives the loop. Only the first row of each run of one
        // commit gets a label; for example, commits A, A, B give labels on rows 0 and 2.
        const std::string* previous = nullptr;
        for (const auto& line : blame.lines) {
            Row row;
            row.commit = line.commit;
            if (!previous || *previous != line.commit)
                row.label = QString::fromStdString(line.commit.substr(0, 8)) + u' ' +
                            QString::fromStdString(line.author) + QStringLiteral(" · ") +
                            _when(line.time, now);
            row.number = line.number;
            largest = std::max(largest, line.number);
            previous = &line.commit;
            rows_.push_back(std::move(row));
            texts.push_back(QString::fromStdString(line.text));
            // Width in characters, with each tab counted as kTabWidth columns; with a tab width of
            // 4, "\tab" counts 3 + 3 = 6. This sets the list's scroll width.
            widest_ =
                std::max(widest_, static_cast<int>(texts.back().size() +
                                                   texts.back().count(u'\t') * (kTabWidth - 1)));
        }
        // The digits of the largest line number size the number column, and every row uses that
        // same width.
        numberDigits_ = digits(largest);
        highlighter_ = std::make_unique<CodeHighlighter>(path, std::move(texts));
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only display text is served; the delegate reads labels, numbers and tokens straight from
        // the model.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        return highlighter_->line(index.row());
    }

    struct Row {
        std::string commit;
        QString label;  // empty under a row of the same commit
        std::int64_t number = 0;
    };
    const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    CodeHighlighter& highlighter() const { return *highlighter_; }
    int numberDigits() const { return numberDigits_; }
    int widest() const { return widest_; }

private:
    std::vector<Row> rows_;
    std::unique_ptr<CodeHighlighter> highlighter_;
    int numberDigits_ = 1;
    int widest_ = 0;
};

namespace {

class BlameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Paints nothing unless the view is a CodeList and the model is a BlameModel.
        const auto* list = CodeList::of(option.widget);
        const auto* model = dynamic_cast<const BlameModel*>(index.model());
        if (!list || !model)
            return;
        const auto& scheme = themeOf(list).scheme;
        const auto& font = list->codeFont();
        const QRect& rect = option.rect;
        // The list's mouse tracking keeps the hover state current as the pointer moves over the
        // rows.
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(fullRowRect(option), scheme.surfaceContainerHigh);
        const auto& row = model->row(index.row());
        int x = rect.left() + kCodeGap;
        const int commitWidth = codeWidth(font, kCommitColumn);
        // An empty label skips drawing, but x still moves past the column so every row's code
        // starts at the same place.
        if (!row.label.isEmpty()) {
            painter->save();
            painter->setFont(list->font());
            painter->setPen(scheme.onSurfaceVariant);
            // The label uses the list's ordinary font, not the code font, and is cut to fit the
            // commit column.
            const QString shown =
                QFontMetrics(list->font()).elidedText(row.label, Qt::ElideRight, commitWidth);
            painter->drawText(QRect(x, rect.top(), commitWidth, rect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, shown);
            painter->restore();
        }
        x += commitWidth + kCodeGap;
        paintNumberedLine(*painter, *list, rect, x, row.number, model->numberDigits(),
                          model->highlighter(), index.row());
    }

    // Width is gap, commit column, gap, number column, two gaps, the widest line and a final gap,
    // so the list can scroll to the end of the longest line. Height is the list's line height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* list = CodeList::of(option.widget);
        const auto* model = dynamic_cast<const BlameModel*>(index.model());
        if (!list || !model)
            return {};
        const auto& font = list->codeFont();
        return {kCodeGap + codeWidth(font, kCommitColumn) + kCodeGap +
                    codeWidth(font, model->numberDigits()) + 2 * kCodeGap +
                    codeWidth(font, model->widest()) + kCodeGap,
                list->lineHeight()};
    }
};

}  // namespace

BlameView::BlameView(QWidget* parent) : QWidget(parent) {
    stack_ = new QStackedLayout(this);
    error_ = new QLabel;
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->setMargin(24);
    new TextColor(error_, mutedText);
    stack_->addWidget(error_);
    list_ = new CodeList;
    list_->setMouseTracking(true);
    list_->setCursor(Qt::PointingHandCursor);
    model_ = new BlameModel(this);
    list_->setItemDelegate(new BlameDelegate(list_));
    list_->setModel(model_);
    stack_->addWidget(list_);
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Checks the row against the model in case the click names a row the current blame no
        // longer has.
        if (clicked_ && index.isValid() && index.row() < model_->rowCount())
            clicked_(model_->row(index.row()).commit);
    });
}

BlameView::~BlameView() = default;

void BlameView::setBlame(const std::string& path, const BlameData& blame) {
    // Compares the path and the whole blame, so repeating the same blame leaves the model and its
    // scroll position untouched.
    if (shown_ && shown_->first == path && shown_->second == blame)
        return;
    shown_.emplace(path, blame);
    if (blame.error) {
        error_->setText(QString::fromStdString(*blame.error));
        // Empties the model so no rows of the previous file stay behind the error label.
        model_->setBlame(path, BlameData{});
        stack_->setCurrentWidget(error_);
        return;
    }
    model_->setBlame(path, blame);
    stack_->setCurrentWidget(list_);
}

void BlameView::onCommitClicked(std::function<void(const std::string& commit)> clicked) {
    clicked_ = std::move(clicked);
}

QString BlameView::commitText(int row) const {
    return model_->row(row).label;
}

}  // namespace veltrin::ui
