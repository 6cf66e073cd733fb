/*
 * Implements the timer block's two offline steps over the parameter table: the refresh applies the
 * reset and copies one of two level parameters into the output by comparing the timer value with
 * the threshold, and the one-second step counts the timer value up until it reaches its stop
 * value.
 */
#include "emulation/TimerBlock.h"

#include "model/ParameterModel.h"

namespace vantrel {
namespace {

constexpr int kTagReset = 311;
constexpr int kTagThreshold = 312;
constexpr int kTagLessOrEqual = 313;
constexpr int kTagGreaterThan = 314;
constexpr int kTagOutput = 315;
constexpr int kTagResetInvert = 365;
constexpr int kTagTimer = 428;

constexpr std::int32_t kTimerStop = 2400;
constexpr std::int32_t kTimerStep = 10;

void store(ParameterModel& model, int tag, std::int32_t value)
{
    // A tag without a writable record is skipped, and nothing reports it.
    if (ParamRecord* r = model.writableRecord(tag))
        r->Value = value;
}

}  // namespace

bool TimerBlock::onRefresh(ParameterModel& model, bool online)
{
    if (online)
        return false;
    const bool reset = model.record(kTagReset).Value != model.record(kTagResetInvert).Value;
    if (reset)
        store(model, kTagTimer, 0);
    // The comparison reads the timer value after the reset's store, so a reset timer compares as
    // 0.
    const bool above = model.record(kTagTimer).Value > model.record(kTagThreshold).Value;
    store(model, kTagOutput, model.record(above ? kTagGreaterThan : kTagLessOrEqual).Value);
    return !reset;
}

void TimerBlock::onSecond(ParameterModel& model, bool online)
{
    if (online)
        return;
    const std::int32_t timer = model.record(kTagTimer).Value;
    // From 2390 one step gives 2400 and counting stops there; a value already above 2400 stays as
    // it is.
    if (timer < kTimerStop)
        store(model, kTagTimer, timer + kTimerStep);
}

}  // namespace vantrel
