// Feeds the trend: offline a sample of the emulated drive at each emulation tick; online the
// rounds that an online source reads from the drive. Every change between the two, and a link
// that falls, breaks the traces with a gap, so that samples of the drive and of the emulation
// never join.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::trend {

class Trend;

// Reads the trend's tags from the drive round after round while online.
class OnlineRounds {
public:
    virtual ~OnlineRounds() = default;
    // The tags to read, in the traces' order; empty stops the reading.
    virtual void setTags(const std::vector<int>& tags) = 0;
    // The main window's tick while online, for a source that is paced by it.
    virtual void tick(double /*time*/) {}
    // Called with each complete round: its time on the sampler's clock and one value per tag.
    std::function<void(double time, const std::vector<std::int32_t>& values)> roundRead;
};

// Until the program's recording core reads the line between the block windows' scans, the
// trend raises its tags' poll counts, so the scan reads them with the windows' tags, and takes
// the table's values at each tick.
class ScannedRounds : public OnlineRounds {
public:
    explicit ScannedRounds(ParameterModel& model) : model_(model) {}
    ~ScannedRounds() override { setTags({}); }
    ScannedRounds(const ScannedRounds&) = delete;
    ScannedRounds& operator=(const ScannedRounds&) = delete;
    void setTags(const std::vector<int>& tags) override;
    void tick(double time) override;

private:
    ParameterModel& model_;
    std::vector<int> tags_;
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

private:
    Trend& trend_;
    OnlineRounds& online_;
    std::function<double()> clock_;
    bool wasOnline_ = false;
    bool started_ = false;
};

}  // namespace vantrel::trend
