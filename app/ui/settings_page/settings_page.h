// SettingsPage: the full page that edits one repository's Git settings: an
// app bar ("Settings", "Editing git config for <name>", a back button), a
// navigation rail with one destination per catalogue category, and the
// chosen category's tiles. Opening it loads every catalogue key once;
// switching categories keeps what was loaded; the tiles redraw on every
// change of the state. Escape or the back button asks to leave the page
// (leaveRequested); whoever opened it closes it.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QButtonGroup;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class SettingTile;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(VeltrinState& state, std::string repository, std::string name,
                 QWidget* parent = nullptr);

    int category() const { return category_; }
    void showCategory(int index);

    const std::vector<SettingTile*>& tiles() const { return tiles_; }
    // The tile of `key` in the category shown; null when it is not shown.
    SettingTile* tileFor(const std::string& key) const;
    QToolButton* backButton() const { return backButton_; }
    QToolButton* railButton(int index) const;
    QLabel* subtitle() const { return subtitle_; }

signals:
    void leaveRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void update_();
    void restyleRail();

    VeltrinState& state_;
    std::string repository_;
    int category_ = -1;
    QToolButton* backButton_;
    QLabel* subtitle_;
    QWidget* railHolder_ = nullptr;
    QButtonGroup* rail_;
    QScrollArea* scroll_;
    QLabel* categoryTitle_ = nullptr;
    QVBoxLayout* tileColumn_ = nullptr;
    std::vector<SettingTile*> tiles_;
};

}  // namespace veltrin::ui
