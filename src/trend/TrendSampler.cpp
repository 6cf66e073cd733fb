#include "trend/TrendSampler.h"

#include "model/ParameterModel.h"
#include "trend/Trend.h"

namespace vantrel::trend {

void ScannedRounds::setTags(const std::vector<int>& tags)
{
    for (int tag : tags_)
        model_.lowerReadFlag(tag);
    tags_ = tags;
    for (int tag : tags_)
        model_.raiseReadFlag(tag);
}

void ScannedRounds::tick(double time)
{
    if (tags_.empty() || !roundRead)
        return;
    std::vector<std::int32_t> values;
    values.reserve(tags_.size());
    for (int tag : tags_)
        values.push_back(model_.record(tag).Value);
    roundRead(time, values);
}

TrendSampler::TrendSampler(Trend& trend, OnlineRounds& online, std::function<double()> clock)
    : trend_(trend), online_(online), clock_(std::move(clock))
{
    online_.roundRead = [this](double time, const std::vector<std::int32_t>& values) {
        if (wasOnline_)
            trend_.sampleRaw(time, values);
    };
    tracesChanged();
}

TrendSampler::~TrendSampler()
{
    online_.roundRead = nullptr;
    online_.setTags({});
}

void TrendSampler::tick(bool online)
{
    onlineChanged(online);
    if (online)
        online_.tick(clock_());
    else
        trend_.sample(clock_());
}

void TrendSampler::onlineChanged(bool online)
{
    if (online == wasOnline_ && started_)
        return;
    trend_.addGap(clock_());
    wasOnline_ = online;
    started_ = true;
}

void TrendSampler::tracesChanged()
{
    std::vector<int> tags;
    for (const Trace& t : trend_.traces())
        tags.push_back(t.tag);
    online_.setTags(tags);
}

}  // namespace vantrel::trend
