// A block window's poll demand over the real serial path: the QSerialPort adapter, Qt timers and
// the program's waiter, against the drive simulator on a pseudo-terminal, and through ser2net
// bridging it on loopback (raw TCP and Telnet).
#include "BlockOnlineScenario.h"
#include "SpecialOnlineScenario.h"
#include "link/OnlineController.h"
#include "support/FakeSeam.h"
#include "support/presets_fixture.h"
#include "support/link/NetworkServers.h"
#include "support/link/PtyOnline.h"

#include <QCoreApplication>

namespace vantrel::test {
namespace {

// These are the three ways of reaching the simulator: the pseudo-terminal directly, or ser2net's
// raw TCP port or its RFC 2217 Telnet port on loopback.
enum class Via { Pty, RawTcp, Telnet };

class BlockOnlineSerial : public ::testing::TestWithParam<Via> {};

// Both scenarios share one session.
TEST_P(BlockOnlineSerial, AnInputWindowsTagsAreReadWhileItIsOpenAndTheClockIsSetOnline)
{
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    InMemoryPresets presets(shippedPresets());
    ASSERT_TRUE(model.InitGlobals(presets));
    PtyOnline link{shippedPresets()};
    OnlineHooks hooks;
    // The save question is answered no, so going offline never waits on a dialog.
    hooks.promptSaveChanges = [] { return false; };
    link.connect(model, fakes, std::move(hooks));
    // A fatal assertion inside connect only leaves that helper. This check stops the test before
    // the simulator and the controller are used.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    PtyDriveSimulator& sim = link.sim;
    OnlineController& online = *link.online;
    Ser2net ser2net;
    // For the two ser2net cases, the bridge opens the simulator's device and the port is switched
    // to the bridge's URL before going online. The Pty case keeps the port that connect set up.
    if (GetParam() != Via::Pty) {
        QString error;
        ASSERT_TRUE(ser2net.start(sim.devicePath(), &error)) << error.toStdString();
        ASSERT_TRUE(online.setCommPort(*CommPort::fromText(GetParam() == Via::RawTcp ? ser2net.rawUrl() : ser2net.rfc2217Url())));
    }
    ASSERT_TRUE(online.GoOnLine());

    // waitUntil and runFor both go through the program's waiter. For runFor, the condition is
    // never true, so the event loop runs for the full number of milliseconds.
    const DriveAccess access{
        .setDriveValue = [&](int tag, std::int32_t value) { sim.withModel([&](DriveModel& m) { m.setValue(tag, value); }); },
        .waitUntil = [&](const std::function<bool()>& condition, int limitMs) { return link.waiter.waitUntil(condition, limitMs); },
        .runFor = [&](int ms) { link.waiter.waitUntil([] { return false; }, ms); },
    };
    expectPolledOnlyWhileOpen(model, access);
    const ClockDriveAccess clockAccess{
        .writes = [&] {
            // The simulator's write log is copied out as tag and value pairs inside withModel, so
            // the scenario reads plain data.
            std::vector<std::pair<int, std::int32_t>> writes;
            sim.withModel([&](DriveModel& m) {
                for (const DriveWrite& w : m.writes())
                    writes.emplace_back(w.tag, w.value);
            });
            return writes;
        },
        .waitUntil = access.waitUntil,
    };
    expectClockSentOnceOnline(model, clockAccess);
    for (const RecordedMessage& m : fakes.messages.shown())
        ADD_FAILURE() << m.text.toStdString();

    // DriveChanged is cleared first, so going offline finds no drive change still pending.
    state.DriveChanged = false;
    online.GoOffLine(OffLineByUser);
    fakes.seam.online = &fakes.online;
    // The bridge is stopped before the simulator, so it closes its end of the device before the
    // device goes away.
    ser2net.stop();
    sim.stop();
}

// The name generator gives each instance a readable suffix (Pty, RawTcp or Telnet) in place of its
// index.
INSTANTIATE_TEST_SUITE_P(Ports, BlockOnlineSerial, ::testing::Values(Via::Pty, Via::RawTcp, Via::Telnet), [](const auto& info) {
    return std::string(info.param == Via::Pty ? "Pty" : info.param == Via::RawTcp ? "RawTcp" : "Telnet");
});

}  // namespace
}  // namespace vantrel::test

int main(int argc, char** argv)
{
    // The QCoreApplication is created before any test runs, so Qt timers, sockets and the serial
    // port have an application to run under.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
