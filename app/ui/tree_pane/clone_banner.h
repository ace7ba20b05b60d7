// CloneBanner: what the tree pane shows under its header while a clone
// runs: "Cloning <url>", a thin progress bar (the first percentage of the
// progress line, or animated without one), the progress line ("contacting…"
// before any) with a button that cancels the clone, and a divider. Hidden
// while nothing is cloned; updated in place by sync().
#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class ElidedLabel;

// The bar's value read from a progress line: the first "<1 to 3 digits>%",
// clamped to 0..100 and divided by 100; none without one.
std::optional<double> cloneProgressValue(const QString& line);

// A bar 3 units high with round ends: filled to a value, or a segment
// sweeping across while the value is none.
class LinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(QWidget* parent = nullptr);
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return value_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<double> value_;
    QTimer timer_;
    int phase_ = 0;
};

class CloneBanner : public QWidget {
    Q_OBJECT
public:
    explicit CloneBanner(VeltrinState& state, QWidget* parent = nullptr);
    void sync();

    LinearProgress* bar() const { return bar_; }
    QLabel* progress() const { return progress_; }
    QToolButton* cancelButton() const { return cancel_; }

private:
    VeltrinState& state_;
    ElidedLabel* title_;
    LinearProgress* bar_;
    QLabel* progress_;
    QToolButton* cancel_;
};

}  // namespace veltrin::ui
