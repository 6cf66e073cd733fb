// The drive in the test process: the drive model behind the fake serial port, answering after a
// set latency on the manual clock (never from inside the engine's write).
#pragma once

#include "support/drive/DriveModel.h"
#include "support/link/FakeSerialPort.h"
#include "support/link/ManualClock.h"

namespace vantrel::test {

class FakeDrive {
public:
    FakeDrive(ManualClock& clock, FakeSerialPort& port, std::vector<ParamRecord> image, int latencyMs = 2);
    ~FakeDrive();

    DriveModel& model() { return model_; }
    void setLatencyMs(int ms) { latencyMs_ = ms; }
    // Hands a reply to the port one byte at a time (each its own delivery) instead of whole.
    // A byte the drive holds back always comes on its own, late by its whole milliseconds.
    void setPerByte(bool perByte) { perByte_ = perByte; }
    // Every byte the drive has received so far, in order.
    const QByteArray& received() const { return received_; }

private:
    ManualClock& clock_;
    FakeSerialPort& port_;
    DriveModel model_;
    int latencyMs_;
    bool perByte_ = false;
    QByteArray received_;
};

}  // namespace vantrel::test
