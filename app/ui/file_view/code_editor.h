// CodeEditor: the editor of a working-tree text file — a plain-text editor
// in the monospace style whose lines are coloured by a
// HighlightingEditingController as they come into view. Control+S and
// Meta+S ask for the file to be saved.
//
// The editor keeps the file's text exactly: line ends written "\r\n"
// throughout are shown as plain line breaks and written back as "\r\n";
// any other carriage return (and U+2029) is shown as a stand-in character
// and written back as it was.
#pragma once

#include <QPlainTextEdit>

#include <string>

namespace veltrin::ui {

class HighlightingEditingController;

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);
    ~CodeEditor() override;

    // Replaces the text by `text` (UTF-8, as the file has it) and places a
    // collapsed cursor at offset `cursor` clamped to the new text. Emits no
    // edited().
    void load(const std::string& text, int cursor);
    // The text as the file would have it (UTF-8).
    std::string fileText() const;

    HighlightingEditingController& controller() const { return *controller_; }

signals:
    // The user changed the text.
    void edited();
    // Control+S or Meta+S was pressed.
    void saveRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takeStyle();

    HighlightingEditingController* controller_;
    bool loading_ = false;
    // How the file's text maps onto the editor's.
    bool crlf_ = false;             // every line ends in "\r\n"
    QChar carriageReturn_ = u'\r';  // stand-in for a lone "\r" (itself: none needed)
    QChar paragraphSeparator_ = QChar::ParagraphSeparator;  // stand-in for U+2029
};

}  // namespace veltrin::ui
