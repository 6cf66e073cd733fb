// What the open block windows cost: offscreen and offline, the main window with every block
// window and instance open, every shown value changed before each 500 ms round, real timers.
// The process CPU time of a run with the windows open, less that of the same run with none open,
// over the wall time, is the windows' share of one core (target: under 2 %).
//
// Usage: block_refresh_bench [seconds per run]   (default 30)
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "blocks/windows/BlockWindows.h"
#include "model/ParameterModel.h"
#include "shell/MainWindow.h"
#include "support/FakeSeam.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

using namespace vantrel;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run {
    double cpu = 0;
    double wall = 0;
    int rounds = 0;
};

// Runs the event loop for the given time, changing every shown value every 500 ms.
Run measure(ModelState& state, const std::set<int>& shown, int seconds)
{
    QTimer changer;
    changer.setInterval(500);
    int rounds = 0;
    QObject::connect(&changer, &QTimer::timeout, [&] {
        // Toggling the lowest bit changes every text, and moves each link between two targets.
        for (int tag : shown)
            state.Params[static_cast<std::size_t>(tag)].Value ^= 1;
        ++rounds;
    });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    changer.start();
    loop.exec();
    return {cpuSeconds() - cpu0, static_cast<double>(wall.nsecsElapsed()) / 1e9, rounds};
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    test::FakeSeam fakes;
    ModelState state;
    ParameterModel model(state, fakes.seam);
    InMemoryPresets presets(test::shippedPresets());
    if (!model.InitGlobals(presets)) {
        std::fputs("the preset table did not load\n", stderr);
        return 2;
    }
    test::RecordingHelp help;
    MainWindow window;
    window.attachModel(model);
    window.resize(1200, 900);
    window.show();
    window.startEmulationTick();
    registerBlockWindows(window, model, help);

    // Every tag a block window can show, link sources and targets included.
    std::set<int> shown;
    for (const blocks::WindowSpec* spec : blocks::allWindowSpecs())
        for (int instance = spec->firstInstance; instance <= spec->lastInstance; ++instance) {
            blocks::BlockWindowModel probe(model, *spec, instance);
            probe.tick();
            for (int tag : probe.heldTags())
                shown.insert(tag);
        }
    // Row 0 of every window with a link row: destinations (inputs) and sources (outputs).
    const std::set<int> sources = [&] {
        std::set<int> s;
        for (const blocks::WindowSpec* spec : blocks::allWindowSpecs())
            for (int instance = spec->firstInstance; spec->link && instance <= spec->lastInstance; ++instance)
                s.insert(blocks::BlockWindowModel(model, *spec, instance).rowTag(0));
        return s;
    }();
    for (int source : sources)  // the targets a toggled link reaches
        shown.insert(state.Params[static_cast<std::size_t>(source)].Value ^ 1);

    const Run idle = measure(state, shown, seconds);

    for (const blocks::WindowSpec* spec : blocks::allWindowSpecs())
        for (int instance = spec->firstInstance; instance <= spec->lastInstance; ++instance) {
            const QString form = QString::fromUtf8(spec->form);
            if (!spec->numbered()) {
                window.openSingle(form);
                continue;
            }
            const QString suffix = spec->captionKind == blocks::CaptionKind::Letter ? QString(QChar(u'A' + instance))
                                                                                    : QString::number(instance);
            window.openNumbered(form, QString::fromUtf8(spec->caption) + suffix, static_cast<std::uint8_t>(instance));
        }
    int windows = 0;
    int rows = 0;
    for (QMdiSubWindow* sub : window.mdiArea()->subWindowList())
        if (auto* block = qobject_cast<blocks::BlockWindow*>(sub->widget())) {
            ++windows;
            rows += block->rowCount();
        }
    const Run open = measure(state, shown, seconds);

    const double share = (open.cpu / open.wall - idle.cpu / idle.wall) * 100.0;
    const double msPerRound = (open.cpu - idle.cpu * open.wall / idle.wall) * 1000.0 / std::max(1, open.rounds);
    std::printf("windows open: %d, rows: %d, rounds: %d of 500 ms, %d s each run\n", windows, rows, open.rounds,
                seconds);
    std::printf("CPU over wall, no window open: %.2f %%; all open: %.2f %%\n", idle.cpu / idle.wall * 100.0,
                open.cpu / open.wall * 100.0);
    std::printf("the windows' share of one core: %.2f %% (target under 2 %%), %.2f ms per round\n", share,
                msPerRound);
    window.windows().closeAll();
    return share < 2.0 ? 0 : 1;
}
