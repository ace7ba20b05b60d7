// window_bench REPOSITORIES...: times the window in the release build on the
// offscreen platform. The application-data folder must list REPOSITORIES;
// the first holds a folder "many" of 10 000 files and a 1 MB source file
// "big.cpp" and a Vardel document "big.vrdl" of 5 000 sections in
// just under 1 MB, the largest file the window shows,.
// Prints, in milliseconds: start to the first drawn page, expanding "many"
// until drawn, selecting "big.cpp" until its highlighted text is drawn,
// selecting "big.vrdl" until its Document view is drawn, and choosing its
// last section in the contents until the jump has ended and is drawn; then
// the resident memory after those steps.
//
// window_bench --stage RUNS REPOSITORY FILE: the application-data folder
// lists REPOSITORY, in which FILE is modified. Selects the repository, then
// RUNS times stages FILE and times it until the staging list shows it staged
// and is drawn, then unstages it again (not timed). Prints each time in
// milliseconds.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/state/veltrin_state.h"
#include "app/ui/shell/veltrin_app.h"
#include "app/ui/vardel_view/contents_list.h"
#include "app/ui/vardel_view/vardel_document_view.h"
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

// True when the staging area lists `file` as staged.
bool showsStaged(const veltrin::VeltrinState& state, const std::string& file) {
    if (!state.staging())
        return false;
    for (const auto& row : state.staging()->staged())
        if (row.path == file)
            return true;
    return false;
}

int stageRuns(veltrin::ui::VeltrinApp& window, int runs, const std::string& repository,
              const std::string& file) {
    auto& state = window.state();
    QCoro::waitFor(state.selectRepository(repository));
    drawWindow(&window);
    if (!state.staging()) {
        std::fprintf(stderr, "no staging area: %s\n", state.error().value_or("").c_str());
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        // The views redraw on changed(): wait for the first one that finds
        // the file staged.
        bool redrawn = false;
        const auto connection = QObject::connect(&state, &veltrin::VeltrinState::changed, [&] {
            redrawn = redrawn || showsStaged(state, file);
        });
        QElapsedTimer clock;
        clock.start();
        auto staging = state.setStaged(repository, file, true);
        const bool shown = waitUntil([&] { return redrawn; });
        QObject::disconnect(connection);
        if (!shown) {
            std::fprintf(stderr, "%s was not staged: %s\n", file.c_str(),
                         state.error().value_or("").c_str());
            return 1;
        }
        drawWindow(&window);
        std::printf("stage one file  %8.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
        QCoro::waitFor(std::move(staging));
        QCoro::waitFor(state.setStaged(repository, file, false));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Veltrin");
    QApplication::setStyle("Fusion");
    const bool staging = argc == 5 && std::string(argv[1]) == "--stage";
    if (argc < 2 || (std::string(argv[1]) == "--stage" && !staging)) {
        std::fprintf(stderr,
                     "usage: window_bench REPOSITORY...\n"
                     "       window_bench --stage RUNS REPOSITORY FILE\n");
        return 2;
    }
    const std::string repository = staging ? argv[3] : argv[1];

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
    if (staging)
        return stageRuns(window, std::atoi(argv[2]), repository, argv[4]);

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

    clock.restart();
    QCoro::waitFor(state.selectFile(repository, "big.vrdl"));
    veltrin::ui::VardelDocumentView* document = nullptr;
    waitUntil([&] {
        for (auto* view : window.findChildren<veltrin::ui::VardelDocumentView*>())
            if (view->isVisible() && view->shape())
                document = view;
        return document != nullptr;
    });
    if (!document) {
        std::fprintf(stderr, "the document view did not open (content %s, views %d, error %s)\n",
                     state.fileContent() ? state.fileContent()->path.c_str() : "none",
                     int(window.findChildren<veltrin::ui::VardelDocumentView*>().size()),
                     state.error().value_or("").c_str());
        for (auto* view : window.findChildren<veltrin::ui::VardelDocumentView*>())
            std::fprintf(stderr, "view visible %d shape %d\n", int(view->isVisible()), int(bool(view->shape())));
        return 1;
    }
    drawWindow(&window);
    const double documentMs = double(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    auto* contents = document->railList();
    emit contents->chosen(contents->count() - 1);
    waitUntil([&] { return !document->isJumping(); });
    drawWindow(&window);
    const double jumpMs = double(clock.nsecsElapsed()) / 1e6;
    if (document->currentSection() != contents->count() - 1) {
        std::fprintf(stderr, "the jump ended at section %d\n", document->currentSection());
        return 1;
    }

    std::printf("first page      %8.1f ms\n", startMs);
    std::printf("10 000 entries  %8.1f ms\n", folderMs);
    std::printf("1 MB file       %8.1f ms\n", fileMs);
    std::printf("document        %8.1f ms\n", documentMs);
    std::printf("jump to last    %8.1f ms (250 ms of it the scroll)\n", jumpMs);
    std::printf("resident memory %8.1f MiB\n", residentMiB());
    return 0;
}
