// The drive on the network: the program's link through the real ser2net (raw TCP and Telnet with
// the COM port option) bridging the paced pseudo-terminal drive, going online, reading all,
// writing; ser2net stopped under a read-all; a relay that adds 50 ms each way; and the ports that
// cannot be reached, each with its message naming host, port and reason.
#include "link/EventLoopWaiter.h"
#include "link/OnlineController.h"
#include "link/ProgressWindow.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"
#include "support/FakeSeam.h"
#include "support/link/TimerProgressWindow.h"
#include "support/link/NetworkServers.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace vantrel::test {
namespace {

constexpr int kDriveHighestTag = 425;
const QString kNotResponding = QStringLiteral("Drive not Responding! Check connections and power. Switching OffLine.");

// The shipped table with values whose bytes hold 0xFF, which Telnet doubles on the wire.
std::vector<ParamRecord> driveImage()
{
    std::vector<ParamRecord> image = shippedDriveImage(3);
    image[40].Value = 255;      // 00 FF
    image[58].Value = 0xFF;     // 00 FF
    image[100].Value = -1;      // FF FF
    image[101].Value = -256;    // FF 00
    return image;
}

class NetworkLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        InMemoryPresets presets(shippedPresets());
        ASSERT_TRUE(model.InitGlobals(presets));
        sim.withModel([](DriveModel& m) { m.setHighestTag(kDriveHighestTag); });
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        ASSERT_TRUE(ser2net.start(sim.devicePath(), &error)) << error.toStdString();
        OnlineHooks hooks;
        hooks.progress = &progress;
        hooks.promptSaveChanges = [] { return false; };
        online = std::make_unique<OnlineController>(model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer},
                                                    waiter, std::move(hooks));
        fakes.seam.online = online.get();
    }
    void TearDown() override
    {
        if (online && online->isOnline()) {
            state.DriveChanged = false;
            online->GoOffLine(OffLineByUser);
        }
        fakes.seam.online = &fakes.online;
        online.reset();
        ser2net.stop();
        sim.stop();
        EXPECT_FALSE(progress.timedOut);
    }

    bool goOnline(const QString& url)
    {
        const std::optional<CommPort> p = CommPort::fromText(url);
        return p && online->setCommPort(*p) && online->GoOnLine();
    }
    // ser2net lets a device go a moment after the connection that held it has closed: until
    // then it closes a new connection to it at once, and the link says so.
    bool goOnlineOnceTheDeviceIsFree(const QString& url)
    {
        return waiter.waitUntil(
            [&] {
                if (goOnline(url))
                    return true;
                const bool deviceHeld = messageTexts().size() == 1 && messageTexts().front().endsWith(
                                                                          QStringLiteral("the far side closed the connection."));
                EXPECT_TRUE(deviceHeld) << messageTexts().join(u'\n').toStdString();
                fakes.messages.clear();
                return !deviceHeld;
            },
            10'000) && online->isOnline();
    }
    bool readAll()
    {
        progress.completed.clear();
        online->SetAllReadFlags(1);
        online->showProgress(TransferMode::ReadAll);
        return progress.completed == std::vector<bool>{true};
    }
    void expectTableHoldsTheDrive()
    {
        for (int tag = 0; tag <= state.ParamsUB; ++tag)
            EXPECT_EQ(state.Params[static_cast<std::size_t>(tag)].Value, sim.record(tag).Value) << "tag " << tag;
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto& m : fakes.messages.shown())
            texts << m.text;
        return texts;
    }

    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    PtyDriveSimulator sim{driveImage()};
    Ser2net ser2net;
    SerialPortAdapter port;
    QtOneShotTimer scanTimer, replyTimer, pauseTimer;
    EventLoopWaiter waiter;
    TimerProgressWindow progress{20};
    std::unique_ptr<OnlineController> online;
};

TEST_F(NetworkLink, ReadAllAndAWriteThroughSer2netRawAndTelnet)
{
    for (const bool telnet : {false, true}) {
        SCOPED_TRACE(telnet ? "rfc2217" : "raw TCP");
        const QString url = telnet ? ser2net.rfc2217Url() : ser2net.rawUrl();
        ASSERT_TRUE(goOnlineOnceTheDeviceIsFree(url)) << messageTexts().join(u'\n').toStdString();
        EXPECT_EQ(state.ParamsUB, kDriveHighestTag);
        ASSERT_TRUE(readAll());
        expectTableHoldsTheDrive();
        EXPECT_EQ(state.Params[100].Value, -1);
        EXPECT_EQ(state.Params[101].Value, -256);

        // A value of FF FF and one of FF 00 reach the drive as they are.
        for (const std::int32_t value : {-1, -256}) {
            const std::size_t before = sim.writes().size();
            model.SetParameterValue(100, value, true, false);
            ASSERT_TRUE(waiter.waitUntil([&] { return sim.writes().size() > before && state.Params[100].WriteFlag == 0; }, 10'000));
            EXPECT_EQ(sim.writes().at(before).tag, 100);
            EXPECT_EQ(sim.writes().at(before).value, value);
            EXPECT_TRUE(sim.writes().at(before).accepted);
            EXPECT_EQ(sim.record(100).Value, value);
        }
        EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();
        state.DriveChanged = false;
        online->GoOffLine(OffLineByUser);
        EXPECT_FALSE(online->isOnline());
        sim.withModel([](DriveModel& m) { m.setValue(100, -1); });
    }
}

TEST_F(NetworkLink, Ser2netStoppedUnderAReadAllTakesTheLinkOfflineWithTheReason)
{
    struct Case {
        const char* what;
        bool kill;
    };
    for (const Case c : {Case{"stopped", false}, Case{"killed", true}}) {
        SCOPED_TRACE(c.what);
        fakes.messages.clear();
        ASSERT_TRUE(goOnline(ser2net.rawUrl()));
        progress.onTick = [&] {
            if (online->link().readAllProgress() > 100 && progress.onTick) {
                progress.onTick = nullptr;
                c.kill ? ser2net.kill() : ser2net.stop();
            }
        };
        EXPECT_FALSE(readAll());
        EXPECT_FALSE(online->isOnline());
        EXPECT_EQ(messageTexts(), (QStringList{kNotResponding, QStringLiteral("127.0.0.1 port %1 closed the connection.")
                                                                   .arg(ser2net.rawPort())}));
        // Going online again connects again.
        QString error;
        ASSERT_TRUE(ser2net.restart(&error)) << error.toStdString();
        ASSERT_TRUE(goOnline(ser2net.rawUrl()));
        ASSERT_TRUE(readAll());
        expectTableHoldsTheDrive();
        online->GoOffLine(OffLineByUser);
    }
}

TEST_F(NetworkLink, FiftyMillisecondsEachWayIsNoSilentDrive)
{
    // A reply whose last byte is held back 150 ms is whole 250 ms after its request through the
    // relay: beyond the line's 220 ms, within the limit once the round trip is added.
    // Every reply takes a round trip here: fewer tags keep the test short.
    constexpr int highestTag = 120;
    sim.withModel([](DriveModel& m) {
        m.setHighestTag(highestTag);
        m.faults().spoil = ReplySpoil::LateByte;
        m.faults().lateUs = 150'000;
        m.faults().spoilAfter = 60;
        m.faults().spoilCount = 1;
    });
    LoopbackPeer relay(LoopbackPeer::Kind::DelayRelay, ser2net.rawPort(), 50);
    ASSERT_TRUE(goOnline(relay.url())) << messageTexts().join(u'\n').toStdString();
    ASSERT_TRUE(readAll());
    expectTableHoldsTheDrive();
    EXPECT_GE(port.roundTripMs(), 100);
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();
    // No reply was taken for missing: each tag was asked for once, twice when its value holds the
    // start byte (read again before it counts).
    int offCount = 0;
    for (int tag = 0; tag <= highestTag; ++tag) {
        const auto word = static_cast<std::uint16_t>(sim.record(tag).Value);
        const bool holdsStartByte = (word >> 8) == LinkStx || (word & 0xFF) == LinkStx;
        offCount += sim.readsOf(tag) != (holdsStartByte ? 2 : 1);
    }
    EXPECT_EQ(offCount, 0);
}

TEST_F(NetworkLink, PortsThatCannotBeReachedSayWhy)
{
    LoopbackPeer silent(LoopbackPeer::Kind::Silent);
    LoopbackPeer refuser(LoopbackPeer::Kind::TelnetRefuser);
    const int closed = freeLoopbackPort();
    struct Case {
        QString url;
        QString message;  // its start
    };
    const Case cases[] = {
        {QStringLiteral("socket://127.0.0.1:%1").arg(closed),
         QStringLiteral("Could not connect to 127.0.0.1 port %1: the connection was refused").arg(closed)},
        {QStringLiteral("rfc2217://no-such-host.invalid:4001"),
         QStringLiteral("Could not connect to no-such-host.invalid port 4001: the name no-such-host.invalid was not found.")},
        // No network here: refused or unreachable at once, or no answer within the limit.
        {QStringLiteral("socket://192.0.2.1:4001"), QStringLiteral("Could not connect to 192.0.2.1 port 4001: ")},
        {refuser.url("rfc2217"),
         QStringLiteral("Could not open 127.0.0.1 port %1: the far side refused the Telnet COM port option (RFC 2217).")
             .arg(refuser.port())},
        {silent.url("rfc2217"),
         QStringLiteral("Could not open 127.0.0.1 port %1: no answer to the Telnet COM port option (RFC 2217) within 5 "
                        "seconds.")
             .arg(silent.port())},
        // A device server that takes the connection and passes nothing on: a silent drive.
        {silent.url(), kNotResponding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        fakes.messages.clear();
        EXPECT_FALSE(goOnline(c.url));
        EXPECT_FALSE(online->isOnline());
        ASSERT_EQ(messageTexts().size(), 1) << messageTexts().join(u'\n').toStdString();
        EXPECT_TRUE(messageTexts().front().startsWith(c.message)) << messageTexts().front().toStdString();
    }
}

}  // namespace
}  // namespace vantrel::test

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
