// The progress window's logic: range and caption, completion by passes, Cancel, the closed port
// and the release of the poll counts.
#include "OnlineFixture.h"

namespace vantrel::test {
namespace {

using Monitor = OnlineFixture;

TEST_F(Monitor, RangeRunsToOnePastParamsUB)
{
    for (const int highest : {300, static_cast<int>(state.PresetsUB)}) {
        SCOPED_TRACE(highest);
        drive->model().setHighestTag(highest);
        goOnline();
        for (const TransferMode mode : {TransferMode::ReadAll, TransferMode::WriteAll}) {
            TransferMonitor monitor(*online, mode);
            EXPECT_EQ(monitor.minimum(), 0);
            EXPECT_EQ(monitor.maximum(), highest + 1);
            EXPECT_EQ(monitor.caption(), mode == TransferMode::ReadAll ? QStringLiteral("Reading Parameters from Drive")
                                                                       : QStringLiteral("Writing Parameters to Drive"));
        }
        online->GoOffLine(OffLineByUser);
    }
}

// The online file load opens the window while polling goes on. Moving the scan position then
// would store the streamed replies in the wrong records, and the end of that pass is not the end
// of the read-all.
TEST_F(Monitor, APassInFlightWhenItOpensIsNeitherMovedNorTakenForItsEnd)
{
    for (int tag = 36; tag <= 47; ++tag) {
        model.raiseReadFlag(tag);
        drive->model().setValue(tag, 1000 + tag);
    }
    drive->model().setValue(300, 77);
    goOnline();
    ASSERT_TRUE(clock.advanceUntil(
        [&] { return online->link().requestInFlight() == DriveLink::RequestKind::Read && online->link().index() == 40; },
        5000));

    online->SetAllReadFlags(1);
    std::int16_t indexAtOpen = -1;
    progress.onOpen = [&](TransferMonitor&) { indexAtOpen = online->link().index(); };
    online->showProgress(TransferMode::ReadAll);

    EXPECT_EQ(indexAtOpen, 40);
    ASSERT_TRUE(progress.shown.at(0).completed);
    for (int tag = 36; tag <= 47; ++tag)
        EXPECT_EQ(rec(tag).Value, 1000 + tag) << tag;
    EXPECT_EQ(rec(0).Value, drive->model().record(0).Value);
    EXPECT_EQ(rec(300).Value, 77);
    EXPECT_EQ(rec(40).ReadFlag, 1);
    EXPECT_EQ(rec(300).ReadFlag, 0);
}

// The quiet wait that ends a read pass is still part of it: a write-all opened then is done only
// when the drive has every queued value, not when that read pass ends.
TEST_F(Monitor, AWriteAllOpenedWhileAReadPassEndsWaitsForItsWrites)
{
    goOnline();
    ASSERT_TRUE(clock.advanceUntil([&] { return online->link().isSettling(); }, 5000));
    model.SetParameterValue(58, rec(58).Value + 1, true, false);
    const std::int32_t value = rec(58).Value;
    ASSERT_NE(drive->model().record(58).Value, value);
    online->showProgress(TransferMode::WriteAll);
    ASSERT_TRUE(progress.shown.at(0).completed);
    // The window has closed: the drive must have the value by then.
    EXPECT_EQ(driveWrites(), (std::vector<std::pair<int, std::int32_t>>{{58, value}}));
}

TEST_F(Monitor, LinkRulesRunAfterAReadAllButNotAfterACancel)
{
    drive->model().setValue(TagDriveModel, 3);  // a model rated 107 A
    const std::int32_t rated = state.ModelCurrentRating.at(3);
    ASSERT_NE(rec(TagMotorCurrent).Max, rated);

    goOnline();
    progress.cancelWhen = [&](const TransferMonitor&) { return rec(TagDriveModel).Value == 3; };
    online->SetAllReadFlags(1);
    online->showProgress(TransferMode::ReadAll);
    ASSERT_TRUE(progress.shown.at(0).cancelled);
    EXPECT_NE(rec(TagMotorCurrent).Max, rated);
    EXPECT_EQ(rec(TagDriveModel).ReadFlag, 0);

    progress.cancelWhen = {};
    online->SetAllReadFlags(1);
    online->showProgress(TransferMode::ReadAll);
    ASSERT_TRUE(progress.shown.at(1).completed);
    EXPECT_EQ(rec(TagMotorCurrent).Max, rated);
}

// The link fails during a read-all from a drive whose highest tag lies below the table's: the
// release must cover the range raised, not the wider offline one, or tag 422 stops being polled.
TEST_F(Monitor, AClosedPortEndsItWithExactlyTheRaisedCountsReleased)
{
    drive->model().setHighestTag(300);
    goOnline();
    online->SetAllReadFlags(1);
    progress.onOpen = [&](TransferMonitor&) { drive->model().faults().silent = true; };
    online->showProgress(TransferMode::ReadAll);

    ASSERT_EQ(progress.shown.size(), 1u);
    EXPECT_FALSE(progress.shown[0].completed);
    EXPECT_FALSE(port.isOpen());
    for (int tag = 0; tag <= state.PresetsUB; ++tag)
        EXPECT_EQ(rec(tag).ReadFlag, tag == TagDriveState ? 1 : 0) << tag;
}

TEST_F(Monitor, TheBarFollowsTheScanPosition)
{
    goOnline();
    online->SetAllReadFlags(1);
    online->showProgress(TransferMode::ReadAll);
    const std::vector<int>& positions = progress.shown.at(0).positions;
    ASSERT_GE(positions.size(), 2u);
    EXPECT_EQ(positions.back(), state.PresetsUB + 1);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

}  // namespace
}  // namespace vantrel::test
