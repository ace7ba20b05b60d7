// BlameView: every line of a file with the commit that last changed it. A
// row shows, in a fixed column, the commit's first 8 characters, the author
// and how long ago (muted, cut with "…", left empty when the line's commit
// is the previous line's), then the line number and the highlighted text.
// A click on a row reports the row's commit. A blame that failed shows its
// message.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "app/worker/history_records.h"

class QLabel;
class QStackedLayout;

namespace veltrin::ui {

class CodeList;
class BlameModel;

class BlameView : public QWidget {
    Q_OBJECT
public:
    explicit BlameView(QWidget* parent = nullptr);
    ~BlameView() override;

    // Shows `blame` of the file at `path` (for its grammar). The same
    // blame again changes nothing.
    void setBlame(const std::string& path, const BlameData& blame);
    // Called with the commit (40 hex digits) of a clicked row.
    void onCommitClicked(std::function<void(const std::string& commit)> clicked);

    CodeList* list() const { return list_; }
    // The commit column's text for row `row` ("" under a row of the same
    // commit).
    QString commitText(int row) const;

private:
    std::optional<std::pair<std::string, BlameData>> shown_;
    std::function<void(const std::string&)> clicked_;
    QStackedLayout* stack_;
    QLabel* error_;
    CodeList* list_;
    BlameModel* model_;
};

}  // namespace veltrin::ui
