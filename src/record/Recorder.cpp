#include "record/Recorder.h"

#include "link/DriveLink.h"

#include <QtGlobal>

namespace vantrel::record {

Recorder::Recorder(DriveLink& link, std::vector<int> tags, MonotonicClock clock, RoundSink& sink)
    : link_(link), tags_(std::move(tags)), clock_(std::move(clock)), sink_(sink)
{
    Q_ASSERT(!tags_.empty());
    values_.resize(tags_.size());
}

Recorder::~Recorder() { stop(); }

void Recorder::start()
{
    if (recording_ || tags_.empty())
        return;
    recording_ = true;
    startMs_ = clock_();
    next_ = 0;
    asked_ = false;
    gapOpen_ = false;
    rounds_ = 0;
    gaps_ = 0;
    link_.setSpareReader(this);
}

void Recorder::stop()
{
    if (!recording_)
        return;
    recording_ = false;
    if (link_.spareReader() == this)
        link_.setSpareReader(nullptr);
    next_ = 0;
    asked_ = false;
}

int Recorder::nextSpareRead()
{
    if (!recording_)
        return -1;
    if (next_ == 0)
        roundMs_ = elapsedMs();
    asked_ = true;
    return tags_[next_];
}

void Recorder::spareValue(int tag, std::int32_t value)
{
    if (!recording_ || !asked_ || tag != tags_[next_])
        return;
    asked_ = false;
    values_[next_] = value;
    if (++next_ < tags_.size())
        return;
    next_ = 0;
    gapOpen_ = false;
    ++rounds_;
    sink_.round(roundMs_, values_);
}

void Recorder::spareFailed(int tag)
{
    if (!recording_ || !asked_ || tag != tags_[next_])
        return;
    breakRound();
}

void Recorder::spareLineStopped()
{
    if (recording_)
        breakRound();
}

void Recorder::breakRound()
{
    // The gap begins with the round that was lost, or now when none was under way.
    const std::int64_t lostAt = asked_ || next_ > 0 ? roundMs_ : elapsedMs();
    asked_ = false;
    next_ = 0;
    // A gap only after a round: before the first there is nothing it separates, and a run of
    // failures is one gap.
    if (gapOpen_ || rounds_ == 0)
        return;
    gapOpen_ = true;
    ++gaps_;
    sink_.gap(lostAt);
}

}  // namespace vantrel::record
