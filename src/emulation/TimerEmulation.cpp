/*
 * Connects the timer block to a repeating timer. Each window refresh runs the block's refresh step
 * and starts or stops the timer from its answer. Each timeout runs the one-second step with the
 * online state read from the model at that moment.
 */
#include "emulation/TimerEmulation.h"

#include "emulation/TimerBlock.h"
#include "model/ParameterModel.h"

namespace vantrel {

QtSecondTimer::QtSecondTimer()
{
    timer_.setObjectName(QStringLiteral("TimerEmulator"));
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // A timeout that arrives before a handler is set does nothing.
        if (handler_)
            handler_();
    });
}

void QtSecondTimer::setTickHandler(std::function<void()> handler) { handler_ = std::move(handler); }

TimerEmulation::TimerEmulation(ParameterModel& model, std::unique_ptr<RepeatingTimer> timer)
    : model_(model), timer_(std::move(timer))
{
    // The timer is stopped before the handler is attached, so nothing counts until the first
    // refresh asks for it.
    timer_->stop();
    timer_->setTickHandler([this] { tick(); });
}

void TimerEmulation::refresh(bool online)
{
    if (!TimerBlock::onRefresh(model_, online))
        timer_->stop();
    else if (!timer_->isActive())
        timer_->start();
}

void TimerEmulation::tick()
{
    // With no online state attached, the model counts as offline and the timer value keeps
    // counting.
    const OnlineState* online = model_.seam().online;
    TimerBlock::onSecond(model_, online && online->isOnline());
}

std::unique_ptr<BlockEmulation> makeTimerEmulation(ParameterModel& model)
{
    return std::make_unique<TimerEmulation>(model, std::make_unique<QtSecondTimer>());
}

}  // namespace vantrel
