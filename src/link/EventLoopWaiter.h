// The program's waiter: a nested event loop that looks at the condition every 10 ms. The limit
// is measured on the monotonic clock, so a change of the wall clock cannot stretch or cut it.
#pragma once

#include "link/Waiter.h"

namespace vantrel {

class EventLoopWaiter : public Waiter {
public:
    static constexpr int PollMs = 10;

    bool waitUntil(const std::function<bool()>& condition, std::optional<int> limitMs) override;
};

}  // namespace vantrel
