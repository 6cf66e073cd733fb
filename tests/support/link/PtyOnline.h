// A model put online over the real serial path (the QSerialPort adapter, Qt timers and the
// program's waiter) against the drive simulator on a pseudo-terminal. Without a pseudo-terminal
// the serial path is untested: connect() fails the test, it does not skip it.
#pragma once

#include "link/EventLoopWaiter.h"
#include "link/OnlineController.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"
#include "support/FakeSeam.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vantrel::test {

struct PtyOnline {
    explicit PtyOnline(std::vector<ParamRecord> image) : sim(std::move(image)) {}

    // Starts the simulator and builds the controller on its device, answering the model's online
    // question; the caller goes online. Check HasFatalFailure() afterwards.
    void connect(ParameterModel& model, FakeSeam& fakes, OnlineHooks hooks)
    {
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        online = std::make_unique<OnlineController>(model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer},
                                                    waiter, std::move(hooks));
        fakes.seam.online = online.get();
        ASSERT_TRUE(online->setCommPort(CommPort::device(sim.devicePath())));
    }

    PtyDriveSimulator sim;
    SerialPortAdapter port;
    QtOneShotTimer scanTimer, replyTimer, pauseTimer;
    EventLoopWaiter waiter;
    std::unique_ptr<OnlineController> online;
};

}  // namespace vantrel::test
