// The progress window of link tests: it ticks the transfer's monitor every 200 ms of virtual
// time, as the dialog's timer does, and can press Cancel at a chosen point. It records what it
// showed. A window that would stay open past a generous cap counts as a runaway and closes.
#pragma once

#include "link/ProgressWindow.h"
#include "link/TransferMonitor.h"
#include "support/link/ManualClock.h"

#include <QString>

#include <functional>
#include <vector>

namespace vantrel::test {

class ScriptedProgressWindow : public ProgressWindow {
public:
    static constexpr std::int64_t CapMs = 10 * 60 * 1000;

    explicit ScriptedProgressWindow(ManualClock& clock) : clock_(clock) {}

    void showTransfer(TransferMonitor& monitor) override;

    // Asked at every tick before the monitor's own tick: true presses Cancel.
    std::function<bool(const TransferMonitor&)> cancelWhen;
    // Runs when the window opens, before the first tick.
    std::function<void(TransferMonitor&)> onOpen;

    struct Shown {
        TransferMode mode;
        QString caption;
        int minimum;
        int maximum;
        std::vector<int> positions;  // the bar at each tick
        bool cancelled = false;
        bool completed = false;
        std::int64_t openedAt = 0;
        std::int64_t closedAt = 0;
    };
    std::vector<Shown> shown;
    int runaways = 0;

private:
    ManualClock& clock_;
};

}  // namespace vantrel::test
