// Ctrl+C (SIGINT), and the end the system asks for (SIGTERM: kill, a timeout, systemctl stop;
// SIGHUP: the terminal or SSH session closed), for a command that must stop cleanly: a write
// ends after the value in flight, a recording ends its file. All three mean the same to a
// command. While a watch lives, a signal only writes a byte into a pipe; the event loop sees it
// through a socket notifier and the command asks interrupted() wherever it can stop. A second
// signal ends the program at once, as the shell's default does.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>

namespace vantrel::cli {

class InterruptWatch : public QObject {
public:
    // onInterrupt runs on the event loop once, at the first signal; it may be empty.
    explicit InterruptWatch(std::function<void()> onInterrupt = {});
    ~InterruptWatch() override;
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Stays false when the pipe or the handlers could not be set up: a signal then ends the
    // program, as without the watch.
    bool interrupted() const { return interrupted_; }

private:
    void onReadable();
    // The signals' handlers as they were before the watch.
    void restore();

    std::function<void()> onInterrupt_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[3] {};  // of SIGINT, SIGTERM and SIGHUP
    bool interrupted_ = false;
};

}  // namespace vantrel::cli
