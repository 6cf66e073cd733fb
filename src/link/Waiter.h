// A wait that lets the program go on working: until a condition holds or a time limit passes.
// Going online waits for the drive's highest tag and going offline for the save to EE, while
// timers, replies and menus keep running.
#pragma once

#include <functional>
#include <optional>

namespace vantrel {

class Waiter {
public:
    virtual ~Waiter() = default;
    // Returns whether the condition holds; without a limit it waits as long as it takes.
    virtual bool waitUntil(const std::function<bool()>& condition, std::optional<int> limitMs) = 0;
};

}  // namespace vantrel
