// The logic of the progress window that follows a read-all or a write-all: its caption and
// range, the bar's position (the scan position), the 200 ms tick that sees the transfer end or
// the port close, Cancel, and the release of the poll counts when the window closes.
//
// A read-all is over when every tag it raised has been read with a good check since it began
// (the engine lowers each count as the value is stored, so later passes read only what is still
// missing); the bar shows how many have been read. The counts still raised are lowered once, when
// the window closes, however it closes.
//
// A write-all never moves the scan position: moving it under a sequence in flight would store the
// following replies in the wrong records. It notes the engine's pass count when it opens and
// waits for the first pass that started after that to end.
#pragma once

#include <QString>

#include <cstdint>

namespace vantrel {

class OnlineController;

// The two modes of the progress window, the values the main window hands it as FormArgument.
enum class TransferMode : std::uint8_t { ReadAll = 1, WriteAll = 2 };

class TransferMonitor {
public:
    static constexpr int TickMs = 200;

    // Opens the window's logic; the caller has raised the poll counts or queued the writes.
    TransferMonitor(OnlineController& online, TransferMode mode);
    ~TransferMonitor();
    TransferMonitor(const TransferMonitor&) = delete;
    TransferMonitor& operator=(const TransferMonitor&) = delete;

    TransferMode mode() const { return mode_; }
    QString caption() const;
    int minimum() const { return 0; }
    int maximum() const { return lastTag_ + 1; }
    int position() const;

    // True once the window is to close: every tag has been read (the link rules have then run for
    // every tag in ascending order) or the write pass has ended, or the port has closed.
    bool tick();
    // Ends the transfer early; a write-all drops what is still queued, except the drive clock.
    void cancel();
    // Every way of closing ends here: a read-all lowers the poll counts it raised. Safe to repeat.
    void close();

    bool completed() const { return completed_; }
    bool isClosed() const { return closed_; }

private:
    OnlineController& online_;
    TransferMode mode_;
    int lastTag_;                  // ParamsUB when the window opened: the range raised
    std::uint32_t targetPass_;     // the pass count at which a write-all is over
    bool completed_ = false;
    bool closed_ = false;
};

}  // namespace vantrel
