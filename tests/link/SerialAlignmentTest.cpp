// No reply lands in the wrong tag, over the real serial path: the engine with the QSerialPort
// adapter and Qt timers against the drive simulator on a pseudo-terminal, paced at 38400 baud (each
// reply byte written on its own, a character apart), with one surplus, missing or late byte at
// each position of one reply of a streamed read of many tags.
#include "SerialLinkFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::test {
namespace {

constexpr int kLastTag = 60;
constexpr int kFaultyReply = 9;  // tag 9 of the first pass; 259 and 512 follow

std::int32_t driveValue(int tag)
{
    switch (tag) {
    case 10: return 259;
    case 11: return 512;
    case 12: return 2;
    default: return 1000 + tag;
    }
}

struct SerialFault {
    const char* name;
    ReplySpoil spoil;
    int position;
    std::int64_t lateUs;
};

void PrintTo(const SerialFault& c, std::ostream* os) { *os << c.name; }

const SerialFault kFaults[] = {
    {"surplus_before_byte_0", ReplySpoil::ExtraByte, 0, 0},
    {"surplus_before_byte_2", ReplySpoil::ExtraByte, 2, 0},
    {"surplus_before_byte_4", ReplySpoil::ExtraByte, 4, 0},
    {"surplus_one_character_after", ReplySpoil::ExtraByte, -1, 0},
    {"surplus_2_ms_after", ReplySpoil::ExtraByte, -1, 2000},
    {"missing_byte_0", ReplySpoil::MissingByte, 0, 0},
    {"missing_byte_2", ReplySpoil::MissingByte, 2, 0},
    {"missing_byte_4", ReplySpoil::MissingByte, 4, 0},
    {"byte_1_late_3_ms", ReplySpoil::LateByte, 1, 3000},
    {"byte_4_late_3_ms", ReplySpoil::LateByte, 4, 3000},
    {"byte_3_late_past_the_timeout", ReplySpoil::LateByte, 3, 260'000},
};

class SerialAlignment : public SerialLinkFixture, public ::testing::TestWithParam<SerialFault> {
protected:
    SerialAlignment() : SerialLinkFixture(kLastTag, driveValue) {}
    void SetUp() override { setUp(true); }
    void TearDown() override { tearDown(); }
};

TEST_P(SerialAlignment, EveryStoredValueIsTheDrivesOwnOrTheOneBefore)
{
    const SerialFault& c = GetParam();
    sim.withModel([&](DriveModel& m) {
        DriveFaults& f = m.faults();
        f.spoil = c.spoil;
        f.position = c.position;
        f.lateUs = c.lateUs;
        f.spoilAfter = kFaultyReply;
        f.spoilCount = 1;
    });
    // Two more passes after every tag is read: the values stay.
    expectEveryTagReadAndNothingElse(2);
}

INSTANTIATE_TEST_SUITE_P(OneFault, SerialAlignment, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::test
