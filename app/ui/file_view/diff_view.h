// DiffView: the differences of one file, as the worker computed them: a top
// line "Between <label> · +<insertions> −<deletions>", then each hunk as a
// header bar followed by its lines with their old and new numbers, the
// kind character and the text highlighted per side. Added and deleted rows
// are tinted. A binary diff reads "Binary files differ".
//
// The rows are a list model drawn by a delegate, so a diff of many
// thousand lines scrolls as smoothly as a short one; lines are highlighted
// as they are first drawn.
#pragma once

#include <QWidget>

#include <optional>

#include "app/worker/history_records.h"

class QLabel;
class QStackedLayout;

namespace veltrin::ui {

class CodeList;
class DiffModel;

class DiffView : public QWidget {
    Q_OBJECT
public:
    explicit DiffView(QWidget* parent = nullptr);
    ~DiffView() override;

    // Shows `diff`. The same diff again changes nothing (the scroll position
    // stays); a new diff of the same path keeps the scroll position where it
    // still fits.
    void setDiff(const FileDiff& diff);

    // The diff shown, if any.
    const std::optional<FileDiff>& diff() const { return diff_; }
    // The list of rows (hunk bars and lines), for tests and the detail pane.
    CodeList* list() const { return list_; }

private:
    std::optional<FileDiff> diff_;
    QStackedLayout* stack_;
    QLabel* binary_;
    QWidget* page_;
    QLabel* between_;
    CodeList* list_;
    DiffModel* model_;
};

}  // namespace veltrin::ui
