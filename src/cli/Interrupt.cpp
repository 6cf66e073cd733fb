#include "cli/Interrupt.h"

#include <fcntl.h>
#include <unistd.h>

namespace vantrel::cli {
namespace {

// The write end of the live watch's pipe; -1 while none lives. Only one watch at a time.
volatile std::sig_atomic_t writeEnd = -1;

void onSigint(int)
{
    const int fd = writeEnd;
    if (fd < 0)
        return;
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already holds a byte to see.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    // The next Ctrl+C ends the program, as without the watch.
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) : onInterrupt_(std::move(onInterrupt))
{
    if (writeEnd >= 0 || ::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    writeEnd = pipe_[1];
    if (::sigaction(SIGINT, &action, &previous_) != 0) {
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
    ::sigaction(SIGINT, &previous_, nullptr);
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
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
