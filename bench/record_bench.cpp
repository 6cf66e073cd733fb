// vantrel-cli record against the bare loop of ../shared/anchors/anchor-record, on the same paced
// pseudo-terminal drive (38400 baud), interleaved in one run: anchor, record, anchor, record, ...
// each for the same seconds and tags. Target: rounds a second at least 0.95 times the anchor's.
//
// And memory over a long recording: the recorder and the CSV writer on the link engine, on the
// manual clock against a drive that answers at the line's pace and keeps no log, for an hour of
// recording; the process's resident memory after the first minute and at the end.
//
// The anchor is looked for beside this program (the build makes it from VANTREL_ANCHORS_DIR) or
// named with --anchor-record PATH. With --mqtt URL (or --sparkplug URL) the recordings are also
// published to that broker (a local mosquitto), as `record --mqtt` (`--sparkplug`) runs beside
// the CSV.
// Exits with 1 when a figure misses its target or cannot be measured.
#include "AnchorRead.h"

#include "link/DriveLink.h"
#include "record/RecordCsv.h"
#include "record/Recorder.h"
#include "support/FakeSeam.h"
#include "support/link/ManualClock.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include "model/ParameterModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr double RatioTarget = 0.95;  // at least
constexpr int Pairs = 6;
constexpr double SecondsEach = 5;
const QString kTags = QStringLiteral("107,226,228,230");

// ---- Rounds a second against the anchor ---------------------------------------------------------

bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::printf("  %s %s failed (exit %d)\n", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
                    process.exitCode());
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    return true;
}

struct Rate {
    double rounds = 0;
    double seconds = 0;
    double perSecond() const { return seconds > 0 ? rounds / seconds : 0; }
};

bool benchRate(const QStringList& publish)
{
    std::printf("Rounds a second of %s, vantrel-cli record%s against anchor-record, paced pty drive, %d pairs of %.0f s:\n",
                qPrintable(kTags), publish.isEmpty() ? "" : qPrintable(QLatin1Char(' ') + publish.join(QLatin1Char(' '))), Pairs,
                SecondsEach);
    const QString anchor = bench::anchorProgram(QStringLiteral("anchor-record"));
    if (anchor.isEmpty())
        return false;
    PtyDriveSimulator sim(shippedPresets(), true);
    QString error;
    if (!sim.start(&error)) {
        std::printf("  simulator: %s\n", qPrintable(error));
        return false;
    }
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("run.csv"));
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli");
    const QString seconds = QString::number(SecondsEach);
    static const QRegularExpression anchorLine(QStringLiteral("rounds (\\d+) elapsed ([0-9.]+)"));

    Rate anchorTotal, recordTotal;
    auto runAnchor = [&](Rate& a) {
        QByteArray said;
        bench::discardStaleInput(sim.devicePath());
        if (!run(anchor, {sim.devicePath(), kTags, seconds}, &said))
            return false;
        const QRegularExpressionMatch m = anchorLine.match(QString::fromLatin1(said));
        if (!m.hasMatch()) {
            std::printf("  anchor said: %s\n", said.constData());
            return false;
        }
        a = {m.captured(1).toDouble(), m.captured(2).toDouble()};
        return true;
    };
    auto runRecord = [&](Rate& r) {
        QStringList args{QStringLiteral("--quiet"), QStringLiteral("record"), sim.devicePath(), QStringLiteral("--tags"), kTags,
                         QStringLiteral("--seconds"), seconds, QStringLiteral("-o"), csvPath};
        args << publish;
        if (!run(cli, args))
            return false;
        QFile csv(csvPath);
        if (!csv.open(QIODevice::ReadOnly))
            return false;
        r = {0, SecondsEach};
        csv.readLine();  // the header
        while (!csv.atEnd()) {
            const QByteArray line = csv.readLine();
            if (!line.contains(",,"))  // a gap has empty values
                ++r.rounds;
        }
        return true;
    };
    // The client's turnaround as the drive sees it: from a reply's last byte leaving to the first
    // byte of the next request arriving, median and 99th percentile over one run.
    std::size_t logFrom = 0;
    auto turnaround = [&] {
        const std::vector<SimLogEntry> log = sim.log();
        std::vector<std::int64_t> us;
        for (std::size_t i = std::max<std::size_t>(logFrom, 1); i < log.size(); ++i) {
            if (log[i].kind == SimLogEntry::FromProgram && log[i - 1].kind == SimLogEntry::ToProgram)
                us.push_back(log[i].atUs - log[i - 1].atUs);
        }
        logFrom = log.size();
        std::sort(us.begin(), us.end());
        if (us.empty())
            return std::string("no turnarounds");
        return "turnaround median " + std::to_string(us[us.size() / 2]) + " us, p99 " +
               std::to_string(us[us.size() * 99 / 100]) + " us";
    };
    // Anchor and record take turns in both orders, so a drift of the machine's load weighs on both.
    for (int pair = 1; pair <= Pairs; ++pair) {
        Rate a, r;
        std::string anchorTurns, recordTurns;
        const bool anchorFirst = pair % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            const bool anchorNow = (turn == 0) == anchorFirst;
            if (!(anchorNow ? runAnchor(a) : runRecord(r)))
                return false;
            (anchorNow ? anchorTurns : recordTurns) = turnaround();
        }
        std::printf("  pair %d: anchor %.1f rounds/s (%s), record %.1f rounds/s (%s), ratio %.3f\n", pair, a.perSecond(),
                    anchorTurns.c_str(), r.perSecond(), recordTurns.c_str(), r.perSecond() / a.perSecond());
        anchorTotal.rounds += a.rounds;
        anchorTotal.seconds += a.seconds;
        recordTotal.rounds += r.rounds;
        recordTotal.seconds += r.seconds;
    }
    const double ratio = recordTotal.perSecond() / anchorTotal.perSecond();
    const bool met = ratio >= RatioTarget;
    std::printf("  all: anchor %.1f rounds/s, record %.1f rounds/s, ratio %.3f (target at least %.2f): %s\n",
                anchorTotal.perSecond(), recordTotal.perSecond(), ratio, RatioTarget, met ? "met" : "MISSED");
    return met;
}

// ---- Memory over a long recording ---------------------------------------------------------------

// A drive behind a port that keeps nothing: each single-tag read answered 2 ms later on the
// manual clock with the tag's number as its value.
class EchoPort : public SerialPort {
public:
    explicit EchoPort(ManualClock& clock) : clock_(clock) {}
    SerialOpenResult open(const QString&) override
    {
        open_ = true;
        return {true, {}, false};
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void write(const QByteArray& bytes) override
    {
        if (bytes.size() != ReadRequestLength)
            return;
        const auto tag = static_cast<std::int16_t>((static_cast<std::uint8_t>(bytes[2]) << 8) | static_cast<std::uint8_t>(bytes[3]));
        QByteArray reply(1, static_cast<char>(LinkStx));
        reply.append('\0');
        reply.append(static_cast<char>(tag >> 8));
        reply.append(static_cast<char>(tag & 0xFF));
        reply.append(static_cast<char>(reply[2] ^ reply[3]));
        clock_.schedule(clock_.now() + 2, [this, reply] {
            buffer_ += reply;
            if (handler_ && expected_ > 0 && buffer_.size() >= expected_)
                handler_(std::exchange(buffer_, {}));
        });
    }
    void setExpectedLength(int length) override { expected_ = length; }
    qsizetype discardInput() override { return std::exchange(buffer_, {}).size(); }
    qsizetype bytesWaiting() override { return buffer_.size(); }
    void setReplyReadyHandler(ReplyReadyHandler handler) override { handler_ = std::move(handler); }

private:
    ManualClock& clock_;
    bool open_ = false;
    int expected_ = 0;
    QByteArray buffer_;
    ReplyReadyHandler handler_;
};


long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

bool benchMemory()
{
    constexpr std::int64_t MinuteMs = 60'000;
    constexpr int Minutes = 60;
    constexpr long GrowthLimitKiB = 256;
    std::printf("Memory of an hour's recording of %s on the manual clock, CSV to /dev/null:\n", qPrintable(kTags));

    FakeSeam fakes;
    ModelState state;
    ParameterModel model(state, fakes.seam);
    InMemoryPresets presets(shippedPresets());
    model.InitGlobals(presets);
    ManualClock clock;
    ManualTimer scanTimer(clock), replyTimer(clock), pauseTimer(clock);
    EchoPort port(clock);
    DriveLink link(model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer});
    port.open(QString());
    link.start();
    clock.advance(ScanIntervalMs);

    QFile sinkFile(QStringLiteral("/dev/null"));
    sinkFile.open(QIODevice::WriteOnly);
    const std::vector<int> tags{107, 226, 228, 230};
    record::RecordCsv csv(sinkFile, record::recordColumns(model, tags));
    csv.writeHeader();
    record::Recorder recorder(link, tags, [&clock] { return clock.now(); }, csv);
    recorder.start();

    clock.advance(MinuteMs);
    const long afterMinute = residentKiB();
    const std::uint64_t roundsAfterMinute = csv.rowCount();
    for (int minute = 2; minute <= Minutes; ++minute)
        clock.advance(MinuteMs);
    const long atEnd = residentKiB();
    recorder.stop();

    const std::uint64_t rounds = csv.rowCount();
    const long growth = atEnd - afterMinute;
    if (!fakes.messages.shown().empty())
        std::printf("  unexpected message: %s\n", qPrintable(fakes.messages.shown().front().text));
    const bool ok = fakes.messages.shown().empty() && afterMinute > 0 && rounds > 60 * roundsAfterMinute - roundsAfterMinute && growth <= GrowthLimitKiB;
    std::printf("  %llu rounds (%llu in the first minute); resident %ld KiB after the first minute, %ld KiB after %d "
                "minutes: %+ld KiB (limit %ld): %s\n",
                static_cast<unsigned long long>(rounds), static_cast<unsigned long long>(roundsAfterMinute), afterMinute,
                atEnd, Minutes, growth, GrowthLimitKiB, ok ? "flat" : "MISSED");
    return ok;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QStringList publish;
    for (const QString& option : {QStringLiteral("--mqtt"), QStringLiteral("--sparkplug")}) {
        const qsizetype at = args.indexOf(option);
        if (at > 0 && at + 1 < args.size())
            publish << option << args[at + 1];
    }
    const bool memory = publish.isEmpty() ? benchMemory() : true;
    std::printf("\n");
    const bool rate = benchRate(publish);
    return memory && rate ? 0 : 1;
}
