// The one-shot timer of the running program, on a single-shot QTimer.
#pragma once

#include "link/OneShotTimer.h"

#include <QTimer>

namespace vantrel {

class QtOneShotTimer : public OneShotTimer {
public:
    QtOneShotTimer();

    void start(int ms) override;
    void stop() override;
    bool isActive() const override;
    void setTickHandler(std::function<void()> handler) override;

private:
    QTimer timer_;
    std::function<void()> handler_;
};

}  // namespace vantrel
