// The trend's online rounds against the bare loop of ../shared/anchors/anchor-record, on the same
// paced pseudo-terminal drive (38400 baud) in one run: for k tags, the anchor then the whole
// program with a trend of the same tags and no block window open, twice, each for the same
// seconds. Target: the trend's rounds a second at least 0.95 times the anchor's. Then five block
// windows open, without a trend and beside one: each window still refreshes twice a second, and
// the tags they poll are read as often as without the trend.
//
// The build makes the anchor beside the benchmarks from VANTREL_ANCHORS_DIR; --anchor-record PATH
// names another.
//
// Usage: trend_rate_bench [seconds per run (default 5)]
#include "AnchorRead.h"
#include "app/Program.h"
#include "blocks/ui/BlockWindow.h"
#include "link/EventLoopWaiter.h"
#include "model/ParameterModel.h"
#include "shell/MainWindow.h"
#include "support/ModalAnswers.h"
#include "support/TempHome.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"
#include "trend/ui/FormTrend.h"
#include "trend/ui/RegisterTrendWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace vantrel;

std::filesystem::path executableDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr, int timeoutMs = 300000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        return false;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString tagList(const std::vector<int>& tags)
{
    QStringList list;
    for (int tag : tags)
        list << QString::number(tag);
    return list.join(QLatin1Char(','));
}

// Rounds a second of the bare loop.
double anchorRate(const QString& anchor, const QString& port, const std::vector<int>& tags, int seconds)
{
    QByteArray output;
    bench::discardStaleInput(port);
    if (!run(anchor, {port, tagList(tags), QString::number(seconds)}, &output, (seconds + 30) * 1000))
        return 0;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("rounds (\\d+) elapsed ([0-9.]+)")).match(QString::fromUtf8(output));
    return m.hasMatch() ? m.captured(1).toDouble() / m.captured(2).toDouble() : 0;
}

struct TrendRun {
    double rate = 0;                // the trend's rounds a second
    std::int64_t longestRefreshGap = 0;  // ms between two refreshes of one block window, at most
    std::int64_t longestReadGap = 0;  // ms between two reads of a tag those windows poll, at most
};

// The whole program online: the block windows behind the menu entries opened, then a trend of the
// tags (none: no trend), for the seconds given.
TrendRun runTrend(test::PtyDriveSimulator& sim, const std::vector<int>& tags, const QStringList& windows, int seconds)
{
    TrendRun result;
    ProgramHooks hooks;
    hooks.started = [] {
        test::answerModalWindows([](QWidget& modal) {
            std::vector<QString> ignored;
            test::chooseCommMode(modal, true) || test::answerMessageNo(modal, ignored);
        });
    };
    hooks.ready = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            QElapsedTimer clock;
            clock.start();
            std::vector<std::int64_t> lastRefresh;  // ms, below 0 before the measuring began
            std::int64_t longestRefreshGap = 0;
            for (const QString& entry : windows) {
                window.action(entry)->trigger();
                auto* block = qobject_cast<QMdiSubWindow*>(window.mdiArea()->activeSubWindow());
                auto* frame = block ? qobject_cast<blocks::BlockWindow*>(block->widget()) : nullptr;
                if (!frame) {
                    std::fprintf(stderr, "%s opened no block window\n", qPrintable(entry));
                    window.close();
                    return;
                }
                const std::size_t i = lastRefresh.size();
                lastRefresh.push_back(-1);
                QObject::connect(frame, &blocks::BlockWindow::refreshed, &window, [&, i] {
                    const std::int64_t now = clock.elapsed();
                    if (lastRefresh[i] >= 0)
                        longestRefreshGap = std::max(longestRefreshGap, now - lastRefresh[i]);
                    lastRefresh[i] = now;
                });
            }
            std::set<int> polled;
            const ParameterModel& model = *window.parameterModel();
            for (int tag = 0; tag <= model.state().ParamsUB; ++tag)
                if (model.record(tag).ReadFlag > 0 && tag != TagDriveState)
                    polled.insert(tag);

            FormTrend* trend = tags.empty() ? nullptr : showTrendWindow(window);
            if (trend) {
                while (!trend->trend().traces().empty())
                    trend->trend().removeTrace(0);
                for (int tag : tags)
                    trend->addTag(tag);
            }
            // From the first round of all the tags, as the anchor counts from its first request.
            const trend::SampleStore* store = trend ? &trend->trend().store() : nullptr;
            const std::size_t added = store ? store->size() : 0;
            EventLoopWaiter().waitUntil([&] { return !store || store->size() > added; }, 5000);
            const std::size_t before = store ? store->size() : 0;
            const trend::Round* first = store ? store->newest() : nullptr;
            const double from = first ? first->time : 0;
            std::size_t readsFrom = 0;
            sim.withModel([&](test::DriveModel& drive) { readsFrom = drive.reads().size(); });
            std::fill(lastRefresh.begin(), lastRefresh.end(), -1);

            EventLoopWaiter().waitUntil([] { return false; }, seconds * 1000);

            if (const trend::Round* last = store ? store->newest() : nullptr;
                first && last && store->size() > before + 1)
                result.rate = static_cast<double>(store->size() - before) / (last->time - from);
            result.longestRefreshGap = longestRefreshGap;
            sim.withModel([&](test::DriveModel& drive) {
                std::map<int, std::int64_t> lastRead;
                for (std::size_t i = readsFrom; i < drive.reads().size(); ++i) {
                    const test::DriveRead& read = drive.reads()[i];
                    if (!polled.contains(read.tag))
                        continue;
                    if (auto it = lastRead.find(read.tag); it != lastRead.end())
                        result.longestReadGap = std::max(result.longestReadGap, read.atMs - it->second);
                    lastRead[read.tag] = read.atMs;
                }
            });
            window.close();
        });
    };
    const std::string program = (executableDir() / "trend_rate_bench").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    int argc = 1;
    runProgram(argc, argv.data(), hooks);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    test::TemporaryHome home;
    test::PtyDriveSimulator sim(test::shippedDriveImage(3), true);
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    home.writeSettings("[Options]\nCommPort=" + sim.devicePath().toStdString() + "\nShow Tips at Startup=False\n");
    QString anchor;
    {
        QCoreApplication app(argc, argv);
        anchor = bench::anchorProgram(QStringLiteral("anchor-record"));
    }
    if (anchor.isEmpty()) {
        std::fprintf(stderr, "the anchor could not be built\n");
        return 1;
    }
    int below = 0;
    for (const std::vector<int>& tags : {std::vector<int>{107}, std::vector<int>{107, 226, 228, 230},
                                         std::vector<int>{40, 58, 100, 107, 226, 228, 230, 301}}) {
        double anchorSum = 0;
        double trendSum = 0;
        for (int pass = 0; pass < 2; ++pass) {
            {
                QCoreApplication app(argc, argv);
                anchorSum += anchorRate(anchor, sim.devicePath(), tags, seconds);
            }
            trendSum += runTrend(sim, tags, {}, seconds).rate;
        }
        const double ratio = anchorSum > 0 ? trendSum / anchorSum : 0;
        below += ratio < 0.95 ? 1 : 0;
        std::printf("%zu tags: anchor %.1f rounds/s, trend %.1f rounds/s, ratio %.3f (target >= 0.95)\n", tags.size(),
                    anchorSum / 2, trendSum / 2, ratio);
    }

    // Five block windows open beside a trend of four tags: each still refreshes twice a second,
    // and the tags they poll are read as often as without the trend.
    const QStringList windows{QStringLiteral("mnuBlockAccelDecel"), QStringLiteral("mnuBlockCloop"),
                              QStringLiteral("mnuBlockFloop"), QStringLiteral("mnuBlockDiagnostics"),
                              QStringLiteral("mnuBlockAnalogInput(1)")};
    const TrendRun alone = runTrend(sim, {}, windows, seconds);
    const TrendRun beside = runTrend(sim, {107, 226, 228, 230}, windows, seconds);
    // Twice a second: the windows' 500 ms timer, with the timer's own slack; a read at most one
    // spare read (and the machine's jitter) later than without the trend.
    const bool windowsKept = beside.longestRefreshGap <= 550 && beside.longestReadGap < 500 &&
                             beside.longestReadGap <= alone.longestReadGap + 10;
    std::printf("five block windows: without a trend each refreshed at most %lld ms apart and their tags were read at "
                "most %lld ms apart; beside a trend of 4 tags (%.1f rounds/s) %lld ms and %lld ms (target: refreshes "
                "twice a second, reads under 500 ms apart and no later than without the trend)\n",
                static_cast<long long>(alone.longestRefreshGap), static_cast<long long>(alone.longestReadGap),
                beside.rate, static_cast<long long>(beside.longestRefreshGap),
                static_cast<long long>(beside.longestReadGap));
    sim.stop();
    return below == 0 && windowsKept ? 0 : 2;
}
