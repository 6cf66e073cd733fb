#include "support/link/FakeDrive.h"

namespace vantrel::test {

FakeDrive::FakeDrive(ManualClock& clock, FakeSerialPort& port, std::vector<ParamRecord> image, int latencyMs)
    : clock_(clock), port_(port), model_(std::move(image)), latencyMs_(latencyMs)
{
    port_.onWritten = [this](const QByteArray& bytes) {
        received_ += bytes;
        const QByteArray reply = model_.receive(bytes, clock_.now());
        if (!reply.isEmpty())
            clock_.schedule(clock_.now() + latencyMs_, [this, reply] { port_.inject(reply); });
    };
}

FakeDrive::~FakeDrive() { port_.onWritten = {}; }

}  // namespace vantrel::test
