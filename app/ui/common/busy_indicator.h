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
    // A ring `diameter` units across drawn with a pen `stroke` wide.
    BusyIndicator(int diameter, int stroke, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_ = 40;
    int stroke_ = 4;
    QTimer timer_;
    int angle_ = 0;
};

// A widget holding a BusyIndicator in its centre.
QWidget* centredBusyIndicator(QWidget* parent = nullptr);

}  // namespace veltrin::ui
