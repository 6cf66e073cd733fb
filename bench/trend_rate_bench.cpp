// The trend's online rounds against the bare loop of ../shared/anchors/anchor-record, on the same
// paced pseudo-terminal drive (38400 baud) in one run: for k tags, the anchor then the whole
// program with a trend of the same tags and no block window open, twice, each for the same
// seconds. Target: the trend's rounds a second at least 0.95 times the anchor's.
//
// The build makes the anchor beside the benchmarks from VANTREL_ANCHORS_DIR; --anchor-record PATH
// names another.
//
// Usage: trend_rate_bench [seconds per run (default 5)]
#include "AnchorRead.h"
#include "app/Program.h"
#include "link/EventLoopWaiter.h"
#include "shell/MainWindow.h"
#include "support/ModalAnswers.h"
#include "support/TempHome.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"
#include "trend/ui/FormTrend.h"
#include "trend/ui/RegisterTrendWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Rounds a second of the trend in the whole program, online, with no block window open.
double trendRate(const std::vector<int>& tags, int seconds)
{
    double rate = 0;
    ProgramHooks hooks;
    hooks.started = [] {
        test::answerModalWindows([](QWidget& modal) {
            std::vector<QString> ignored;
            test::chooseCommMode(modal, true) || test::answerMessageNo(modal, ignored);
        });
    };
    hooks.ready = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            FormTrend* trend = showTrendWindow(window);
            while (!trend->trend().traces().empty())
                trend->trend().removeTrace(0);
            for (int tag : tags)
                trend->addTag(tag);
            // From the first round of all the tags, as the anchor counts from its first request.
            const trend::SampleStore& store = trend->trend().store();
            const std::size_t added = store.size();
            EventLoopWaiter().waitUntil([&] { return store.size() > added; }, 5000);
            const std::size_t before = store.size();
            const trend::Round* first = store.newest();
            const double from = first ? first->time : 0;
            EventLoopWaiter().waitUntil([] { return false; }, seconds * 1000);
            if (const trend::Round* last = store.newest(); first && last && store.size() > before + 1)
                rate = static_cast<double>(store.size() - before) / (last->time - from);
            window.close();
        });
    };
    const std::string program = (executableDir() / "trend_rate_bench").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    int argc = 1;
    runProgram(argc, argv.data(), hooks);
    return rate;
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
            trendSum += trendRate(tags, seconds);
        }
        const double ratio = anchorSum > 0 ? trendSum / anchorSum : 0;
        below += ratio < 0.95 ? 1 : 0;
        std::printf("%zu tags: anchor %.1f rounds/s, trend %.1f rounds/s, ratio %.3f (target >= 0.95)\n", tags.size(),
                    anchorSum / 2, trendSum / 2, ratio);
    }
    sim.stop();
    return below == 0 ? 0 : 2;
}
