// What the trend costs, offscreen:
//  frame   the Trend window's redraw with 8 traces holding 30 minutes at the line's full rate
//          (585 rounds a second, the single-tag read rate at 38400 baud), span 30 min: the median
//          of the frames (target under 10 ms), and the same frame's time over one with a single
//          sample per trace, measured in the same run;
//  live    the process's CPU time while the window scrolls live (8 traces, rounds arriving at
//          73 a second, 30 s span), less that of the same run without the window, over the wall
//          time: its share of one core (target under 5 %);
//  memory  a synthetic hour at 585 rounds a second into the core's store: the store's bytes and
//          the process's resident memory every 10 minutes of it, flat once the store is full.
//
// Usage: trend_bench [seconds of the live run (default 10)]
#include "model/ParameterModel.h"
#include "support/FakeSeam.h"
#include "support/presets_fixture.h"
#include "trend/PlotPoints.h"
#include "trend/ui/FormTrend.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using namespace vantrel;

constexpr int kFullRate = 585;    // rounds a second, one tag
constexpr int kEightTagRate = 73;  // rounds a second, eight tags
const std::vector<int> kTags{99, 100, 101, 102, 103, 104, 105, 106};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A signal per trace: slow sines of their own period with a little noise, like drive values.
std::vector<std::int32_t> roundAt(double t)
{
    std::vector<std::int32_t> raw;
    for (std::size_t k = 0; k < kTags.size(); ++k)
        raw.push_back(static_cast<std::int32_t>(5000 * std::sin(t / (3.0 + static_cast<double>(k))) + std::rand() % 50));
    return raw;
}

struct Fixture {
    test::FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    QTemporaryDir dir;
    Fixture()
    {
        InMemoryPresets presets(test::shippedPresets());
        model.InitGlobals(presets);
    }
    std::unique_ptr<FormTrend> window()
    {
        TrendEnvironment environment;
        environment.settingsFile = dir.filePath(QStringLiteral("Vantrel.ini"));
        environment.clock = [] { return 0.0; };
        auto w = std::make_unique<FormTrend>(model, nullptr, std::move(environment));
        for (int tag : kTags)
            if (!w->addTag(tag))
                std::abort();
        w->resize(1200, 800);
        w->show();
        return w;
    }
};

double medianFrameMs(FormTrend& w, int frames)
{
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        QElapsedTimer timer;
        timer.start();
        w.refresh();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void frame(Fixture& f)
{
    auto empty = f.window();
    empty->trend().setSpan(1800);
    empty->trend().sampleRaw(0, roundAt(0));
    const double reference = medianFrameMs(*empty, 41);
    empty.reset();

    auto w = f.window();
    w->trend().setSpan(1800);
    const int rounds = 1800 * kFullRate;
    for (int i = 0; i < rounds; ++i) {
        const double t = static_cast<double>(i) / kFullRate;
        w->trend().sampleRaw(t, roundAt(t));
    }
    const double median = medianFrameMs(*w, 41);
    {
        QElapsedTimer timer;
        timer.start();
        const auto lines = trend::plotPoints(w->trend(), w->trend().view(), 1100);
        std::printf("  of which the points of the lines: %.2f ms, %zu points a line\n",
                    static_cast<double>(timer.nsecsElapsed()) / 1e6, lines.front().size());
        timer.start();
        w->plot()->replot(QCustomPlot::rpImmediateRefresh);
        std::printf("  the plot's replot: %.2f ms\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.start();
        (void)w->trend().minInView(0);
        std::printf("  extremes: %.2f ms\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.start();
        (void)w->trend().legend(0);
        std::printf("  a legend line: %.2f ms\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("frame: 8 traces x %d samples in view, median %.2f ms (target < 10 ms); one sample a trace %.2f ms; "
                "ratio %.1f\n",
                rounds, median, reference, median / reference);
}

double liveRun(Fixture& f, bool withWindow, int seconds)
{
    std::unique_ptr<FormTrend> w;
    if (withWindow) {
        w = f.window();
        w->trend().setSpan(30);
    }
    QElapsedTimer wall;
    wall.start();
    QTimer feeder;
    feeder.setInterval(100);  // rounds arrive in bursts, as the event loop hands them over
    double t = 0;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        const double now = static_cast<double>(wall.elapsed()) / 1000.0;
        for (; t < now; t += 1.0 / kEightTagRate) {
            const std::vector<std::int32_t> raw = roundAt(t);
            if (w)
                w->trend().sampleRaw(t, raw);
        }
    });
    feeder.start();
    const double cpu0 = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - cpu0) / (static_cast<double>(wall.elapsed()) / 1000.0);
}

void live(Fixture& f, int seconds)
{
    const double without = liveRun(f, false, seconds);
    const double with = liveRun(f, true, seconds);
    std::printf("live: %.2f %% of a core with the window scrolling, %.2f %% without; the window's share %.2f %% "
                "(target < 5 %%)\n",
                with * 100, without * 100, (with - without) * 100);
}

void memory(Fixture& f)
{
    trend::Trend t(f.model);
    for (int tag : kTags)
        t.addTrace(tag);
    if (t.traces().size() != kTags.size())
        std::abort();
    const long before = residentKiB();
    std::printf("memory: store budget %zu MiB, %zu rounds\n", trend::kStoreBudgetBytes >> 20, t.store().capacity());
    for (int minute = 0; minute <= 60; ++minute) {
        for (int i = 0; i < 60 * kFullRate; ++i) {
            const double time = minute * 60.0 + static_cast<double>(i) / kFullRate;
            t.sampleRaw(time, roundAt(time));
        }
        if (minute % 10 == 0)
            std::printf("  %2d min: store %6.1f MiB, holds data from %7.1f s, resident +%6.1f MiB\n", minute,
                        static_cast<double>(t.store().bytesInUse()) / (1 << 20), *t.holdsDataFrom(),
                        static_cast<double>(residentKiB() - before) / 1024);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    Fixture f;
    frame(f);
    live(f, seconds);
    memory(f);
    return 0;
}
