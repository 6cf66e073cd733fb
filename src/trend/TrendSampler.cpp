/*
 * Connects the trend to its two sources. RecordedRounds runs a recorder for the trend's tags and
 * passes its rounds and gaps on, with times moved onto the sampler's clock. TrendSampler installs
 * the callbacks that turn those rounds into drive samples, samples the emulation at each offline
 * tick, and adds a gap whenever the link or the window's state changes.
 */
#include "trend/TrendSampler.h"

#include "record/Recorder.h"
#include "trend/Trend.h"

#include <cmath>

namespace vantrel::trend {

RecordedRounds::RecordedRounds(DriveLink& link, std::function<double()> clock) : link_(link), clock_(std::move(clock)) {}

RecordedRounds::~RecordedRounds() = default;

void RecordedRounds::setTags(const std::vector<int>& tags)
{
    // The old recorder goes before a new one starts; with no tags, none is left.
    recorder_.reset();
    if (tags.empty())
        return;
    recorder_ = std::make_unique<record::Recorder>(
        link_, tags, [this] { return static_cast<std::int64_t>(std::llround(clock_() * 1000.0)); }, *this);
    start_ = clock_();
    recorder_->start();
}

void RecordedRounds::round(std::int64_t timeMs, std::span<const std::int32_t> values)
{
    // Example: start_ 100.0 and timeMs 2500 give 102.5 s.
    if (roundRead)
        roundRead(start_ + static_cast<double>(timeMs) / 1000.0, values);
}

void RecordedRounds::gap(std::int64_t timeMs)
{
    if (roundsLost)
        roundsLost(start_ + static_cast<double>(timeMs) / 1000.0);
}

TrendSampler::TrendSampler(Trend& trend, OnlineRounds& online, std::function<double()> clock)
    : trend_(trend), online_(online), clock_(std::move(clock))
{
    online_.roundRead = [this](double time, std::span<const std::int32_t> values) {
        // Rounds that arrive while offline or while the window is closed are dropped.
        if (wasOnline_ && active_)
            trend_.sampleRaw(time, values, Source::Drive);
    };
    online_.roundsLost = [this](double time) { trend_.addGap(time); };
    tracesChanged();
}

TrendSampler::~TrendSampler()
{
    // Cleared first, so that online_ no longer calls into this sampler once it is gone.
    online_.roundRead = nullptr;
    online_.roundsLost = nullptr;
    online_.setTags({});
}

void TrendSampler::tick(bool online)
{
    onlineChanged(online);
    if (!active_)
        return;
    if (online)
        online_.tick(clock_());
    else
        trend_.sample(clock_(), Source::Emulation);
}

void TrendSampler::onlineChanged(bool online)
{
    // The first call always adds a gap, even offline, because started_ is still false.
    if (online == wasOnline_ && started_)
        return;
    trend_.addGap(clock_());
    wasOnline_ = online;
    started_ = true;
}

void TrendSampler::tracesChanged()
{
    std::vector<int> tags;
    if (active_)
        for (const Trace& t : trend_.traces())
            tags.push_back(t.tag);
    online_.setTags(tags);
}

void TrendSampler::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    trend_.addGap(clock_());
    tracesChanged();
}

}  // namespace vantrel::trend
