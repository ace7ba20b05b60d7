// SwitchButton: an on/off switch (a rounded track with a sliding thumb),
// checkable, reachable with Tab and toggled with Space like a check box.
#pragma once

#include <QAbstractButton>

namespace veltrin::ui {

class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace veltrin::ui
