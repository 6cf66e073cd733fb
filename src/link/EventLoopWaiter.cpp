/*
 * Checks the condition, then runs a nested event loop until the 10 ms poll timer quits it, and
 * repeats: true once it holds, false once the limit passes, unlimited when empty.
 */
#include "link/EventLoopWaiter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace vantrel {

bool EventLoopWaiter::waitUntil(const std::function<bool()>& condition, std::optional<int> limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    for (;;) {
        if (condition())
            return true;
        if (limitMs && elapsed.elapsed() >= *limitMs)
            return false;
        loop.exec();
    }
}

}  // namespace vantrel
