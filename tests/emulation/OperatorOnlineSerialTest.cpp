// The virtual operator's Run and Stop over the real serial path: the QSerialPort adapter, Qt
// timers and the program's waiter, against the drive simulator on a pseudo-terminal.
#include "emulation/VirtualOperatorLogic.h"
#include "link/OnlineController.h"
#include "support/FakeSeam.h"
#include "support/presets_fixture.h"
#include "support/link/PtyOnline.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

TEST(OperatorOnlineSerial, RunThenStopReachTheDriveInOrder)
{
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    InMemoryPresets presets(shippedPresets());
    ASSERT_TRUE(model.InitGlobals(presets));
    PtyOnline link{shippedPresets()};
    OnlineHooks hooks;
    // The save-changes hook answers false at once, so no step of the test waits on a user.
    hooks.promptSaveChanges = [] { return false; };
    link.connect(model, fakes, std::move(hooks));
    // connect can fail through gtest assertions inside a helper, and those return only from the
    // helper; this stops the test itself.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    PtyDriveSimulator& sim = link.sim;
    OnlineController& online = *link.online;
    ASSERT_TRUE(online.GoOnLine());

    ModelParameterWriter writer(model);
    VirtualOperatorLogic panel(model, writer);
    // The values of the run-tag writes the simulated drive accepted, in arrival order; rejected
    // writes are left out.
    auto runWrites = [&] {
        std::vector<std::int32_t> values;
        sim.withModel([&](DriveModel& m) {
            for (const DriveWrite& w : m.writes())
                if (w.tag == VirtualOperatorLogic::kRunTag && w.accepted)
                    values.push_back(w.value);
        });
        return values;
    };

    panel.run();
    // Waits up to 10 s for exactly one accepted run write and for tag 239's WriteFlag to clear in
    // the model.
    EXPECT_TRUE(link.waiter.waitUntil([&] { return runWrites().size() == 1 && state.Params[239].WriteFlag == 0; }, 10'000));
    panel.stop();
    EXPECT_TRUE(link.waiter.waitUntil([&] { return runWrites().size() == 2 && state.Params[239].WriteFlag == 0; }, 10'000));
    // Two writes in order: 1 from Run, then 0 from Stop.
    EXPECT_EQ(runWrites(), (std::vector<std::int32_t>{1, 0}));
    // Any message shown to the user during the exchange fails the test with its text.
    for (const RecordedMessage& m : fakes.messages.shown())
        ADD_FAILURE() << m.text.toStdString();

    // Cleared so going off line finds no unsaved drive changes.
    state.DriveChanged = false;
    online.GoOffLine(OffLineByUser);
    fakes.seam.online = &fakes.online;
    sim.stop();
}

}  // namespace
}  // namespace vantrel::test

int main(int argc, char** argv)
{
    // Created before any test runs: the serial adapter, the Qt timers and the waiter all need an
    // application object and its event loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
