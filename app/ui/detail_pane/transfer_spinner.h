// TransferSpinner: the small turning ring a remote row shows in place of
// its fetch, pull or push button while that transfer runs. Its tooltip is
// the transfer's progress line; pointing at it shows a stop mark, and a
// click asks the transfer to stop (clicked()).
#pragma once

#include <QAbstractButton>
#include <QTimer>

namespace veltrin::ui {

class TransferSpinner : public QAbstractButton {
    Q_OBJECT
public:
    explicit TransferSpinner(QWidget* parent = nullptr);
    // 16 units across with 12 units of margin each side.
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int angle_ = 0;
};

}  // namespace veltrin::ui
