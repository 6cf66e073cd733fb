// The modal progress window of a read-all or a write-all, as the online switching sees it. The
// program shows a dialog that ticks the monitor every 200 ms; tests tick it on the manual clock.
#pragma once

namespace vantrel {

class TransferMonitor;

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Shows the window over the transfer the monitor follows; returns when it has closed.
    virtual void showTransfer(TransferMonitor& monitor) = 0;
};

}  // namespace vantrel
