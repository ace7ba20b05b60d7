// NoteView: the comments of an entry read as a note, collapsed to one line
// (a "subject" icon and the note's summary); pressing it shows the
// paragraphs below.
#pragma once

#include <QWidget>

#include "app/ui/vardel_view/vardel_palette.h"
#include "vardel/note.h"

class QLabel;
class QToolButton;

namespace veltrin::ui {

class NoteView : public QWidget {
    Q_OBJECT
public:
    NoteView(const vardel::Note& note, const VardelPalette& palette, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QToolButton* toggle() const { return toggle_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* header_;
    QToolButton* toggle_;
    QLabel* body_;
};

}  // namespace veltrin::ui
