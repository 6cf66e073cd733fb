// A model with the scripted seam and an emulator over it. Tables are plain numbers unless a test
// chooses a row, so each case shows only the limits it depends on.
#pragma once

#include "emulation/Emulator.h"
#include "model/ModelFixture.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>

namespace vantrel::test {

inline constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
inline constexpr int kLastTag = 433;

// Every tag from 0 to 433 a plain number from -32768 to 32767 with preset 0.
inline PresetTableBuilder plainTable()
{
    PresetTableBuilder b;
    b.upTo(kLastTag);
    for (int tag = 0; tag <= kLastTag; ++tag)
        b.number(tag, QStringLiteral("Param %1").arg(tag));
    return b;
}

// A destination that can hold any 32-bit value.
inline PresetTableBuilder& wideRow(PresetTableBuilder& b, int tag)
{
    return b.row(tag, QStringLiteral("Wide %1").arg(tag), Attr(), kInt32Min, kInt32Max, 0);
}

struct EmulationFixture : ModelFixture {
    Emulator emulator{model};

    EmulationFixture() { start(plainTable().build()); }

    void set(std::initializer_list<std::pair<int, std::int32_t>> values)
    {
        for (const auto& [tag, value] : values)
            at(tag).Value = value;
    }
    std::int32_t value(int tag) { return at(tag).Value; }
};

}  // namespace vantrel::test
