// The Timer window's side of the timer block's emulation: the one-second timer `TimerEmulator`,
// switched by the window's refresh. The window owns it, so the timer ends with the window and the
// timer value stays where it was.
#pragma once

#include <QTimer>

#include <functional>
#include <memory>

namespace vantrel {

class ParameterModel;

// A repeating timer as the glue sees it: the program's is a QTimer, the tests' a fake.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // Like QTimer::start: on a running timer it begins the period again.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setTickHandler(std::function<void()> handler) = 0;
};

// The one-second `TimerEmulator`, off until the first refresh switches it on.
class QtSecondTimer : public RepeatingTimer {
public:
    QtSecondTimer();
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    void setTickHandler(std::function<void()> handler) override;

private:
    QTimer timer_;
    std::function<void()> handler_;
};

// What a block window's refresh runs after its rows and before its pictures, with the online
// state of that moment.
class BlockEmulation {
public:
    virtual ~BlockEmulation() = default;
    virtual void refresh(bool online) = 0;
};

class TimerEmulation : public BlockEmulation {
public:
    TimerEmulation(ParameterModel& model, std::unique_ptr<RepeatingTimer> timer);
    TimerEmulation(const TimerEmulation&) = delete;
    TimerEmulation& operator=(const TimerEmulation&) = delete;

    // Switches the timer on only when it is off, so a refresh never restarts a running second;
    // off online and while the reset is active.
    void refresh(bool online) override;

private:
    void tick();

    ParameterModel& model_;
    std::unique_ptr<RepeatingTimer> timer_;
};

// The factory for the Timer window's emulation slot.
std::unique_ptr<BlockEmulation> makeTimerEmulation(ParameterModel& model);

}  // namespace vantrel
