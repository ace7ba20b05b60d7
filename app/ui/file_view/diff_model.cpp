/*
 * Flattens a FileDiff into list rows: one header row for each hunk, followed by that hunk's lines.
 * While doing so it tracks the widest text and the digits of the largest line number, which size
 * the columns. setDiff rebuilds everything inside a model reset and creates a fresh
 * DiffHighlighter for the diff's path. tokensFor then scans rows lazily and strictly in order,
 * because each line's tokens depend on the scanner state the rows before it left. data exposes the
 * text, the kind and both line numbers through roles.
 */
#include "app/ui/file_view/diff_model.h"

#include <algorithm>

#include "app/ui/file_view/code_span.h"

namespace veltrin::ui {

namespace {

// Characters `text` takes on screen with tabs at full width.
int columns(const QString& text) {
    // A tab adds kTabWidth - 1 to its own one character: "a\tb" takes 3 + 3 = 6.
    return static_cast<int>(text.size() + text.count(u'\t') * (kTabWidth - 1));
}

}  // namespace

DiffModel::DiffModel(QObject* parent) : QAbstractListModel(parent) {}

void DiffModel::setDiff(const FileDiff& diff) {
    beginResetModel();
    rows_.clear();
    // Token lists are cleared together with the rows, so no list from the previous diff is paired
    // with the new rows.
    tokens_.clear();
    numberDigits_ = 1;
    widestText_ = 0;
    std::int64_t largest = 0;
    for (const auto& hunk : diff.hunks) {
        // A header row has kind '@' and no line numbers, and its text also counts toward the
        // widest text.
        rows_.push_back({true, '@', QString::fromStdString(hunk.header), {}, {}});
        widestText_ = std::max(widestText_, columns(rows_.back().text));
        for (const auto& line : hunk.lines) {
            // A line with an empty kind counts as a context line.
            Row row{false, line.kind.empty() ? ' ' : line.kind.front(),
                    QString::fromStdString(line.text), line.oldNumber, line.newNumber};
            // Missing numbers count as 0, so a diff with no numbered lines gives digits(0) = 1.
            largest = std::max({largest, row.oldNumber.value_or(0), row.newNumber.value_or(0)});
            widestText_ = std::max(widestText_, columns(row.text));
            rows_.push_back(std::move(row));
        }
    }
    numberDigits_ = digits(largest);
    // A fresh highlighter starts both sides at state 0 before any view asks for tokens after the
    // reset.
    highlighter_.emplace(diff.path);
    endResetModel();
}

int DiffModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DiffModel::data(const QModelIndex& index, int role) const {
    // rowCount() with its default invalid parent gives the number of rows.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return row.text;
        case KindRole:
            return QString(QChar::fromLatin1(row.kind));
        case OldNumberRole:
            return row.oldNumber ? QVariant::fromValue<qlonglong>(*row.oldNumber) : QVariant();
        case NewNumberRole:
            return row.newNumber ? QVariant::fromValue<qlonglong>(*row.newNumber) : QVariant();
        default:
            return {};
    }
}

const std::vector<highlight::Token>& DiffModel::tokensFor(int row) const {
    // Asking for row 5 when rows 0 and 1 are scanned scans rows 2 to 5 in turn, while earlier rows
    // come straight from tokens_. row must be below rowCount(), and setDiff must have run so that
    // highlighter_ is set.
    while (tokens_.size() <= static_cast<std::size_t>(row)) {
        const auto& next = rows_[tokens_.size()];
        if (next.header) {
            // A header restarts both sides and stores an empty list, which keeps tokens_ indexed
            // by row.
            highlighter_->startHunk();
            tokens_.emplace_back();
        } else {
            // The kind character becomes a one-character C string for the string_view parameter.
            const char kind[2] = {next.kind, '\0'};
            tokens_.push_back(highlighter_->tokensFor(kind, next.text));
        }
    }
    return tokens_[static_cast<std::size_t>(row)];
}

}  // namespace veltrin::ui
