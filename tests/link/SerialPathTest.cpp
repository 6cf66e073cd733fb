// The real serial path: the engine with Qt timers and the QSerialPort adapter, against the paced
// drive simulator on a pseudo-terminal. Waits are for conditions, with deadlines.
#include "link/DriveLink.h"
#include "link/EventLoopWaiter.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"
#include "support/FakeSeam.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>

namespace vantrel::test {
namespace {

// Hands the condition to a fresh EventLoopWaiter with a limit of limitMs milliseconds and returns
// what it reports, so tests wait on a state rather than on a fixed sleep.
bool waitFor(const std::function<bool()>& condition, int limitMs)
{
    return EventLoopWaiter().waitUntil(condition, limitMs);
}

// Members are built in declaration order: model needs state and fakes.seam made before it, and
// link stays empty until SetUp has started the simulator.
class SerialPathTest : public ::testing::Test {
protected:
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    PtyDriveSimulator sim{shippedPresets()};
    SerialPortAdapter port;
    QtOneShotTimer scanTimer, replyTimer, pauseTimer;
    std::unique_ptr<DriveLink> link;
    // Times goOffline fired; the silent-drive test waits for exactly one.
    int offlineCalls = 0;
    std::vector<ReadProperties> properties;
    // Tags whose writeSettled came with ok true; failed writes are not kept.
    std::vector<int> accepted;

    void SetUp() override
    {
        InMemoryPresets presets(shippedPresets());
        model.InitGlobals(presets);
        QString error;
        // No pseudo-terminal means the serial path is untested: that is a failure, not a skip.
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        DriveLinkEvents events;
        // goOffline reaches link through this, so link must be assigned before start can lead
        // here; it closes the port and marks the seam offline before stopping the link.
        events.goOffline = [this] {
            ++offlineCalls;
            port.close();
            fakes.online.online = false;
            link->stop();
        };
        events.propertiesReceived = [this](const ReadProperties& p) { properties.push_back(p); };
        events.writeSettled = [this](int tag, bool ok) {
            if (ok)
                accepted.push_back(tag);
        };
        link = std::make_unique<DriveLink>(model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer}, events);
        // The port opens the simulator's device only after sim.start succeeded; a failed open ends
        // SetUp before the link starts.
        const SerialOpenResult opened = port.open(sim.devicePath());
        ASSERT_TRUE(opened.ok) << opened.errorText.toStdString();
        fakes.online.online = true;
        link->start();
    }
    void TearDown() override
    {
        // The link goes first, as it was built on the port and the timers; the port closes before
        // the simulator stops.
        link.reset();
        port.close();
        sim.stop();
    }

    QByteArray fromProgram() const
    {
        QByteArray bytes;
        // Keeps only bytes the program sent, in log order, so the drive's replies do not mix in.
        for (const SimLogEntry& e : sim.log())
            if (e.kind == SimLogEntry::FromProgram)
                bytes.append(static_cast<char>(e.byte));
        return bytes;
    }
};

TEST_F(SerialPathTest, PropertiesExchange)
{
    link->setReadPropsTag(1);
    ASSERT_TRUE(waitFor([&] { return !properties.empty(); }, 5000));
    // The drive's highest tag, one less than the number of shipped presets, comes back as Max.
    EXPECT_EQ(properties[0].Max, static_cast<int>(shippedPresets().size()) - 1);
    EXPECT_TRUE(fromProgram().startsWith(QByteArray::fromHex("0204000105")));
    EXPECT_TRUE(fakes.messages.shown().empty());
}

TEST_F(SerialPathTest, StreamedReadWithAGap)
{
    sim.withModel([](DriveModel& m) {
        for (int tag : {10, 11, 12, 20})
            m.setValue(tag, tag + 1);
    });
    for (int tag : {10, 11, 12, 20})
        model.raiseReadFlag(tag);
    // Two more passes make sure at least one whole pass ran after the flags were raised.
    const std::uint32_t passes = link->passCount();
    ASSERT_TRUE(waitFor([&] { return link->passCount() >= passes + 2; }, 5000));

    for (int tag : {10, 11, 12, 20})
        EXPECT_EQ(state.Params[static_cast<std::size_t>(tag)].Value, tag + 1) << tag;
    // Tags 10 to 12 follow one read packet as a streamed sequence, while the gap before tag 20
    // needs a packet of its own.
    const QByteArray expected = BuildPacket(CommandRead, 10, 0, false) + QByteArray::fromHex("060604") +
                                BuildPacket(CommandRead, 20, 0, false) + QByteArray::fromHex("04");
    EXPECT_TRUE(fromProgram().contains(expected));
    EXPECT_TRUE(fakes.messages.shown().empty());
}

TEST_F(SerialPathTest, Write)
{
    const int tag = 100;
    const ParamRecord& r = shippedPresets()[tag];
    // Max, or Min when the preset is Max, so the value differs from the preset unless Min equals
    // Max; for example Min 0, Preset 10, Max 10 gives 0.
    const std::int32_t value = r.Preset == r.Max ? r.Min : r.Max;
    model.SetParameterValue(tag, value, true, false);
    ASSERT_TRUE(waitFor([&] { return !accepted.empty(); }, 5000));
    EXPECT_EQ(accepted, std::vector<int>{tag});
    std::int32_t driveValue = 0;
    sim.withModel([&](DriveModel& m) { driveValue = m.record(tag).Value; });
    EXPECT_EQ(driveValue, value);
}

TEST_F(SerialPathTest, ASilentDriveGoesOffline)
{
    sim.withModel([](DriveModel& m) { m.faults().silent = true; });
    ASSERT_TRUE(waitFor([&] { return offlineCalls == 1; }, 10000));
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].title, QStringLiteral("Communications Error"));
    EXPECT_FALSE(port.isOpen());
}

TEST_F(SerialPathTest, ADriveCommandReachesTheDriveBeforeTheLineCloses)
{
    // Paced bytes are logged when the modelled line delivers them, which may be after the hang-up
    // was seen; what counts is that they had arrived before it.
    auto commandArrivedBeforeClose = [&] {
        const auto log = sim.log();
        const auto closed = std::find_if(log.begin(), log.end(), [](const SimLogEntry& e) { return e.kind == SimLogEntry::Closed; });
        // No Closed entry yet: false, so waitFor keeps polling.
        if (closed == log.end())
            return false;
        QByteArray beforeClose;
        for (const SimLogEntry& e : log)
            if (e.kind == SimLogEntry::FromProgram && e.atUs <= closed->atUs)
                beforeClose.append(static_cast<char>(e.byte));
        return beforeClose.endsWith(QByteArray::fromHex("02010198000199"));
    };

    link->setPendingDriveCommand(1);
    ASSERT_TRUE(waitFor([&] { return offlineCalls == 1; }, 5000));
    EXPECT_TRUE(waitFor(commandArrivedBeforeClose, 5000)) << formatSimLog(sim.log()).toStdString();
}

}  // namespace
}  // namespace vantrel::test

int main(int argc, char** argv)
{
    // The application object exists before any test, so the Qt timers and the serial port have an
    // event loop to run on.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
