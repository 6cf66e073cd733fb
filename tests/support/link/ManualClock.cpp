/*
 * Keeps timed events in a map ordered by time and then by id, so events at equal times run in the
 * order they were scheduled. A second map from id to key lets cancel find an event. ManualTimer is
 * a one-shot built on it.
 */
#include "support/link/ManualClock.h"

#include <algorithm>

namespace vantrel::test {

std::uint64_t ManualClock::schedule(std::int64_t at, Action action)
{
    const Key key{std::max(at, now_), nextId_++};
    events_.emplace(key, std::move(action));
    keys_.emplace(key.id, key);
    return key.id;
}

void ManualClock::cancel(std::uint64_t id)
{
    const auto it = keys_.find(id);
    if (it == keys_.end())
        return;
    events_.erase(it->second);
    keys_.erase(it);
}

void ManualClock::advanceTo(std::int64_t time)
{
    while (!events_.empty() && events_.begin()->first.at <= time) {
        // The event is taken out before it runs, so a nested advance inside the action cannot run
        // it again. now_ only moves forward, because that nested advance may already have passed
        // this time.
        auto node = events_.extract(events_.begin());
        keys_.erase(node.key().id);
        now_ = std::max(now_, node.key().at);
        node.mapped()();
    }
    now_ = std::max(now_, time);
}

bool ManualClock::advanceUntil(const std::function<bool()>& condition, std::int64_t limitMs)
{
    const std::int64_t end = now_ + limitMs;
    advanceTo(now_);
    while (!condition()) {
        if (now_ >= end)
            return false;
        advance(1);
    }
    return true;
}

void ManualTimer::start(int ms)
{
    stop();
    ++starts_;
    interval_ = ms;
    id_ = clock_.schedule(clock_.now() + ms, [this] {
        // Cleared before the handler runs, so the handler sees the timer inactive and may start it
        // again.
        id_ = 0;
        if (handler_)
            handler_();
    });
}

void ManualTimer::stop()
{
    if (id_ != 0)
        clock_.cancel(id_);
    id_ = 0;
}

}  // namespace vantrel::test
