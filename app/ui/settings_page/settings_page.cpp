/*
 * Builds the settings page widget: an app bar with a back button and titles, a left rail of
 * checkable buttons made from the catalogue, and a scroll area holding the tiles of the selected
 * category. The rail is an exclusive button group whose ids are catalogue indices, so a click
 * passes the index straight to showCategory. showCategory builds a fresh content widget and tile
 * list, and the scroll area deletes the previous one. The constructor shows category 0 and then
 * asks the state to load every catalogue key. Each later change of the state is forwarded to the
 * tiles currently shown. A palette change rebuilds the rail's style sheet.
 */
#include "app/ui/settings_page/settings_page.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/state/veltrin_state.h"
#include "app/ui/common/divider.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/surface.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/settings_page/setting_tile.h"
#include "app/ui/settings_page/settings_catalogue.h"

namespace veltrin::ui {

namespace {

constexpr int kRailWidth = 96;

}  // namespace

// category_ starts at -1, so the first showCategory(0) passes the already-shown guard. rail_ and
// scroll_ are created in the initialiser list because the body below uses both before the first
// category is shown.
SettingsPage::SettingsPage(VeltrinState& state, std::string repository, std::string name,
                           QWidget* parent)
    : QWidget(parent),
      state_(state),
      repository_(std::move(repository)),
      backButton_(nullptr),
      subtitle_(nullptr),
      rail_(new QButtonGroup(this)),
      scroll_(new QScrollArea(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* appBar = new Surface([](const ColorScheme& s) { return s.surfaceContainer; }, this);
    appBar->setFixedHeight(64);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(8, 0, 16, 0);
    backButton_ = new QToolButton(appBar);
    backButton_->setIcon(materialIcon("arrow_back"));
    backButton_->setIconSize({24, 24});
    backButton_->setToolTip("Back");
    backButton_->setAccessibleName("Back");
    backButton_->setAutoRaise(true);
    // The page never closes itself. The back button and Escape only emit leaveRequested.
    connect(backButton_, &QToolButton::clicked, this, &SettingsPage::leaveRequested);
    bar->addWidget(backButton_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->setContentsMargins(8, 0, 0, 0);
    auto* title = new QLabel("Settings", appBar);
    title->setFont(textStyle(TextStyle::titleMedium, font()));
    titles->addWidget(title);
    subtitle_ = new ElidedLabel("Editing git config for " + QString::fromStdString(name), appBar);
    subtitle_->setFont(textStyle(TextStyle::bodySmall, font()));
    titles->addWidget(subtitle_);
    bar->addLayout(titles, 1);
    column->addWidget(appBar);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    railHolder_ = new Surface([](const ColorScheme& s) { return s.surface; }, this);
    auto* rail = railHolder_;
    rail->setFixedWidth(kRailWidth);
    auto* railLayout = new QVBoxLayout(rail);
    railLayout->setContentsMargins(8, 12, 8, 12);
    railLayout->setSpacing(4);
    const auto& catalogue = settingsCatalogue();
    // Each button's id is the category index i. QButtonGroup is exclusive by default, so checking
    // one destination unchecks the previous one.
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        auto* destination = new QToolButton(rail);
        const auto& category = catalogue[i];
        destination->setText(QString::fromStdString(category.name));
        const auto icon = categoryIcon(category.iconName);
        destination->setIcon(materialIcon(QString::fromUtf8(icon.data(), qsizetype(icon.size()))));
        destination->setIconSize({24, 24});
        destination->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        destination->setCheckable(true);
        destination->setAutoRaise(true);
        destination->setFocusPolicy(Qt::StrongFocus);
        destination->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        destination->setMinimumHeight(56);
        rail_->addButton(destination, int(i));
        railLayout->addWidget(destination);
    }
    railLayout->addStretch(1);
    // This assumes the catalogue has at least one category, or button(0) would be null.
    setFocusProxy(rail_->button(0));  // opening the page puts the focus on the rail
    connect(rail_, &QButtonGroup::idClicked, this, &SettingsPage::showCategory);
    body->addWidget(rail);
    body->addWidget(new Divider(Qt::Vertical, this));

    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    body->addWidget(scroll_, 1);
    column->addLayout(body, 1);

    // WidgetWithChildrenShortcut makes Escape work while focus is anywhere inside the page, such
    // as on a rail button or a tile field.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &SettingsPage::leaveRequested);

    // The tiles are created before any values arrive. Each changed signal, including the one after
    // loading, refreshes them through update_.
    connect(&state_, &VeltrinState::changed, this, &SettingsPage::update_);
    restyleRail();
    showCategory(0);
    // Loading comes after the first category is shown, so its tiles already exist when the values
    // land. Later categories read what was loaded rather than loading again.
    state_.loadSettings(repository_, catalogueKeys());
}

QToolButton* SettingsPage::railButton(int index) const {
    return static_cast<QToolButton*>(rail_->button(index));
}

// An index outside the catalogue, or the category already shown, changes nothing. This means
// clicking the checked rail button again does not rebuild or reset its tiles.
void SettingsPage::showCategory(int index) {
    const auto& catalogue = settingsCatalogue();
    if (index < 0 || std::size_t(index) >= catalogue.size() || index == category_)
        return;
    category_ = index;
    // This check keeps the rail in step when showCategory is called directly rather than through a
    // click.
    rail_->button(index)->setChecked(true);
    const auto& category = catalogue[std::size_t(index)];

    // The content widget has no parent until setWidget, which gives the scroll area ownership of
    // it and of all its tiles.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(0);
    categoryTitle_ = new QLabel(QString::fromStdString(category.name), content);
    categoryTitle_->setFont(textStyle(TextStyle::headlineSmall, font()));
    layout->addWidget(categoryTitle_);
    layout->addSpacing(8);
    // The old tile pointers are dropped here. The old widgets themselves are deleted only when
    // setWidget replaces them.
    tiles_.clear();
    for (const auto& setting : category.settings) {
        auto* tile = new SettingTile(state_, repository_, setting, content);
        layout->addSpacing(6);
        layout->addWidget(tile);
        layout->addSpacing(6);
        tiles_.push_back(tile);
    }
    layout->addStretch(1);
    // Replacing the widget also destroys categoryTitle_ and every old tile, so tiles_ must only
    // ever hold the new ones.
    scroll_->setWidget(content);  // deletes the previous category's tiles
}

// This searches only the category shown, so a key from another category yields nullptr even though
// its value is loaded.
SettingTile* SettingsPage::tileFor(const std::string& key) const {
    for (auto* tile : tiles_)
        if (tile->setting().key == key)
            return tile;
    return nullptr;
}

// The base handler runs first. Because the style sheet holds literal colour names, it does not
// follow a palette change by itself and has to be rebuilt.
void SettingsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyleRail();
}

// The chosen destination sits on a pill of the secondary container colour.
void SettingsPage::restyleRail() {
    const auto& scheme = themeOf(this).scheme;
    // Setting the sheet on the rail holder lets it cascade to every destination button inside it.
    // Only the checked one gets the secondary-container pill.
    railHolder_->setStyleSheet(
        QString("QToolButton { border: none; border-radius: 16px; padding: 6px 4px; }"
                "QToolButton:checked { background: %1; color: %2; }")
            .arg(scheme.secondaryContainer.name(), scheme.onSecondaryContainer.name()));
}

// The page keeps no values of its own. Each tile redraws from the state.
void SettingsPage::update_() {
    for (auto* tile : tiles_)
        tile->update_();
}

}  // namespace veltrin::ui
