/*
 * Runs the drive model behind the master side of a pseudo-terminal, in a thread of its own that
 * moves bytes through two time-ordered queues. run() reads what the program writes into input_,
 * giving each byte the time the modelled line delivers it; once that time passes, the byte goes to
 * the model, whose reply bytes enter output_ with their own departure times and are written once
 * due. The queues, the model, the log and the listener share mutex_, which the public snapshot
 * methods also take. start() must come before the thread does anything, and stop(), also run by
 * the destructor, ends the thread before the master is closed.
 */
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <charconv>

namespace vantrel::test {

namespace {

// While the program has the line closed, the loop sleeps this long (3 ms) between checks for its
// next open.
constexpr std::int64_t HangUpPollNs = 3'000'000;
constexpr std::int64_t SpinMarginNs = 1'000'000;  // sleep to this close to a deadline, then spin

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

void sleepNs(std::int64_t ns)
{
    timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    nanosleep(&ts, nullptr);
}

}  // namespace

// paced_ is fixed here, so run() picks its timing once and keeps it.
PtyDriveSimulator::PtyDriveSimulator(std::vector<ParamRecord> image, bool paced) : model_(std::move(image)), paced_(paced) {}

PtyDriveSimulator::~PtyDriveSimulator() { stop(); }

std::int64_t PtyDriveSimulator::nowNs() const
{
    // Nanoseconds since start(); start() sets startNs_ to 0 first so that this call returns the
    // clock's own reading, which then becomes the origin.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() -
           startNs_;
}

bool PtyDriveSimulator::start(QString* error)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        if (error)
            *error = systemError("posix_openpt");
        return false;
    }
    char name[128];
    termios raw{};
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0 ||
        tcgetattr(master_, &raw) != 0) {
        if (error)
            *error = systemError("pseudo-terminal set-up");
        ::close(master_);
        master_ = -1;
        return false;
    }
    // Raw from the start: 0x03, 0x04, 0x0D, 0x11 and 0x13 must pass untouched and nothing may echo
    // (an echoed read request would look like a sound reply).
    cfmakeraw(&raw);
    tcsetattr(master_, TCSANOW, &raw);
    // Non-blocking, so the read loop in run() ends with an error once the master is drained
    // instead of waiting for more.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    devicePath_ = QString::fromLocal8Bit(name);
    startNs_ = 0;
    startNs_ = nowNs();
    stopping_ = false;
    // The thread starts last, after the master, the path and the time origin are set, because
    // run() reads all of them.
    thread_ = std::thread([this] { run(); });
    return true;
}

void PtyDriveSimulator::stop()
{
    // run() checks this once per pass, so the join waits at most one poll of about 20 ms plus one
    // pass.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

void PtyDriveSimulator::withModel(const std::function<void(DriveModel&)>& f)
{
    std::lock_guard lock(mutex_);
    f(model_);
}

ParamRecord PtyDriveSimulator::record(int tag) const
{
    std::lock_guard lock(mutex_);
    return model_.record(tag);
}

std::vector<DriveWrite> PtyDriveSimulator::writes() const
{
    std::lock_guard lock(mutex_);
    return model_.writes();
}

std::vector<std::int32_t> PtyDriveSimulator::values() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::int32_t> values;
    // Inclusive of the last tag: with lastTag() at 3, this returns four values, for tags 0 to 3.
    for (int tag = 0; tag <= model_.lastTag(); ++tag)
        values.push_back(model_.record(tag).Value);
    return values;
}

int PtyDriveSimulator::readsOf(int tag) const
{
    std::lock_guard lock(mutex_);
    const auto& reads = model_.reads();
    return static_cast<int>(std::count_if(reads.begin(), reads.end(), [tag](const DriveRead& r) { return r.tag == tag; }));
}

std::size_t PtyDriveSimulator::readsAnswered() const
{
    std::lock_guard lock(mutex_);
    return model_.reads().size();
}

// Polls every millisecond; the last check after the deadline still counts a read answered just as
// time ran out.
bool PtyDriveSimulator::waitForReads(std::size_t count, int timeoutMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (readsAnswered() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return readsAnswered() >= count;
}

std::vector<SimLogEntry> PtyDriveSimulator::log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void PtyDriveSimulator::setLogListener(std::function<void(const SimLogEntry&)> listener)
{
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void PtyDriveSimulator::record(SimLogEntry::Kind kind, std::int64_t atNs, std::int64_t receivedNs, std::uint8_t byte)
{
    // Callers hold mutex_, so the listener also runs under it; times are turned from nanoseconds
    // to microseconds here.
    log_.push_back({kind, atNs / 1000, receivedNs / 1000, byte});
    if (listener_)
        listener_(log_.back());
}

void PtyDriveSimulator::run()
{
    // Until the first open the master shows no hang-up, so that open cannot be seen; every
    // later close and open can.
    bool hungUp = false;
    std::int64_t lastDueNs = 0;
    std::int64_t lastDepartureNs = -CharacterTimeNs;
    // Unpaced, a byte counts as received at the moment it was read.
    const std::int64_t charNs = paced_ ? CharacterTimeNs : 0;
    // Reply spacing is one character time when paced, otherwise the gap from setByteGapUs (0 by
    // default, so replies leave at once).
    const std::int64_t spacingNs = paced_ ? CharacterTimeNs : byteGapNs_;

    while (!stopping_) {
        std::int64_t now = nowNs();
        // With nothing queued, the loop still wakes every 20 ms, so stop() is noticed.
        std::int64_t next = now + (hungUp ? HangUpPollNs : 20'000'000);
        if (!input_.empty())
            next = std::min(next, input_.front().dueNs);
        if (!output_.empty())
            next = std::min(next, output_.front().dueNs);
        const std::int64_t wait = next - now - SpinMarginNs;

        pollfd pfd{master_, POLLIN, 0};
        // The timeout is cut down to whole milliseconds and stops SpinMarginNs short of the next
        // deadline: with a byte due in 5.4 ms, poll waits 4 ms and the loop spins the rest. Hung
        // up, poll would return at once anyway, so it is not asked to wait.
        const int ready = poll(&pfd, 1, wait > 0 && !hungUp ? static_cast<int>(wait / 1'000'000) : 0);
        now = nowNs();
        if (ready > 0) {
            // Bytes written just before a close are still read first.
            if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) {
                std::uint8_t buffer[256];
                for (;;) {
                    const ssize_t n = ::read(master_, buffer, sizeof buffer);
                    if (n <= 0)
                        break;
                    std::lock_guard lock(mutex_);
                    for (ssize_t i = 0; i < n; ++i) {
                        // Each byte is due one character after it arrived or after the previous
                        // byte was due, whichever is later: three bytes read together at time 0
                        // are due at 260417, 520834 and 781251 ns.
                        const std::int64_t due = std::max(now, lastDueNs) + charNs;
                        lastDueNs = due;
                        input_.push_back({buffer[i], now, due});
                    }
                }
            }
            if ((pfd.revents & POLLHUP) && !hungUp) {
                hungUp = true;
                std::lock_guard lock(mutex_);
                record(SimLogEntry::Closed, now, now, 0);
            }
        }
        // No hang-up reported means the program has opened the slave again.
        if (ready >= 0 && !(pfd.revents & POLLHUP) && hungUp) {
            hungUp = false;
            std::lock_guard lock(mutex_);
            record(SimLogEntry::Opened, now, now, 0);
        }

        {
            std::lock_guard lock(mutex_);
            while (!input_.empty() && input_.front().dueNs <= now) {
                const Pending in = input_.front();
                input_.erase(input_.begin());
                record(SimLogEntry::FromProgram, in.arrivedNs, in.dueNs, in.byte);
                // The model sees the byte at its delivery time, in milliseconds.
                const std::vector<TimedByte> reply = model_.receiveTimed(in.byte, in.dueNs / 1'000'000);
                for (const TimedByte& b : reply) {
                    // A reply byte leaves no earlier than the request byte's delivery time and one
                    // spacing after the previous departure, plus any lateness from the model;
                    // since lastDepartureNs takes the late time, the bytes after a late one follow
                    // it. Starting lastDepartureNs at minus one character time puts no limit on
                    // the first reply.
                    const std::int64_t due = std::max(in.dueNs, lastDepartureNs + spacingNs) + b.lateUs * 1000;
                    lastDepartureNs = due;
                    output_.push_back({b.byte, in.dueNs, due});
                }
            }
            while (!output_.empty() && output_.front().dueNs <= now) {
                const Pending out = output_.front();
                output_.erase(output_.begin());
                // A reply due while the line is closed, or one that cannot be written, is logged
                // as dropped rather than kept.
                if (hungUp || ::write(master_, &out.byte, 1) != 1)
                    record(SimLogEntry::Dropped, now, now, out.byte);
                else
                    record(SimLogEntry::ToProgram, now, out.dueNs, out.byte);
            }
        }

        // Hung up, poll() returns at once: look again every few milliseconds. Otherwise poll()
        // slept to just before the next deadline and the loop spins the rest.
        if (hungUp)
            sleepNs(HangUpPollNs);
    }
}

QString formatSimLog(const std::vector<SimLogEntry>& log)
{
    auto hexByte = [](std::uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); };
    QString text;
    for (const SimLogEntry& e : log) {
        char seconds[24];
        // Whole seconds and then six microsecond digits: atUs 1234567 prints as 1.234567. Only
        // atUs is shown; receivedUs does not appear.
        const auto r = std::to_chars(seconds, seconds + sizeof seconds, e.atUs / 1'000'000);
        text += QString::fromLatin1(seconds, r.ptr - seconds) + QLatin1Char('.') +
                QStringLiteral("%1 ").arg(e.atUs % 1'000'000, 6, 10, QLatin1Char('0'));
        switch (e.kind) {
        case SimLogEntry::FromProgram:
            text += QStringLiteral("PC> ") + hexByte(e.byte);
            break;
        case SimLogEntry::ToProgram:
            text += QStringLiteral("<DR ") + hexByte(e.byte);
            break;
        case SimLogEntry::Dropped:
            text += QStringLiteral("<DR ") + hexByte(e.byte) + QStringLiteral(" dropped: the program has the line closed");
            break;
        case SimLogEntry::Opened:
            text += QStringLiteral("opened");
            break;
        case SimLogEntry::Closed:
            text += QStringLiteral("closed");
            break;
        }
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace vantrel::test
