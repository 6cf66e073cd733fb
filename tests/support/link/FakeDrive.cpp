/*
 * Connects the drive model to the fake serial port. Each write from the engine is fed to the model
 * byte by byte at the clock's current time. The reply bytes are scheduled on the manual clock for
 * injection after the latency, so a reply only arrives when a test advances time.
 */
#include "support/link/FakeDrive.h"

namespace vantrel::test {

FakeDrive::FakeDrive(ManualClock& clock, FakeSerialPort& port, std::vector<ParamRecord> image, int latencyMs)
    : clock_(clock), port_(port), model_(std::move(image)), latencyMs_(latencyMs)
{
    port_.onWritten = [this](const QByteArray& bytes) {
        received_ += bytes;
        std::vector<TimedByte> reply;
        for (char c : bytes) {
            const std::vector<TimedByte> part = model_.receiveTimed(static_cast<std::uint8_t>(c), clock_.now());
            reply.insert(reply.end(), part.begin(), part.end());
        }
        QByteArray chunk;
        // A byte held back is rounded up to whole milliseconds: lateUs 1500 with latency 2 at time
        // 10 gives at 12 and fires at 14.
        const std::int64_t at = clock_.now() + latencyMs_;
        auto flush = [&] {
            if (!chunk.isEmpty())
                clock_.schedule(at, [this, chunk] { port_.inject(chunk); });
            chunk.clear();
        };
        for (const TimedByte& b : reply) {
            if (b.lateUs > 0) {
                flush();
                const QByteArray one(1, static_cast<char>(b.byte));
                clock_.schedule(at + (b.lateUs + 999) / 1000, [this, one] { port_.inject(one); });
                continue;
            }
            chunk.append(static_cast<char>(b.byte));
            if (perByte_)
                flush();
        }
        flush();
    };
}

// Clears the callback so a later write on the port does not call into a destroyed drive.
FakeDrive::~FakeDrive() { port_.onWritten = {}; }

}  // namespace vantrel::test
