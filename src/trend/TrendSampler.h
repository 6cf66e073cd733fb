// Feeds the trend: offline a sample of the emulated drive at each emulation tick; online the
// rounds that the recorder reads from the drive. Every change between the two, and a link
// that falls, breaks the traces with a gap, so that samples of the drive and of the emulation
// never join.
#pragma once

#include "record/RoundSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vantrel {
class DriveLink;
}

namespace vantrel::record {
class Recorder;
}

namespace vantrel::trend {

class Trend;

// Reads the trend's tags from the drive round after round while online. This base reads
// nothing: a trend without a link (a test of the window) has only the emulated drive.
class OnlineRounds {
public:
    virtual ~OnlineRounds() = default;
    // The tags to read, in the traces' order; empty stops the reading.
    virtual void setTags(const std::vector<int>& /*tags*/) {}
    // The main window's tick while online, for a source that is paced by it.
    virtual void tick(double /*time*/) {}
    // Called with each complete round: its time on the sampler's clock and one value per tag.
    std::function<void(double time, std::span<const std::int32_t> values)> roundRead;
    // Rounds are missing from this time on (a read failed, the link fell).
    std::function<void(double time)> roundsLost;
};

// The drive's rounds from the program's recorder, which reads the tags on the line the scan
// leaves free, so the open windows keep their refresh and the trend takes the rest.
class RecordedRounds : public OnlineRounds, public record::RoundSink {
public:
    // clock: the sampler's, in seconds.
    RecordedRounds(DriveLink& link, std::function<double()> clock);
    ~RecordedRounds() override;
    RecordedRounds(const RecordedRounds&) = delete;
    RecordedRounds& operator=(const RecordedRounds&) = delete;
    void setTags(const std::vector<int>& tags) override;

    // The recorder's rounds and gaps, on the sampler's clock.
    void round(std::int64_t timeMs, std::span<const std::int32_t> values) override;
    void gap(std::int64_t timeMs) override;

private:
    DriveLink& link_;
    std::function<double()> clock_;
    std::unique_ptr<record::Recorder> recorder_;
    double start_ = 0;  // the recorder's time 0 on the sampler's clock
};

class TrendSampler {
public:
    // The clock gives seconds and never goes back.
    TrendSampler(Trend& trend, OnlineRounds& online, std::function<double()> clock);
    ~TrendSampler();
    TrendSampler(const TrendSampler&) = delete;
    TrendSampler& operator=(const TrendSampler&) = delete;

    // The main window's 500 ms tick, after the emulation ran.
    void tick(bool online);
    // The link fell or the program went offline or online: a gap now.
    void onlineChanged(bool online);
    // The traces changed: the online source reads the new tags.
    void tracesChanged();
    // A closed window records nothing and leaves the line to the others; its samples stay, and
    // recording goes on after a gap when it opens again.
    void setActive(bool active);
    bool active() const { return active_; }

private:
    Trend& trend_;
    OnlineRounds& online_;
    std::function<double()> clock_;
    bool wasOnline_ = false;
    bool started_ = false;
    bool active_ = true;
};

}  // namespace vantrel::trend
