// Where a recording goes: complete rounds of raw values and the gaps between them. The recorder
// of the drive's line feeds one, and so can a sampler of the emulated drive (one round a tick),
// so a trend and a file take both alike.
#pragma once

#include <cstdint>
#include <span>

namespace vantrel::record {

class RoundSink {
public:
    virtual ~RoundSink() = default;
    // One complete round: the raw value of every tag of the recording, in its order, read at
    // timeMs from the recording's start.
    virtual void round(std::int64_t timeMs, std::span<const std::int32_t> values) = 0;
    // Rounds are missing from timeMs on (the link was lost or a read failed): the time the first
    // lost round began. The next round comes after it. Once for each run of missing rounds, and
    // only after a round.
    virtual void gap(std::int64_t timeMs) = 0;
};

}  // namespace vantrel::record
