// Gives every test of the executable a QApplication on the offscreen
// platform, drawn in the light theme. Listed among the sources of each UI
// test executable.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/ui/common/veltrin_theme.h"

namespace {

class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setStyle("Fusion");
        const auto& theme = veltrin::ui::veltrinTheme(veltrin::ui::Brightness::light);
        QApplication::setPalette(theme.palette());
        application_->setStyleSheet(theme.styleSheet());
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "veltrin-ui-test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace
