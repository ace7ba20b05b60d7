#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <QCoro/QCoroTask>

#include <exception>

#include "app/git_service.h"
#include "app/worker_transport.h"

namespace {

// Starts the worker; if that fails, the window shows the failure's text.
QCoro::Task<> startWorker(veltrin::GitService& service, QLabel& status) {
    try {
        co_await service.start();
    } catch (const std::exception& failure) {
        status.setText(QString::fromStdString(failure.what()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Veltrin");
    QMainWindow window;
    window.setWindowTitle("Veltrin");
    auto* status = new QLabel("Veltrin");
    window.setCentralWidget(status);
    window.resize(1100, 720);

    // Destroyed before the application object: stops and joins the worker.
    veltrin::GitService service(veltrin::newWorkerTransport());
    startWorker(service, *status);

    window.show();
    const int code = QApplication::exec();
    service.dispose();
    return code;
}
