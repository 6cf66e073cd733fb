#include "cli/Interrupt.h"

#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace vantrel::cli {
namespace {

// The signals that end a command cleanly, in the order of InterruptWatch::previous_.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The write end of the live watch's pipe; -1 while none lives. Only one watch at a time.
volatile std::sig_atomic_t writeEnd = -1;
// Which of kSignals the live watch handles: one the program was started with ignored (nohup,
// a background job) stays ignored.
volatile std::sig_atomic_t handled[std::size(kSignals)] = {};

void onSignal(int)
{
    const int fd = writeEnd;
    if (fd < 0)
        return;
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already holds a byte to see.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    // The next signal ends the program, as without the watch.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (handled[i])
            std::signal(kSignals[i], SIG_DFL);
    }
}

}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) : onInterrupt_(std::move(onInterrupt))
{
    if (writeEnd >= 0 || ::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    writeEnd = pipe_[1];
    bool ok = true;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        handled[i] = 0;
        ok = ok && ::sigaction(kSignals[i], nullptr, &previous_[i]) == 0;
        if (ok && previous_[i].sa_handler != SIG_IGN) {
            ok = ::sigaction(kSignals[i], &action, nullptr) == 0;
            handled[i] = ok;
        }
    }
    if (!ok) {
        restore();
        writeEnd = -1;
        ::close(pipe_[0]);
        ::close(pipe_[1]);
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { onReadable(); });
}

InterruptWatch::~InterruptWatch()
{
    if (!notifier_)
        return;
    notifier_.reset();
    restore();
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void InterruptWatch::restore()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (handled[i])
            ::sigaction(kSignals[i], &previous_[i], nullptr);
        handled[i] = 0;
    }
}

void InterruptWatch::onReadable()
{
    char bytes[16];
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    if (interrupted_)
        return;
    interrupted_ = true;
    if (onInterrupt_)
        onInterrupt_();
}

}  // namespace vantrel::cli
