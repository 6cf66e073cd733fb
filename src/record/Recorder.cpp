#include "record/Recorder.h"

#include "link/DriveLink.h"
#include "link/Waiter.h"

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
    proven_ = 0;
    retries_ = 0;
    asked_ = false;
    gapOpen_ = false;
    finishing_ = false;
    held_.clear();
    rounds_ = 0;
    gaps_ = 0;
    reads_ = 0;
    spoilt_ = 0;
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
    proven_ = 0;
    asked_ = false;
    held_.clear();
}

void Recorder::finish(Waiter& waiter, int limitMs)
{
    if (!recording_)
        return;
    finishing_ = true;
    if (!held_.empty() && link_.isOnline()) {
        link_.proveSpareValues();
        waiter.waitUntil([this] { return held_.empty() || !recording_; }, limitMs);
    }
    stop();
}

int Recorder::nextSpareRead()
{
    if (!recording_ || finishing_)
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
    ++reads_;
    values_[next_] = value;
    if (++next_ < tags_.size())
        return;
    next_ = 0;
    proven_ = 0;
    retries_ = 0;
    held_.push_back({roundMs_, false, values_});
}

void Recorder::spareProven()
{
    if (!recording_)
        return;
    while (!held_.empty()) {
        Held h = std::move(held_.front());
        held_.pop_front();
        if (h.gap) {
            reportGap(h.timeMs);
            continue;
        }
        gapOpen_ = false;
        ++rounds_;
        sink_.round(h.timeMs, h.values);
    }
    proven_ = next_;
}

void Recorder::spareShifted()
{
    if (!recording_)
        return;
    // The values handed over since the last proof are dropped: whole rounds waiting for it are
    // lost (they cannot be read again at their time), and the round under way reads its
    // unproven tags again.
    spoilt_ += next_ - proven_;
    for (const Held& h : held_)
        spoilt_ += h.values.size();
    if (!held_.empty()) {
        const std::int64_t lostAt = held_.front().timeMs;
        held_.clear();
        reportGap(lostAt);
    }
    if (next_ > proven_ || asked_) {
        if (!retryRound()) {
            breakRound();
            return;
        }
        next_ = proven_;
    }
    asked_ = false;
}

void Recorder::spareLastShifted()
{
    if (!recording_)
        return;
    ++spoilt_;
    if (next_ == 0 && !held_.empty() && !held_.back().gap) {
        // The value completed the last round that waits for its proof: that round is under way
        // again, its last tag to be read again.
        Held h = std::move(held_.back());
        held_.pop_back();
        values_ = std::move(h.values);
        roundMs_ = h.timeMs;
        next_ = tags_.size();
        proven_ = 0;
        retries_ = 0;
    }
    if (next_ == 0 || next_ <= proven_) {
        asked_ = false;
        return;
    }
    if (!retryRound()) {
        breakRound();
        return;
    }
    --next_;
    asked_ = false;
}

bool Recorder::retryRound()
{
    return ++retries_ <= RetriesPerRound;
}

void Recorder::spareFailed(int tag)
{
    if (!recording_ || !asked_ || tag != tags_[next_])
        return;
    ++reads_;
    ++spoilt_;
    // The link brings the line back into step before it asks for the tag again.
    if (!retryRound()) {
        breakRound();
        return;
    }
    asked_ = false;
}

void Recorder::spareLineStopped()
{
    if (!recording_)
        return;
    // Nothing read since the last proof can be proven now, and the round under way is lost.
    spareShifted();
    breakRound();
}

std::int64_t Recorder::lostRoundMs() const { return asked_ || next_ > 0 ? roundMs_ : elapsedMs(); }

void Recorder::breakRound()
{
    // The gap begins with the round that was lost, or now when none was under way.
    const std::int64_t lostAt = lostRoundMs();
    asked_ = false;
    next_ = 0;
    proven_ = 0;
    retries_ = 0;
    // Rounds waiting for their proof come before it.
    if (!held_.empty()) {
        if (!held_.back().gap)
            held_.push_back({lostAt, true, {}});
        return;
    }
    reportGap(lostAt);
}

void Recorder::reportGap(std::int64_t timeMs)
{
    // A gap only after a round: before the first there is nothing it separates, and a run of
    // failures is one gap.
    if (gapOpen_ || rounds_ == 0)
        return;
    gapOpen_ = true;
    ++gaps_;
    sink_.gap(timeMs);
}

}  // namespace vantrel::record
