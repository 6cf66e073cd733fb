// A one-shot timer as the link engine sees it: the program uses QTimer, tests a manual clock.
#pragma once

#include <functional>

namespace vantrel {

class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;

    // (Re)starts the timer: the tick handler runs once, ms from now, unless stopped first.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setTickHandler(std::function<void()> handler) = 0;
};

}  // namespace vantrel
