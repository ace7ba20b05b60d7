// EmptyTreeView: what the tree pane shows when it has no rows: a large
// open-folder icon, "No repositories yet", a short explanation, an "Add a
// repository" button (the add-a-folder flow, reported by addRequested) and
// a "Clone from a URL" button (cloneRequested).
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace veltrin::ui {

class EmptyTreeView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyTreeView(QWidget* parent = nullptr);

signals:
    void addRequested();
    void cloneRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    QLabel* icon_;
    QLabel* text_;
    QPushButton* add_;
    QPushButton* clone_;
    bool theming_ = false;
};

}  // namespace veltrin::ui
