/*
 * Hosts the window as a stack of a busy indicator, a failure label and, once the state has
 * started, the main page. The first show launches begin(), which awaits the state's start and then
 * switches the stack to the failure text or a new VeltrinPage. Every state change runs
 * followTheme, which resolves the theme choice against the platform's brightness. It then applies
 * the result at once or cross-fades the palette through applyTheme.
 */
#include "app/ui/shell/veltrin_app.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

#include <exception>

#include "app/state/veltrin_state.h"
#include "app/ui/common/busy_indicator.h"
#include "app/ui/common/page_stack.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/shell/veltrin_page.h"

namespace veltrin::ui {

namespace {

// The platform's palette, taken before the window first sets its own.
const QPalette& platformPalette() {
    // A function-local static is set on the first call, which the constructor makes before
    // applyTheme replaces the application palette, so later calls still see the platform's own
    // colours.
    static const QPalette palette = QApplication::palette();
    return palette;
}

}  // namespace

Brightness VeltrinApp::platformBrightness() {
    // A window colour of lightness 0.2 gives dark; 0.5 and above give light.
    return platformPalette().color(QPalette::Window).lightnessF() < 0.5 ? Brightness::dark
                                                                        : Brightness::light;
}

VeltrinApp::VeltrinApp(std::unique_ptr<VeltrinState> state, QWidget* parent)
    : QMainWindow(parent), state_(std::move(state)), brightness_(platformBrightness()) {
    setWindowTitle("Veltrin");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    home_ = new QStackedWidget(this);
    markPageStack(home_);
    // Index 0 is the busy indicator, which the stack shows first.
    home_->addWidget(centredBusyIndicator(home_));
    failure_ = new QLabel(home_);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setWordWrap(true);
    // Plain text keeps an exception message from being read as rich text.
    failure_->setTextFormat(Qt::PlainText);
    home_->addWidget(failure_);
    setCentralWidget(home_);

    themeFade_.setDuration(200);
    themeFade_.setEasingCurve(QEasingCurve::Linear);
    themeFade_.setStartValue(0.0);
    themeFade_.setEndValue(1.0);
    // Progress 1.0 applies the whole theme directly, so the window opens without a fade.
    applyTheme(brightness_, brightness_, 1.0);
    connect(state_.get(), &VeltrinState::changed, this, &VeltrinApp::followTheme);
}

VeltrinApp::~VeltrinApp() {
    state_->dispose();
}

std::optional<QString> VeltrinApp::startFailure() const {
    if (home_->currentWidget() != failure_)
        return std::nullopt;
    return failure_->text();
}

void VeltrinApp::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show starts the state; later shows after a hide do nothing. The returned task
    // is not awaited and runs on as the event loop turns.
    if (!begun_) {
        begun_ = true;
        begin();
    }
}

QCoro::Task<> VeltrinApp::begin() {
    // The window may be destroyed while the start is awaited; the guarded pointer then turns null,
    // and the early return keeps the coroutine off freed members.
    QPointer<VeltrinApp> self(this);
    std::optional<QString> failure;
    try {
        co_await state_->start();
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    if (!self)
        co_return;
    if (failure) {
        failure_->setText(*failure);
        home_->setCurrentWidget(failure_);
        co_return;
    }
    page_ = new VeltrinPage(*state_, home_);
    home_->addWidget(page_);
    home_->setCurrentWidget(page_);
    // page_ is now set, so a theme loaded by the start is reached with a fade.
    followTheme();
}

void VeltrinApp::followTheme() {
    Brightness wanted = platformBrightness();
    if (state_->theme() == ThemeChoice::light)
        wanted = Brightness::light;
    else if (state_->theme() == ThemeChoice::dark)
        wanted = Brightness::dark;
    if (wanted == brightness_)
        return;
    if (page_ == nullptr) {  // nothing shown yet worth a fade
        brightness_ = wanted;
        applyTheme(wanted, wanted, 1.0);
        return;
    }
    const Brightness from = brightness_;
    brightness_ = wanted;
    // A change during a fade drops the earlier valueChanged connection and restarts from the
    // previous target's full palette, so only one lambda drives the palette.
    themeFade_.stop();
    themeFade_.disconnect(this);
    connect(&themeFade_, &QVariantAnimation::valueChanged, this,
            [this, from, wanted](const QVariant& value) {
                applyTheme(from, wanted, value.toDouble());
            });
    themeFade_.start();
}

void VeltrinApp::applyTheme(Brightness from, Brightness to, double progress) {
    const VeltrinTheme& target = veltrinTheme(to);
    // The style sheet changes only here, at progress 1.0, which the fade's last value also
    // reaches; frames in between change only the palette.
    if (progress >= 1.0) {
        QApplication::setPalette(target.palette());
        qApp->setStyleSheet(target.styleSheet());
        return;
    }
    // Every colour of the palette moves from the old theme's to the new one.
    const QPalette start = veltrinTheme(from).palette();
    const QPalette end = target.palette();
    QPalette mixed = end;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            mixed.setColor(g, r, mixColors(start.color(g, r), end.color(g, r), progress));
        }
    }
    QApplication::setPalette(mixed);
}

}  // namespace veltrin::ui
