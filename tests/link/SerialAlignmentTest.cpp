// No reply lands in the wrong tag, over the real serial path: the engine with the QSerialPort
// adapter and Qt timers against the drive simulator on a pseudo-terminal, paced at 38400 baud (each
// reply byte written on its own, a character apart), with one surplus, missing or late byte at
// each position of one reply of a streamed read of many tags.
#include "link/DriveLink.h"
#include "link/EventLoopWaiter.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"
#include "support/FakeSeam.h"
#include "support/PresetTableBuilder.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <gtest/gtest.h>

#include <QTimer>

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

std::int32_t valueBefore(int tag) { return -1 - tag; }

std::vector<ParamRecord> table()
{
    PresetTableBuilder b;
    b.upTo(kLastTag);
    for (int tag = 0; tag <= kLastTag; ++tag)
        b.number(tag, QStringLiteral("Param %1").arg(tag));
    return b.build();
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

class SerialAlignment : public ::testing::TestWithParam<SerialFault> {
protected:
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    PtyDriveSimulator sim{table()};
    SerialPortAdapter port;
    QtOneShotTimer scanTimer, replyTimer, pauseTimer;
    std::unique_ptr<DriveLink> link;
    std::vector<std::string> violations;

    void SetUp() override
    {
        InMemoryPresets presets(table());
        model.InitGlobals(presets);
        for (int tag = 0; tag <= kLastTag; ++tag) {
            state.Params[static_cast<std::size_t>(tag)].Value = valueBefore(tag);
            model.raiseReadFlag(tag);
        }
        sim.withModel([](DriveModel& m) {
            for (int tag = 0; tag <= kLastTag; ++tag)
                m.setValue(tag, driveValue(tag));
        });
        QString error;
        // No pseudo-terminal means the serial path is untested: a failure, not a skip.
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        DriveLinkEvents events;
        events.goOffline = [this] {
            port.close();
            fakes.online.online = false;
            link->stop();
        };
        link = std::make_unique<DriveLink>(model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer}, events);
    }
    void TearDown() override
    {
        link.reset();
        port.close();
        sim.stop();
    }

    void check()
    {
        for (int tag = 0; tag <= kLastTag; ++tag) {
            const std::int32_t v = state.Params[static_cast<std::size_t>(tag)].Value;
            if (v != driveValue(tag) && v != valueBefore(tag) && violations.size() < 5)
                violations.push_back("tag " + std::to_string(tag) + " held " + std::to_string(v));
        }
    }
    bool allRead() const
    {
        for (int tag = 0; tag <= kLastTag; ++tag)
            if (state.Params[static_cast<std::size_t>(tag)].Value != driveValue(tag))
                return false;
        return true;
    }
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
    // The table is looked at every millisecond while the link runs.
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] { check(); });
    watch.start(1);

    const SerialOpenResult opened = port.open(sim.devicePath());
    ASSERT_TRUE(opened.ok) << opened.errorText.toStdString();
    fakes.online.online = true;
    link->start();
    EXPECT_TRUE(EventLoopWaiter().waitUntil([&] { return allRead(); }, 20'000));
    // Two more passes: the values stay.
    const std::uint32_t passes = link->passCount();
    EXPECT_TRUE(EventLoopWaiter().waitUntil([&] { return link->passCount() >= passes + 2; }, 10'000));
    check();
    EXPECT_TRUE(allRead());
    EXPECT_TRUE(violations.empty()) << violations.front();
    EXPECT_TRUE(fakes.messages.shown().empty());
    EXPECT_TRUE(port.isOpen());
}

INSTANTIATE_TEST_SUITE_P(OneFault, SerialAlignment, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::test
