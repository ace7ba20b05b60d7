// Header: the detail pane's top bar — an optional back button, the title
// with a subtitle under it (one line each, cut with an ellipsis) and the
// view's action buttons at the right. Updated in place by its setters.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QToolButton;

namespace veltrin::ui {

class ElidedLabel;

class Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Shows a back button (arrow icon, tooltip "Back") calling `back`; an
    // empty function hides it.
    void setBack(std::function<void()> back);
    // Replaces the action widgets (the header takes ownership; the previous
    // ones are deleted).
    void setActions(std::vector<QWidget*> actions);

    QString title() const;
    QString subtitle() const;
    QToolButton* backButton() const { return backButton_; }

private:
    QToolButton* backButton_;
    ElidedLabel* title_;
    ElidedLabel* subtitle_;
    QHBoxLayout* actions_;
    std::vector<QWidget*> actionWidgets_;
    std::function<void()> back_;
};

}  // namespace veltrin::ui
