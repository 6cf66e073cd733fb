// The progress window without widgets, for tests on the real serial or network path: the monitor
// ticked by a Qt timer until the transfer ends or a minute has passed; onTick runs at each tick.
#pragma once

#include "link/ProgressWindow.h"
#include "link/TransferMonitor.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <vector>

namespace vantrel::test {

class TimerProgressWindow : public ProgressWindow {
public:
    explicit TimerProgressWindow(int tickMs = TransferMonitor::TickMs) : tickMs_(tickMs) {}

    void showTransfer(TransferMonitor& monitor) override
    {
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(tickMs_);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (onTick)
                onTick();
            if (monitor.tick())
                loop.quit();
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        tick.start();
        deadline.start(60'000);
        loop.exec();
        completed.push_back(monitor.completed());
        monitor.close();
    }

    std::function<void()> onTick;
    std::vector<bool> completed;
    bool timedOut = false;

private:
    int tickMs_;
};

}  // namespace vantrel::test
