// Prepares the toolkit and shows the window.
#include <QApplication>

#include "app/ui/shell/veltrin_app.h"
#include "app/state/veltrin_state.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Veltrin");
    QApplication::setStyle("Fusion");  // draws with the theme's palette everywhere
    veltrin::ui::VeltrinApp window(veltrin::VeltrinState::create());
    window.resize(1200, 760);
    window.show();
    return QApplication::exec();
}
