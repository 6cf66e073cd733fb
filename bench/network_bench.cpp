// The drive on the network against the bare loops of ../shared/anchors, through one ser2net
// (raw TCP and Telnet with the COM port option, Nagle off, no character delay) bridging the paced
// pseudo-terminal drive, interleaved in one run:
// - vantrel-cli read of 434 tags through socket:// and rfc2217:// against anchor-link through
//   socket://, each read-all timed as the drive sees it. Targets: the medians within 1.05x (raw)
//   and 1.10x (Telnet) of the anchor's.
// - vantrel-cli record of four tags through socket:// against anchor-record through socket://, in
//   both orders. Target: rounds a second at least 0.95 times the anchor's.
// The anchors are looked for beside this program (the build makes them from VANTREL_ANCHORS_DIR)
// or named with --anchor-link PATH and --anchor-record PATH.
#include "AnchorRead.h"

#include "support/link/NetworkServers.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The read targets bound the ratio of cli to anchor medians from above.
constexpr double RawReadTarget = 1.05;     // at most
constexpr double TelnetReadTarget = 1.10;  // at most
// The record target bounds the ratio of rounds per second from below.
constexpr double RecordTarget = 0.95;      // at least
// An odd count makes the median a true middle turn.
constexpr int ReadTurns = 7;
constexpr int RecordPairs = 4;
constexpr double RecordSeconds = 5;
const QString kTags = QStringLiteral("107,226,228,230");

// The vector is taken by value so the caller's order survives. For 7 values index 3, the fourth
// smallest, is returned.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// stderr passes straight through, and only stdout is returned. A timeout after 120 s, a crash or a
// nonzero exit gives nullopt.
std::optional<QByteArray> run(const Ser2net& server, const QString& program, const QStringList& args)
{
    // Each run starts once ser2net has let go of the device after the last one.
    if (!server.waitUntilDeviceFree()) {
        std::printf("  ser2net keeps the device\n");
        return std::nullopt;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::printf("  %s %s failed (exit %d)\n", qPrintable(QFileInfo(program).fileName()),
                    qPrintable(args.join(QLatin1Char(' '))), process.exitCode());
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

std::optional<double> measuredRead(PtyDriveSimulator& sim, const Ser2net& server, const QString& program,
                                   const QStringList& args, int lastTag)
{
    if (!server.waitUntilDeviceFree())
        return std::nullopt;
    // Stale bytes are dropped and the log size is noted, so only this run's log entries are timed.
    bench::discardStaleInput(sim.devicePath());
    const std::size_t from = sim.log().size();
    if (!run(server, program, args))
        return std::nullopt;
    // The time comes from the simulator's log of the drive's side, not from the process's wall
    // time.
    return bench::loggedReadAllMs(sim, from, lastTag, QFileInfo(program).fileName());
}

bool benchRead(PtyDriveSimulator& sim, const Ser2net& server, const QString& dir)
{
    std::printf("read of 434 tags through ser2net against anchor-link through socket://, %d turns each\n", ReadTurns);
    const QString anchor = bench::anchorProgram(QStringLiteral("anchor-link"));
    if (anchor.isEmpty())
        return false;
    const int lastTag = static_cast<int>(shippedPresets().size()) - 1;
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli");
    const QString out = dir + QStringLiteral("/drive.Qel");
    std::vector<double> anchorMs, rawMs, telnetMs;
    // Anchor, raw and Telnet take turns within each turn, so any drift in the machine affects all
    // three alike.
    for (int turn = 0; turn < ReadTurns; ++turn) {
        // The anchor gets the URL and the last tag. With 434 presets, lastTag is 433.
        const auto a = measuredRead(sim, server, anchor, {server.rawUrl(), QString::number(lastTag)}, lastTag);
        const auto r = measuredRead(sim, server, cli,
                                    {QStringLiteral("--quiet"), QStringLiteral("read"), server.rawUrl(), QStringLiteral("-o"), out},
                                    lastTag);
        const auto t = measuredRead(
            sim, server, cli, {QStringLiteral("--quiet"), QStringLiteral("read"), server.rfc2217Url(), QStringLiteral("-o"), out},
            lastTag);
        if (!a || !r || !t)
            return false;
        anchorMs.push_back(*a);
        rawMs.push_back(*r);
        telnetMs.push_back(*t);
    }
    const double anchorMedian = median(anchorMs);
    const double rawRatio = median(rawMs) / anchorMedian;
    const double telnetRatio = median(telnetMs) / anchorMedian;
    std::printf("  anchor %7.1f ms   socket:// %7.1f ms ratio %.3f (target at most %.2f)   rfc2217:// %7.1f ms ratio %.3f "
                "(target at most %.2f)   (medians; wire minimum %.1f ms)\n",
                anchorMedian, median(rawMs), rawRatio, RawReadTarget, median(telnetMs), telnetRatio, TelnetReadTarget,
                bench::wireMinimumMs(lastTag));
    // Both ratios must meet their targets.
    return rawRatio <= RawReadTarget && telnetRatio <= TelnetReadTarget;
}

bool benchRecord(PtyDriveSimulator& sim, const Ser2net& server, const QString& dir)
{
    std::printf("record of %s through socket:// against anchor-record through socket://, %d pairs of %.0f s\n",
                qPrintable(kTags), RecordPairs, RecordSeconds);
    const QString anchor = bench::anchorProgram(QStringLiteral("anchor-record"));
    if (anchor.isEmpty())
        return false;
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli");
    const QString csvPath = dir + QStringLiteral("/run.csv");
    const QString seconds = QString::number(RecordSeconds);
    // The anchor reports its own count and elapsed seconds on stdout.
    static const QRegularExpression anchorLine(QStringLiteral("rounds (\\d+) elapsed ([0-9.]+)"));
    double anchorRounds = 0, anchorSeconds = 0, recordRounds = 0, recordSeconds = 0;
    const auto runAnchor = [&](double& rounds, double& secs) {
        bench::discardStaleInput(sim.devicePath());
        const auto said = run(server, anchor, {server.rawUrl(), kTags, seconds});
        if (!said)
            return false;
        const QRegularExpressionMatch m = anchorLine.match(QString::fromLatin1(*said));
        if (!m.hasMatch())
            return false;
        rounds = m.captured(1).toDouble();
        secs = m.captured(2).toDouble();
        return true;
    };
    const auto runRecord = [&](double& rounds, double& secs) {
        if (!run(server, cli,
                 {QStringLiteral("--quiet"), QStringLiteral("record"), server.rawUrl(), QStringLiteral("--tags"), kTags,
                  QStringLiteral("--seconds"), seconds, QStringLiteral("-o"), csvPath}))
            return false;
        QFile csv(csvPath);
        if (!csv.open(QIODevice::ReadOnly))
            return false;
        // The seconds are taken as the requested RecordSeconds, not measured. Rows holding ",,"
        // are gaps and are not counted as rounds.
        rounds = 0;
        secs = RecordSeconds;
        csv.readLine();  // the header
        while (!csv.atEnd())
            rounds += !csv.readLine().contains(",,");  // a gap has empty values
        return true;
    };
    for (int pair = 1; pair <= RecordPairs; ++pair) {
        double ar = 0, as = 0, rr = 0, rs = 0;
        // Odd pairs run the anchor first and even pairs run record first, so with 4 pairs each
        // order runs twice.
        const bool anchorFirst = pair % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            const bool anchorNow = (turn == 0) == anchorFirst;
            if (!(anchorNow ? runAnchor(ar, as) : runRecord(rr, rs)))
                return false;
        }
        std::printf("  pair %d: anchor %.1f rounds/s, record %.1f rounds/s, ratio %.3f\n", pair, ar / as, rr / rs,
                    (rr / rs) / (ar / as));
        anchorRounds += ar;
        anchorSeconds += as;
        recordRounds += rr;
        recordSeconds += rs;
    }
    // The overall ratio comes from summed rounds and seconds, not from the mean of the pair
    // ratios.
    const double ratio = (recordRounds / recordSeconds) / (anchorRounds / anchorSeconds);
    std::printf("  all: anchor %.1f rounds/s, record %.1f rounds/s, ratio %.3f (target at least %.2f)\n",
                anchorRounds / anchorSeconds, recordRounds / recordSeconds, ratio, RecordTarget);
    return ratio >= RecordTarget;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    PtyDriveSimulator sim(shippedPresets(), true);
    QString error;
    if (!sim.start(&error)) {
        std::printf("simulator: %s\n", qPrintable(error));
        return 1;
    }
    Ser2net server;
    if (!server.start(sim.devicePath(), &error)) {
        std::printf("ser2net: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    // Both benches always run, even when the first misses its target.
    const bool read = benchRead(sim, server, dir.path());
    const bool record = benchRecord(sim, server, dir.path());
    std::printf("%s\n", read && record ? "all targets met" : "a target was MISSED");
    return read && record ? 0 : 1;
}
