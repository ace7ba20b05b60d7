// FileDetail: the detail pane's view of one file. A header (the file's name;
// its path and revision, " · unsaved" while it has a draft; "Revert" and
// "Save" while it has one; a Document/File/Diff/Blame switch when more than
// one view is available) over the body: the document view of a Vardel file,
// the editor for a text file of the working tree, the read-only text view
// otherwise, the diff, the blame, or a message ("Binary file, 2.0 kB").
//
// A Vardel file (".vrdl") that reads as a document opens in the document
// view; its text (the draft while there is one) is read again whenever it
// changes.
//
// Everything shown comes from VeltrinState; the view follows its changed()
// signal and updates in place, so the editor's text, cursor and focus, the
// scroll positions and the chosen view survive every notification. The
// chosen view resets only when another file is shown, or after the view was
// hidden (another view took its place), as it would for a new file detail.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/veltrin_state.h"
#include "vardel/document_source.h"

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QPushButton;

namespace veltrin::ui {

class BlameView;
class CodeEditor;
class DiffView;
class DocumentPane;
class Header;
class TextView;

// The views of a file, in the order of the switch.
enum class FileView { document, file, diff, blame };

class FileDetail : public QWidget {
    Q_OBJECT
public:
    explicit FileDetail(VeltrinState& state, QWidget* parent = nullptr);
    ~FileDetail() override;

    // Shows the file at `path` (relative, "/"-separated) of `repository`
    // (its saved path). The view choice is kept when it is the same file.
    void setFile(const std::string& repository, const std::string& path);

    const std::string& repository() const { return repository_; }
    const std::string& path() const { return path_; }
    // The view in the body now (the chosen one, unless it is not available
    // or the diff gives way to an open draft).
    FileView shownView() const { return shown_; }

    Header* header() const { return header_; }
    CodeEditor* editor() const { return editor_; }
    TextView* textView() const { return textView_; }
    DiffView* diffView() const { return diffView_; }
    BlameView* blameView() const { return blameView_; }
    DocumentPane* documentPane() const { return documentPane_; }
    // The file's text read as a Vardel document; null for other files.
    const vardel::DocumentSource* document() const { return document_.get(); }

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void redraw();
    void syncEditor(const FileContent& content);
    void syncDocument(const std::optional<std::string>& text);
    void updateHeader(bool draft, const std::vector<FileView>& views);
    void styleSaveButton();
    void choose(FileView view);
    void revert();
    void save();
    void keepTypedWhileSaving();
    void editorChanged();
    std::string key() const { return repository_ + " " + path_; }

    VeltrinState& state_;
    std::string repository_;
    std::string path_;

    FileView view_ = FileView::file;
    FileView shown_ = FileView::file;
    std::optional<std::string> viewKey_;
    std::optional<std::string> editorKey_;
    std::string editorText_;  // the text the editor holds, as the file has it
    std::shared_ptr<const vardel::DocumentSource> document_;
    std::optional<std::string> documentText_;  // the text document_ was read from
    std::optional<std::string> savingKey_;     // the file of the saves under way
    int saves_ = 0;                            // saves under way

    // What the header's actions were built for.
    std::optional<std::pair<bool, std::vector<FileView>>> actionsFor_;
    std::vector<QPointer<QWidget>> actionWidgets_;  // in the header now
    QWidget* segmentRow_ = nullptr;
    QButtonGroup* segments_ = nullptr;
    QPushButton* saveButton_ = nullptr;

    Header* header_;
    QStackedWidget* body_;
    QWidget* loading_;
    CodeEditor* editor_;
    TextView* textView_;
    DiffView* diffView_;
    QWidget* blamePage_;
    QWidget* blameLoading_;
    BlameView* blameView_;
    DocumentPane* documentPane_;
    QLabel* message_;
};

}  // namespace veltrin::ui
