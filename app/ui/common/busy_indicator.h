// BusyIndicator: the circular progress indicator shown while something
// loads — an arc turning for as long as the widget is visible.
#pragma once

#include <QTimer>
#include <QWidget>

namespace veltrin::ui {

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int angle_ = 0;
};

// A widget holding a BusyIndicator in its centre.
QWidget* centredBusyIndicator(QWidget* parent = nullptr);

}  // namespace veltrin::ui
