// ErrorBanner: the application's current error under the tree pane's rows,
// with an error icon, the text, a "Copy" icon button that puts the text on
// the clipboard and a "Dismiss" button that calls dismissError. Hidden while
// the state holds no error; updated in place.
#pragma once

#include <QFrame>

#include "app/state/veltrin_state.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace veltrin::ui {

class ErrorBanner : public QFrame {
    Q_OBJECT
public:
    explicit ErrorBanner(VeltrinState& state, QWidget* parent = nullptr);

    // Shows the state's error, or hides.
    void sync();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    VeltrinState& state_;
    QLabel* icon_;
    QLabel* text_;
    QToolButton* copy_;
    QPushButton* dismiss_;
    bool theming_ = false;
};

}  // namespace veltrin::ui
