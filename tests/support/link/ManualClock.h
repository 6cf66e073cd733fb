// Virtual time for link tests: timers and the fake drive's replies fire as a test advances the
// clock, never in real time. Advancing may be nested (a handler that stands for a modal box can
// advance it): events still run in time order.
#pragma once

#include "link/OneShotTimer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace vantrel::test {

class ManualClock {
public:
    using Action = std::function<void()>;

    std::int64_t now() const { return now_; }

    // Runs the action at the given time (at once on the next advance when that time is past).
    std::uint64_t schedule(std::int64_t at, Action action);
    void cancel(std::uint64_t id);

    void advance(std::int64_t ms) { advanceTo(now_ + ms); }
    void advanceTo(std::int64_t time);
    // Advances in steps of 1 ms until the condition holds; false when it still does not hold
    // after limitMs.
    bool advanceUntil(const std::function<bool()>& condition, std::int64_t limitMs);

private:
    struct Key {
        std::int64_t at;
        std::uint64_t id;
        bool operator<(const Key& o) const { return at != o.at ? at < o.at : id < o.id; }
    };
    std::int64_t now_ = 0;
    std::uint64_t nextId_ = 1;
    std::map<Key, Action> events_;
    std::map<std::uint64_t, Key> keys_;
};

class ManualTimer : public OneShotTimer {
public:
    explicit ManualTimer(ManualClock& clock) : clock_(clock) {}
    ~ManualTimer() override { stop(); }

    void start(int ms) override;
    void stop() override;
    bool isActive() const override { return id_ != 0; }
    void setTickHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

    int startCount() const { return starts_; }
    int lastInterval() const { return interval_; }

private:
    ManualClock& clock_;
    std::uint64_t id_ = 0;
    int starts_ = 0;
    int interval_ = 0;
    std::function<void()> handler_;
};

}  // namespace vantrel::test
