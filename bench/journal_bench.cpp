// The change journal's cost on the line: vantrel-cli write of the shipped presets file (a read-all
// of 434 tags, then 275 values written) with the journal against the same with --no-journal,
// taking turns on one paced pseudo-terminal drive, each timed as the drive sees it. Targets: the
// read-all and the whole-file write each at most 1.02 times without the journal: the median of
// the ratios of each pair, whose two runs follow each other, so that the machine's other work
// weighs on both alike.
#include "AnchorRead.h"

#include "model/ParameterFileFormat.h"
#include "support/presets_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantrel;

namespace {

constexpr int kPairs = 12;
constexpr double kRatioTarget = 1.02;

struct Timing {
    double readAllMs = 0;
    double writeMs = 0;  // from the read-all's end to the drive's last reply
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::optional<Timing> timedWrite(test::PtyDriveSimulator& sim, const QString& cli, const QStringList& args, int lastTag)
{
    bench::discardStaleInput(sim.devicePath());
    const std::size_t from = sim.log().size();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(cli, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "  vantrel-cli %s did not finish cleanly\n", qPrintable(args.join(QLatin1Char(' '))));
        return std::nullopt;
    }
    QThread::msleep(50);
    const std::vector<test::SimLogEntry> log = sim.log();
    const auto readAllUs = bench::readAllElapsedUs(log, from, lastTag);
    if (!readAllUs)
        return std::nullopt;
    // The read-all's closing 0x04 and the last reply of the session.
    std::int64_t readAllEnd = 0;
    std::int64_t lastReply = 0;
    int acks = 0;
    for (std::size_t i = from; i < log.size(); ++i) {
        const test::SimLogEntry& e = log[i];
        if (e.kind == test::SimLogEntry::FromProgram && e.byte == 0x04 && readAllEnd == 0 && acks >= lastTag)
            readAllEnd = e.receivedUs;
        if (e.kind == test::SimLogEntry::FromProgram && e.byte == 0x06)
            ++acks;
        if (e.kind == test::SimLogEntry::ToProgram)
            lastReply = e.atUs;
    }
    return Timing{static_cast<double>(*readAllUs) / 1000.0, static_cast<double>(lastReply - readAllEnd) / 1000.0};
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("presets.Qel"));
    ParameterFileContent content;
    content.Settings = test::shippedPresets();
    content.Notes = QStringLiteral("journal bench");
    content.Channels = VirtualSettingArray{};
    if (const auto failure = writeParameterFile(file, content)) {
        std::printf("cannot write %s: %s\n", qPrintable(file), qPrintable(*failure));
        return 1;
    }
    const int lastTag = static_cast<int>(test::shippedPresets().size()) - 1;
    test::PtyDriveSimulator sim(test::shippedPresets(), true);
    QString error;
    if (!sim.start(&error)) {
        std::printf("no simulator: %s\n", qPrintable(error));
        return 1;
    }
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli");
    const QString journal = dir.filePath(QStringLiteral("journal.sqlite"));
    const QStringList base = {QStringLiteral("--quiet"), QStringLiteral("write"), sim.devicePath(), file};
    std::vector<double> readWith, readWithout, writeWith, writeWithout, readRatios, writeRatios;
    for (int pair = 0; pair < kPairs; ++pair) {
        // Both orders, so that neither side always follows the other.
        for (const bool withJournal : {pair % 2 == 0, pair % 2 != 0}) {
            const bool journalFirst = withJournal;
            const QStringList args = base + (journalFirst ? QStringList{QStringLiteral("--journal"), journal}
                                                          : QStringList{QStringLiteral("--no-journal")});
            const auto t = timedWrite(sim, cli, args, lastTag);
            if (!t)
                return 1;
            (journalFirst ? readWith : readWithout).push_back(t->readAllMs);
            (journalFirst ? writeWith : writeWithout).push_back(t->writeMs);
        }
        readRatios.push_back(readWith.back() / readWithout.back());
        writeRatios.push_back(writeWith.back() / writeWithout.back());
    }
    sim.stop();
    const double readRatio = median(readRatios);
    const double writeRatio = median(writeRatios);
    std::printf("vantrel-cli write of 434 tags (275 written), %d pairs on the paced drive, medians (ratio: of the pairs):\n", kPairs);
    std::printf("  read-all    without %7.1f ms   with journal %7.1f ms   ratio %.3f (target at most %.2f)\n",
                median(readWithout), median(readWith), readRatio, kRatioTarget);
    std::printf("  whole write without %7.1f ms   with journal %7.1f ms   ratio %.3f (target at most %.2f)\n",
                median(writeWithout), median(writeWith), writeRatio, kRatioTarget);
    const bool ok = readRatio <= kRatioTarget && writeRatio <= kRatioTarget;
    std::printf("%s\n", ok ? "ok" : "TARGET MISSED");
    return ok ? 0 : 1;
}
