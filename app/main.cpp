#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Veltrin");
    QMainWindow window;
    window.setWindowTitle("Veltrin");
    window.setCentralWidget(new QLabel("Veltrin"));
    window.resize(1100, 720);
    window.show();
    return QApplication::exec();
}
