// TextView: a file's text, read-only, one row per line with its number in
// the margin and syntax colours from the file's grammar. Rows are drawn on
// demand, and a line is highlighted when it is first drawn, so a file of
// many thousand lines opens as fast as a short one.
#pragma once

#include <string>

#include "app/ui/file_view/code_list.h"

namespace veltrin::ui {

class TextModel;

class TextView : public CodeList {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // Shows `text` (UTF-8) of the file at `path`, split at "\n". The same
    // path and text again change nothing.
    void setText(const std::string& path, const std::string& text);

    int lineCount() const;
    // The text of line `index` (from 0).
    QString lineAt(int index) const;

private:
    std::string path_;
    std::string text_;
    bool shown_ = false;
    TextModel* model_;
};

}  // namespace veltrin::ui
