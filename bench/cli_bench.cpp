// vantrel-cli compare and show on 434-tag parameter files: the median time of each command run
// in-process (reading the files, comparing, writing the output), per output form, and of a
// whole vantrel-cli process for each. Target: under 50 ms for compare and for show in-process.
//
// vantrel-cli read of 434 tags against anchor-link (../shared/anchors), the bare QSerialPort loop,
// on one paced pseudo-terminal drive: the two programs take turns, and each read-all's elapsed
// time is taken as the drive sees it, from the first byte of the request for tag 0 to the
// closing 0x04 received. Target: the median of read within 1.05x the anchor's median.
// The anchor is looked for beside this program (the build makes it from VANTREL_ANCHORS_DIR) or
// named with --anchor-link PATH.
//
// Prints the figures; exits with 1 when one misses its target or cannot be measured.
#include "AnchorRead.h"

#include "cli/CliContext.h"
#include "cli/CommandTable.h"
#include "model/ParameterFileFormat.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace vantrel;

class NoOutput : public cli::CliIo {
public:
    void out(const QString& text) override { bytes += text.size(); }
    void err(const QString& text) override { bytes += text.size(); }
    bool errIsTerminal() const override { return false; }
    qsizetype bytes = 0;
};

double medianMs(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double inProcess(const QStringList& args, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        NoOutput io;
        cli::CliContext cx{io, QCoreApplication::applicationDirPath(), true, {}};
        QElapsedTimer timer;
        timer.start();
        cli::runCli(args, cx);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return medianMs(times);
}

double asProcess(const QStringList& args, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli"), args);
        process.waitForFinished(30000);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return medianMs(times);
}

bool write(const QString& path, std::vector<ParamRecord> rows)
{
    ParameterFileContent content;
    content.Settings = std::move(rows);
    content.Notes = QStringLiteral(" ");
    content.Channels = VirtualSettingArray{};
    if (const auto failure = writeParameterFile(path, content)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(*failure));
        return false;
    }
    return true;
}

bool benchRead(const QString& dir)
{
    constexpr double kRatioTarget = 1.05;
    constexpr int kRounds = 7;
    std::printf("read of 434 tags against anchor-link on one pty drive paced at 38400 baud, %d turns each\n", kRounds);
    const QString anchor = bench::anchorProgram(QStringLiteral("anchor-link"));
    if (anchor.isEmpty())
        return false;
    const int lastTag = static_cast<int>(test::shippedPresets().size()) - 1;
    test::PtyDriveSimulator sim(test::shippedPresets(), true);
    QString error;
    if (!sim.start(&error)) {
        std::printf("  no simulator: %s\n", qPrintable(error));
        return false;
    }
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli");
    const QString out = dir + QStringLiteral("/drive.Qel");
    std::vector<double> anchorMs;
    std::vector<double> readMs;
    for (int round = 0; round < kRounds; ++round) {
        const auto a = bench::measuredRead(sim, anchor, {sim.devicePath(), QString::number(lastTag)}, lastTag);
        const auto r = bench::measuredRead(sim, cli, {QStringLiteral("--quiet"), QStringLiteral("read"), sim.devicePath(),
                                               QStringLiteral("-o"), out}, lastTag);
        if (!a || !r)
            return false;
        anchorMs.push_back(*a);
        readMs.push_back(*r);
    }
    sim.stop();
    const double wireMs = bench::wireMinimumMs(lastTag);
    const double anchorMedian = medianMs(anchorMs);
    const double readMedian = medianMs(readMs);
    const double ratio = readMedian / anchorMedian;
    std::printf("  anchor %7.1f ms   read %7.1f ms (medians; wire minimum %.1f ms)   ratio %.3f (target at most %.2f)\n",
                anchorMedian, readMedian, wireMs, ratio, kRatioTarget);
    return ratio <= kRatioTarget;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.Qel"));
    const QString b = dir.filePath(QStringLiteral("b.Qel"));
    std::vector<ParamRecord> rows = test::shippedPresets();
    if (!write(a, rows))
        return 1;
    // Every writable tag differs, so compare lists as many rows as it can.
    for (std::size_t tag = 0; tag < rows.size(); ++tag)
        rows[tag].Value = rows[tag].Value == rows[tag].Max ? rows[tag].Min : rows[tag].Max;
    if (!write(b, rows))
        return 1;

    constexpr double kTargetMs = 50;
    constexpr int kRounds = 31;
    bool ok = true;
    std::printf("434-tag files, median of %d runs (target in-process: under %.0f ms)\n", kRounds, kTargetMs);
    for (const char* format : {"text", "csv", "json"}) {
        const QString f = QString::fromLatin1(format);
        const double compare = inProcess({QStringLiteral("compare"), a, b, QStringLiteral("--all"), QStringLiteral("--format"), f}, kRounds);
        const double show = inProcess({QStringLiteral("show"), b, QStringLiteral("--format"), f}, kRounds);
        std::printf("  %-4s  compare --all %7.2f ms   show %7.2f ms\n", format, compare, show);
        ok = ok && compare < kTargetMs && show < kTargetMs;
    }
    const double presets = inProcess({QStringLiteral("compare"), QStringLiteral("presets"), b}, kRounds);
    std::printf("  compare presets FILE  %7.2f ms\n", presets);
    ok = ok && presets < kTargetMs;
    std::printf("whole process (start-up included, no target):\n");
    std::printf("  compare %7.2f ms   show %7.2f ms   --version %7.2f ms\n",
                asProcess({QStringLiteral("compare"), a, b}, 11), asProcess({QStringLiteral("show"), b}, 11),
                asProcess({QStringLiteral("--version")}, 11));
    ok = benchRead(dir.path()) && ok;
    std::printf("%s\n", ok ? "ok" : "TARGET MISSED");
    return ok ? 0 : 1;
}
