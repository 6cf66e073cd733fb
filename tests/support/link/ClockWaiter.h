// The waiter of link tests: it advances the manual clock until the condition holds, so timers
// fire and the fake drive answers while the code under test waits. A wait without a limit that
// runs past a generous cap counts as a runaway (the code would hang) and ends.
#pragma once

#include "link/Waiter.h"
#include "support/link/ManualClock.h"

#include <vector>

namespace vantrel::test {

class ClockWaiter : public Waiter {
public:
    static constexpr std::int64_t UnlimitedCapMs = 10 * 60 * 1000;

    explicit ClockWaiter(ManualClock& clock) : clock_(clock) {}

    bool waitUntil(const std::function<bool()>& condition, std::optional<int> limitMs) override
    {
        const std::int64_t start = clock_.now();
        const bool held = clock_.advanceUntil(condition, limitMs ? *limitMs : UnlimitedCapMs);
        if (!held && !limitMs)
            ++runaways;
        waits.push_back({start, clock_.now() - start, held});
        return held;
    }

    struct Wait {
        std::int64_t startedAt;
        std::int64_t lastedMs;
        bool held;
    };
    std::vector<Wait> waits;
    int runaways = 0;

private:
    ManualClock& clock_;
};

}  // namespace vantrel::test
