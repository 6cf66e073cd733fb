/*
 * Stands in for the modal progress dialog. Each step advances one tick of virtual time, records
 * the bar, and asks cancelWhen before the monitor's own tick. At 200 ms a tick, the cap allows
 * about 3000 ticks.
 */
#include "support/link/ScriptedProgressWindow.h"

namespace vantrel::test {

void ScriptedProgressWindow::showTransfer(TransferMonitor& monitor)
{
    Shown s{monitor.mode(), monitor.caption(), monitor.minimum(), monitor.maximum(), {}, false, false,
            clock_.now(), 0};
    if (onOpen)
        onOpen(monitor);
    for (;;) {
        clock_.advance(TransferMonitor::TickMs);
        s.positions.push_back(monitor.position());
        if (cancelWhen && cancelWhen(monitor)) {
            monitor.cancel();
            s.cancelled = true;
            break;
        }
        if (monitor.tick())
            break;
        if (clock_.now() - s.openedAt > CapMs) {
            ++runaways;
            break;
        }
    }
    s.completed = monitor.completed();
    monitor.close();
    s.closedAt = clock_.now();
    shown.push_back(std::move(s));
}

}  // namespace vantrel::test
