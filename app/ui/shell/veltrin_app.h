// VeltrinApp: the window. It owns the application state, begins its start
// the first time it is shown (a busy indicator meanwhile; the failure's text
// alone if it fails; the main page once done), follows the theme choice
// (system follows the platform) with a 200 ms cross-fade, and disposes the
// state, stopping the worker, when it goes away.
#pragma once

#include <QMainWindow>
#include <QVariantAnimation>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "app/ui/common/color_scheme.h"

class QLabel;
class QStackedWidget;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class VeltrinPage;

class VeltrinApp : public QMainWindow {
    Q_OBJECT
public:
    explicit VeltrinApp(std::unique_ptr<VeltrinState> state, QWidget* parent = nullptr);
    ~VeltrinApp() override;

    VeltrinState& state() { return *state_; }
    // The main page; null until the start has completed.
    VeltrinPage* page() const { return page_; }
    // The brightness the window is drawn in (or moving towards).
    Brightness brightness() const { return brightness_; }
    // The failure's text when the start failed.
    std::optional<QString> startFailure() const;

    // The brightness the platform prefers, as seen when the window was made.
    static Brightness platformBrightness();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> begin();
    void followTheme();
    void applyTheme(Brightness from, Brightness to, double progress);

    std::unique_ptr<VeltrinState> state_;
    bool begun_ = false;
    Brightness brightness_;
    QVariantAnimation themeFade_;
    QStackedWidget* home_;
    QLabel* failure_;
    VeltrinPage* page_ = nullptr;
};

}  // namespace veltrin::ui
