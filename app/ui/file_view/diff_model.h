// DiffModel: the rows of a diff view, one per hunk header and one per line,
// with the line's tokens worked out in row order the first time a row at or
// beyond them is asked for (each hunk restarts both sides' scanners).
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/worker/history_records.h"
#include "app/ui/file_view/diff_highlighter.h"
#include "highlight/token.h"

namespace veltrin::ui {

class DiffModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        // "@" for a hunk header, else the line's kind: "+", "-" or " ".
        KindRole = Qt::UserRole + 1,
        OldNumberRole,  // the old line number, or an invalid QVariant
        NewNumberRole,  // the new line number, or an invalid QVariant
    };

    explicit DiffModel(QObject* parent = nullptr);

    // Replaces every row by those of `diff`.
    void setDiff(const FileDiff& diff);

    int rowCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the header text or the line text.
    QVariant data(const QModelIndex& index, int role) const override;

    bool isHeader(int row) const { return rows_[static_cast<std::size_t>(row)].header; }
    const QString& text(int row) const { return rows_[static_cast<std::size_t>(row)].text; }
    // The tokens of row `row`'s text (none for a header).
    const std::vector<highlight::Token>& tokensFor(int row) const;
    // Digits of the largest line number, for the number columns.
    int numberDigits() const { return numberDigits_; }
    // The longest text, in characters (a tab counting as a tab stop).
    int widestText() const { return widestText_; }

private:
    struct Row {
        bool header = false;
        char kind = ' ';
        QString text;
        std::optional<std::int64_t> oldNumber;
        std::optional<std::int64_t> newNumber;
    };
    std::vector<Row> rows_;
    int numberDigits_ = 1;
    int widestText_ = 0;
    mutable std::optional<DiffHighlighter> highlighter_;
    mutable std::vector<std::vector<highlight::Token>> tokens_;  // of rows [0, size)
};

}  // namespace veltrin::ui
