// VeltrinPage: the main page — an app bar ("Veltrin", a back button on a
// narrow window while something is selected, the theme button) over the
// tree pane and the detail pane: side by side from 720 units of width up,
// one at a time below.
#pragma once

#include <QWidget>

class QToolButton;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class DetailPane;
class TreePane;

class VeltrinPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 720;
    static constexpr int kTreeWidth = 320;

    explicit VeltrinPage(VeltrinState& state, QWidget* parent = nullptr);

    bool isWide() const { return wide_; }
    TreePane* treePane() const { return tree_; }
    DetailPane* detailPane() const { return detail_; }
    QToolButton* backButton() const { return back_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    VeltrinState& state_;
    bool wide_ = true;
    QWidget* appBar_;
    QToolButton* back_;
    QWidget* treeHolder_;
    TreePane* tree_;
    QWidget* divider_;
    DetailPane* detail_;
};

}  // namespace veltrin::ui
