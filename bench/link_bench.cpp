// The link's two speed figures over a read of every tag of the shipped preset table (the PC and
// the drive both hold it):
// - the engine's turnaround on the in-process fake drive: from a complete reply handed over to
//   the engine to the next request or control byte it writes, in real time;
// - a streamed read against the pseudo-terminal simulator paced at 38400 baud, with the real
//   serial port and Qt timers: the pass's elapsed time over the time its bytes need on the wire,
//   both taken from the simulator's log;
// - a read-all on the same path with one byte too many in every 50th reply (the surplus leaving
//   one character after the reply): how long until every tag holds the drive's value.
// A plain program rather than a timing framework: each figure is a distribution over one pass,
// not the mean of a repeated call. It exits with 1 when a figure misses its target or cannot be
// measured.
#include "link/DriveLink.h"
#include "link/EventLoopWaiter.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"
#include "support/link/FakeDrive.h"
#include "support/link/FakeSerialPort.h"
#include "support/link/ManualClock.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int FakePasses = 10;
constexpr int PtyPasses = 3;
constexpr std::int64_t TurnaroundTargetNs = 1'000'000;  // under 1 ms
constexpr double RatioTarget = 1.05;                      // at most
constexpr int FaultEvery = 50;
constexpr int FaultedReadAllLimitMs = 120'000;
constexpr std::int64_t BitsPerCharacter = 10;
constexpr std::int64_t Baud = 38400;

using SteadyClock = std::chrono::steady_clock;

std::string fixed(double value, int decimals)
{
    char buffer[48];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, r.ptr);
}

std::string micros(std::int64_t ns) { return fixed(static_cast<double>(ns) / 1000.0, 1) + " us"; }

std::string millis(double us) { return fixed(us / 1000.0, 1) + " ms"; }

std::int64_t median(std::vector<std::int64_t> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Answers every box with OK and counts them: a sound pass shows none.
class QuietSeam : public MessagePrompt, public TitleSink, public OnlineState, public ValueEditor {
public:
    MessageResult message(const QString& title, const QString& text, MessageIcon, MessageButtons) override
    {
        shown.push_back(title + QStringLiteral(": ") + text);
        return MessageResult::Ok;
    }
    void setTitle(const QString&) override {}
    bool isOnline() const override { return online; }
    void editValue(ParameterModel&) override {}

    UiSeam seam() { return UiSeam{this, this, this, this}; }

    std::vector<QString> shown;
    bool online = false;
};

// The PC's side: the shipped presets, every tag polled.
void pollEveryTag(ParameterModel& model)
{
    InMemoryPresets presets(shippedPresets());
    model.InitGlobals(presets);
    for (int tag = 0; tag <= model.state().ParamsUB; ++tag)
        model.raiseReadFlag(tag);
}

bool reportMessages(const QuietSeam& quiet)
{
    for (const QString& text : quiet.shown)
        std::printf("  unexpected message: %s\n", text.toLocal8Bit().constData());
    return quiet.shown.empty();
}

// ---- Engine turnaround on the fake drive --------------------------------------------------------

// The fake port, timing each write against the moment the last reply was handed to the engine.
// Delivery and the engine's answer happen in one call, so only a write from inside the handler
// counts.
class TimedPort : public FakeSerialPort {
public:
    using FakeSerialPort::FakeSerialPort;

    void setReplyReadyHandler(ReplyReadyHandler handler) override
    {
        if (!handler) {
            FakeSerialPort::setReplyReadyHandler({});
            return;
        }
        FakeSerialPort::setReplyReadyHandler([this, handler](const QByteArray& bytes) {
            handedOver_ = SteadyClock::now();
            handler(bytes);
            handedOver_.reset();
        });
    }

    void write(const QByteArray& bytes) override
    {
        if (handedOver_) {
            turnaroundsNs.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - *handedOver_).count());
            handedOver_.reset();
        }
        FakeSerialPort::write(bytes);
    }

    std::vector<std::int64_t> turnaroundsNs;

private:
    std::optional<SteadyClock::time_point> handedOver_;
};

bool benchTurnaround()
{
    QuietSeam quiet;
    UiSeam seam = quiet.seam();
    ModelState state;
    ParameterModel model(state, seam);
    pollEveryTag(model);

    ManualClock clock;
    ManualTimer scanTimer(clock), replyTimer(clock), pauseTimer(clock);
    TimedPort port(clock);
    FakeDrive drive(clock, port, shippedPresets());
    std::vector<std::vector<std::int64_t>> passes;
    DriveLinkEvents events;
    events.goOffline = [&] {
        port.close();
        quiet.online = false;
    };
    // The pass's closing 0x04 is written before the pass ends, so its turnaround is in.
    events.passEnded = [&](std::uint32_t) { passes.push_back(std::exchange(port.turnaroundsNs, {})); };
    DriveLink link(model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer}, events);
    port.open(QStringLiteral("/dev/ttyFAKE"));
    quiet.online = true;
    link.start();
    clock.advanceUntil([&] { return passes.size() >= FakePasses || !port.isOpen(); }, 60'000);
    link.stop();

    const std::size_t tags = static_cast<std::size_t>(state.ParamsUB) + 1;
    std::printf("Engine turnaround on the in-process fake drive, %zu tags polled\n"
                "(from a reply handed over to the engine to the next byte it writes):\n",
                tags);
    bool ok = reportMessages(quiet);
    if (passes.size() < FakePasses) {
        std::printf("  only %zu of %d passes ended\n", passes.size(), FakePasses);
        return false;
    }
    std::int64_t worst = 0;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const auto& pass = passes[i];
        const std::int64_t max = *std::max_element(pass.begin(), pass.end());
        worst = std::max(worst, max);
        std::printf("  pass %2zu: %zu turnarounds, median %s, max %s\n", i + 1, pass.size(), micros(median(pass)).c_str(),
                    micros(max).c_str());
        if (pass.size() != tags) {
            std::printf("  pass %zu: expected %zu turnarounds, one per tag\n", i + 1, tags);
            ok = false;
        }
    }
    const bool met = worst < TurnaroundTargetNs;
    std::printf("  worst maximum %s (target under 1 ms): %s\n", micros(worst).c_str(), met ? "met" : "MISSED");
    return ok && met;
}

// ---- Read-all against the paced simulator ---------------------------------------------------------

bool waitFor(const std::function<bool()>& condition, int limitMs)
{
    return EventLoopWaiter().waitUntil(condition, limitMs);
}

struct PtyPass {
    std::int64_t firstArrivalUs = 0;
    std::int64_t endUs = 0;  // the closing 0x04 received on the modelled line
    std::int64_t bytes = 0;  // both ways
    std::vector<std::int64_t> answersUs;  // a reply's last byte leaving to the PC's next byte arriving
};

// Splits the simulator's log into read-all passes. Each pass is exactly the read request of the
// first tag, a 0x06 per further tag and the closing 0x04, and the drive's reply to every tag;
// anything else (a timeout, a resent request) makes the log unusable for the figure.
std::optional<std::vector<PtyPass>> splitPasses(const std::vector<SimLogEntry>& log, int lastTag, QString* problem)
{
    const QByteArray expected = BuildPacket(CommandRead, 0, 0, false) + QByteArray(lastTag, static_cast<char>(LinkAck)) +
                                QByteArray(1, static_cast<char>(LinkEot));
    const std::int64_t repliesBytes = static_cast<std::int64_t>(lastTag + 1) * ReadReplyLength;

    std::vector<PtyPass> passes;
    PtyPass current;
    QByteArray sent;
    std::int64_t received = 0;
    std::optional<std::int64_t> lastReplyByteUs;
    for (const SimLogEntry& e : log) {
        if (e.kind == SimLogEntry::ToProgram) {
            ++received;
            lastReplyByteUs = e.atUs;
            continue;
        }
        if (e.kind != SimLogEntry::FromProgram) {
            // The program's close after the last pass is no part of it.
            if (e.kind != SimLogEntry::Dropped && sent.isEmpty() && received == 0)
                continue;
            *problem = QStringLiteral("the line was closed, reopened or dropped a reply during pass %1").arg(passes.size() + 1);
            return std::nullopt;
        }
        if (sent.isEmpty())
            current.firstArrivalUs = e.atUs;
        else if (lastReplyByteUs)
            current.answersUs.push_back(e.atUs - *lastReplyByteUs);
        lastReplyByteUs.reset();
        sent.append(static_cast<char>(e.byte));
        if (sent.size() < expected.size())
            continue;
        if (sent != expected || received != repliesBytes) {
            *problem = QStringLiteral("pass %1 is not one clean streamed read (%2 bytes sent, %3 received)")
                           .arg(passes.size() + 1)
                           .arg(sent.size())
                           .arg(received);
            return std::nullopt;
        }
        current.endUs = e.receivedUs;
        current.bytes = sent.size() + received;
        passes.push_back(std::move(current));
        current = {};
        sent.clear();
        received = 0;
    }
    return passes;
}

bool benchPtyReadAll()
{
    std::printf("Read-all against the pty simulator paced at 38400 baud, real serial port and timers:\n");
    QuietSeam quiet;
    UiSeam seam = quiet.seam();
    ModelState state;
    ParameterModel model(state, seam);
    pollEveryTag(model);

    PtyDriveSimulator sim(shippedPresets(), true);
    QString error;
    if (!sim.start(&error)) {
        std::printf("  no simulator: %s\n", error.toLocal8Bit().constData());
        return false;
    }
    SerialPortAdapter port;
    QtOneShotTimer scanTimer, replyTimer, pauseTimer;
    bool wentOffline = false;
    DriveLinkEvents events;
    events.goOffline = [&] {
        wentOffline = true;
        port.close();
        quiet.online = false;
    };
    DriveLink link(model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer}, events);
    const SerialOpenResult opened = port.open(sim.devicePath());
    if (!opened.ok) {
        std::printf("  %s: %s\n", sim.devicePath().toLocal8Bit().constData(), opened.errorText.toLocal8Bit().constData());
        return false;
    }
    quiet.online = true;
    link.start();

    const int lastTag = state.ParamsUB;
    const qsizetype bytesSentPerPass = ReadRequestLength + lastTag + 1;
    auto closingBytesLogged = [&] {
        qsizetype sent = 0;
        for (const SimLogEntry& e : sim.log())
            sent += e.kind == SimLogEntry::FromProgram;
        return sent >= bytesSentPerPass * PtyPasses;
    };
    const bool ended = waitFor([&] { return link.passCount() >= PtyPasses || wentOffline; }, 30'000);
    link.stop();
    // The closing 0x04 is logged once the modelled line has carried it.
    const bool logged = ended && !wentOffline && waitFor(closingBytesLogged, 1000);
    port.close();
    sim.stop();

    bool ok = reportMessages(quiet);
    if (!ended || wentOffline || !logged) {
        std::printf("  the passes did not end cleanly (%u ended%s)\n", link.passCount(), wentOffline ? ", went offline" : "");
        return false;
    }
    QString problem;
    const auto passes = splitPasses(sim.log(), lastTag, &problem);
    if (!passes || passes->size() < PtyPasses) {
        std::printf("  %s\n", passes ? "fewer passes in the log than ended" : problem.toLocal8Bit().constData());
        return false;
    }

    // The simulator sends a reply's first byte the moment the request's last byte is received and
    // writes each byte at the start of its character time, so the program holds every reply one
    // character earlier than a real line would hand it over. The second ratio adds that character
    // back per reply: it is the one that shows what the program's answers cost.
    const double characterUs = static_cast<double>(BitsPerCharacter) * 1e6 / static_cast<double>(Baud);
    const double repliesPerPass = lastTag + 1;
    double worst = 0;
    double worstLineLike = 0;
    for (std::size_t i = 0; i < passes->size(); ++i) {
        const PtyPass& pass = (*passes)[i];
        const double minimumUs = static_cast<double>(pass.bytes) * characterUs;
        const double elapsedUs = static_cast<double>(pass.endUs - pass.firstArrivalUs);
        const double ratio = elapsedUs / minimumUs;
        const double lineLike = (elapsedUs + repliesPerPass * characterUs) / minimumUs;
        worst = std::max(worst, ratio);
        worstLineLike = std::max(worstLineLike, lineLike);
        std::int64_t answersTotalUs = 0;
        for (std::int64_t a : pass.answersUs)
            answersTotalUs += a;
        std::printf("  pass %zu: %lld bytes, wire minimum %s, elapsed %s, ratio %s (%s with replies at the end of"
                    " their characters);\n          program's answer after a reply's last byte left: median %s, max %s,"
                    " %s in all\n",
                    i + 1, static_cast<long long>(pass.bytes), millis(minimumUs).c_str(), millis(elapsedUs).c_str(),
                    fixed(ratio, 3).c_str(), fixed(lineLike, 3).c_str(), micros(median(pass.answersUs) * 1000).c_str(),
                    micros(*std::max_element(pass.answersUs.begin(), pass.answersUs.end()) * 1000).c_str(),
                    millis(static_cast<double>(answersTotalUs)).c_str());
    }
    const bool met = worst <= RatioTarget;
    std::printf("  worst ratio %s (target at most 1.05): %s\n", fixed(worst, 3).c_str(), met ? "met" : "MISSED");
    std::printf("  worst ratio with replies at the end of their characters %s: %s\n", fixed(worstLineLike, 3).c_str(),
                worstLineLike <= RatioTarget ? "within 1.05" : "over 1.05");
    return ok && met;
}

bool benchFaultedReadAll()
{
    std::printf("Read-all against the paced pty simulator, one byte too many in every %dth reply:\n", FaultEvery);
    QuietSeam quiet;
    UiSeam seam = quiet.seam();
    ModelState state;
    ParameterModel model(state, seam);
    InMemoryPresets presets(shippedPresets());
    model.InitGlobals(presets);

    // The drive's values differ from the PC's everywhere, so an unread or misplaced one shows.
    std::vector<ParamRecord> image = shippedPresets();
    for (std::size_t tag = 0; tag < image.size(); ++tag)
        image[tag].Value = static_cast<std::int32_t>(tag % 7 == 0 ? 259 : tag % 7 == 1 ? 512 : 3000 + tag);
    PtyDriveSimulator sim(image, true);
    sim.withModel([](DriveModel& m) {
        m.faults().spoil = ReplySpoil::ExtraByte;
        m.faults().spoilEvery = FaultEvery;
    });
    QString error;
    if (!sim.start(&error)) {
        std::printf("  no simulator: %s\n", error.toLocal8Bit().constData());
        return false;
    }
    SerialPortAdapter port;
    QtOneShotTimer scanTimer, replyTimer, pauseTimer;
    bool wentOffline = false;
    DriveLinkEvents events;
    events.goOffline = [&] {
        wentOffline = true;
        port.close();
        quiet.online = false;
    };
    DriveLink link(model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer}, events);
    if (!port.open(sim.devicePath()).ok) {
        std::printf("  %s cannot be opened\n", sim.devicePath().toLocal8Bit().constData());
        return false;
    }
    quiet.online = true;
    for (int tag = 0; tag <= state.ParamsUB; ++tag)
        model.raiseReadFlag(tag);
    link.beginReadAll(state.ParamsUB);
    const auto started = SteadyClock::now();
    link.start();
    const bool done = waitFor([&] { return link.readAllRemaining() == 0 || wentOffline; }, FaultedReadAllLimitMs);
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
    link.endReadAll();
    link.stop();
    int replies = 0;
    sim.withModel([&](DriveModel& m) { replies = m.repliesSent(); });
    port.close();
    sim.stop();

    int wrong = 0;
    for (int tag = 0; tag <= state.ParamsUB; ++tag)
        wrong += state.Params[static_cast<std::size_t>(tag)].Value != image[static_cast<std::size_t>(tag)].Value;
    bool ok = reportMessages(quiet);
    std::printf("  %s after %s s (from going online, the first pass starting 300 ms later), %d replies sent for"
                " %d tags, %d values not the drive's%s\n",
                done && !wentOffline ? "completed" : "NOT completed", fixed(seconds, 2).c_str(), replies,
                state.ParamsUB + 1, wrong, wentOffline ? ", went offline" : "");
    return ok && done && !wentOffline && wrong == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        std::printf("link_bench on %u cores\n", std::thread::hardware_concurrency());
        const bool turnaround = benchTurnaround();
        const bool readAll = benchPtyReadAll();
        const bool faulted = benchFaultedReadAll();
        return turnaround && readAll && faulted ? 0 : 1;
    } catch (const std::exception& e) {
        // The shipped preset table did not load.
        std::fprintf(stderr, "link_bench: %s\n", e.what());
        return 1;
    }
}
