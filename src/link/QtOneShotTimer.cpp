#include "link/QtOneShotTimer.h"

namespace vantrel {

QtOneShotTimer::QtOneShotTimer()
{
    timer_.setSingleShot(true);
    // Link timings are a few hundred milliseconds; a coarse timer would stretch every pass.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (handler_)
            handler_();
    });
}

void QtOneShotTimer::start(int ms) { timer_.start(ms); }
void QtOneShotTimer::stop() { timer_.stop(); }
bool QtOneShotTimer::isActive() const { return timer_.isActive(); }
void QtOneShotTimer::setTickHandler(std::function<void()> handler) { handler_ = std::move(handler); }

}  // namespace vantrel
