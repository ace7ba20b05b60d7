// Surface: a plain area filled with a colour role of the current theme,
// asked for at every paint, so it follows a change of theme by itself.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "app/ui/common/color_scheme.h"

namespace veltrin::ui {

class Surface : public QWidget {
    Q_OBJECT
public:
    using Role = std::function<QColor(const ColorScheme&)>;
    explicit Surface(Role role, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Role role_;
};

}  // namespace veltrin::ui
