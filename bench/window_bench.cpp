// window_bench REPOSITORIES...: times the window in the release build on the
// offscreen platform. The application-data folder must list REPOSITORIES;
// the first holds a folder "many" of 10 000 files and a 1 MB source file
// "big.cpp". Prints, in milliseconds: start to the first drawn page,
// expanding "many" until drawn, selecting "big.cpp" until its highlighted
// text is drawn; then the resident memory after those steps.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <QCoro/QCoroTask>

#include <cstdio>

#include "app/ui/shell/veltrin_app.h"
#include "app/veltrin_state.h"
#include "tools/window-driver/window_driver.h"

namespace {

using veltrin::tools::drawWindow;
using veltrin::tools::waitUntil;

// VmRSS of this process in MiB.
double residentMiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const auto& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Veltrin");
    QApplication::setStyle("Fusion");
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_bench REPOSITORY...\n");
        return 2;
    }
    const std::string repository = argv[1];

    QElapsedTimer clock;
    clock.start();
    veltrin::ui::VeltrinApp window(veltrin::VeltrinState::create());
    window.resize(1280, 800);
    window.show();
    if (!waitUntil([&] { return window.page() != nullptr; })) {
        std::fprintf(stderr, "the window did not start: %s\n",
                     qPrintable(window.startFailure().value_or("timeout")));
        return 1;
    }
    drawWindow(&window);
    const double startMs = double(clock.nsecsElapsed()) / 1e6;

    auto& state = window.state();
    QCoro::waitFor(state.toggle(repository, ""));
    drawWindow(&window);

    clock.restart();
    QCoro::waitFor(state.toggle(repository, "many"));
    drawWindow(&window);
    const double folderMs = double(clock.nsecsElapsed()) / 1e6;
    if (!state.isExpanded(repository, "many")) {
        std::fprintf(stderr, "the folder did not open: %s\n", state.error().value_or("").c_str());
        return 1;
    }

    clock.restart();
    QCoro::waitFor(state.selectFile(repository, "big.cpp"));
    waitUntil([&] { return state.fileContent().has_value(); });
    drawWindow(&window);
    const double fileMs = double(clock.nsecsElapsed()) / 1e6;

    std::printf("first page      %8.1f ms\n", startMs);
    std::printf("10 000 entries  %8.1f ms\n", folderMs);
    std::printf("1 MB file       %8.1f ms\n", fileMs);
    std::printf("resident memory %8.1f MiB\n", residentMiB());
    return 0;
}
