// Ctrl+C (SIGINT) for a command that must stop cleanly: a write ends after the value in flight,
// a recording ends its file. While a watch lives, the signal only writes a byte into a pipe; the
// event loop sees it through a socket notifier and the command asks interrupted() wherever it
// can stop. A second Ctrl+C ends the program at once, as the shell's default does.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>

namespace vantrel::cli {

class InterruptWatch : public QObject {
public:
    // onInterrupt runs on the event loop once, at the first Ctrl+C; it may be empty.
    explicit InterruptWatch(std::function<void()> onInterrupt = {});
    ~InterruptWatch() override;
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Stays false when the pipe or the handler could not be set up: Ctrl+C then ends the
    // program, as without the watch.
    bool interrupted() const { return interrupted_; }

private:
    void onReadable();

    std::function<void()> onInterrupt_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_ {};
    bool interrupted_ = false;
};

}  // namespace vantrel::cli
