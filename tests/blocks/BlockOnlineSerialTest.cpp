// A block window's poll demand over the real serial path: the QSerialPort adapter, Qt timers and
// the program's waiter, against the drive simulator on a pseudo-terminal.
#include "BlockOnlineScenario.h"
#include "SpecialOnlineScenario.h"
#include "link/OnlineController.h"
#include "support/FakeSeam.h"
#include "support/presets_fixture.h"
#include "support/link/PtyOnline.h"

#include <QCoreApplication>

namespace vantrel::test {
namespace {

// Both scenarios share one pseudo-terminal session.
TEST(BlockOnlineSerial, AnInputWindowsTagsAreReadWhileItIsOpenAndTheClockIsSetOnline)
{
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    InMemoryPresets presets(shippedPresets());
    ASSERT_TRUE(model.InitGlobals(presets));
    PtyOnline link{shippedPresets()};
    OnlineHooks hooks;
    hooks.promptSaveChanges = [] { return false; };
    link.connect(model, fakes, std::move(hooks));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    PtyDriveSimulator& sim = link.sim;
    OnlineController& online = *link.online;
    ASSERT_TRUE(online.GoOnLine());

    const DriveAccess access{
        .setDriveValue = [&](int tag, std::int32_t value) { sim.withModel([&](DriveModel& m) { m.setValue(tag, value); }); },
        .waitUntil = [&](const std::function<bool()>& condition, int limitMs) { return link.waiter.waitUntil(condition, limitMs); },
        .runFor = [&](int ms) { link.waiter.waitUntil([] { return false; }, ms); },
    };
    expectPolledOnlyWhileOpen(model, access);
    const ClockDriveAccess clockAccess{
        .writes = [&] {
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

    state.DriveChanged = false;
    online.GoOffLine(OffLineByUser);
    fakes.seam.online = &fakes.online;
    sim.stop();
}

}  // namespace
}  // namespace vantrel::test

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
