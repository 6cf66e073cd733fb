// The special windows against the fake drive on the manual clock: the clock written online, no
// clock and no clear-fault command carried from offline into a write-all, the fault history read
// only while the Fault Log is open.
#include "SpecialOnlineScenario.h"
#include "blocks/BlockWindowModel.h"
#include "blocks/FaultLog.h"
#include "blocks/windows/BlockWindows.h"
#include "link/OnlineFixture.h"

namespace vantrel::test {
namespace {

class SpecialWindowsOnlineTest : public OnlineFixture {
protected:
    ClockDriveAccess access()
    {
        return {.writes = [this] { return driveWrites(); },
                .waitUntil = [this](const std::function<bool()>& condition, int limitMs) {
                    return clock.advanceUntil(condition, limitMs);
                }};
    }
};

TEST_F(SpecialWindowsOnlineTest, OnlineSetToSystemSendsEachClockTagOnce)
{
    goOnline();
    expectClockSentOnceOnline(model, access());
    EXPECT_TRUE(messages().empty());
}

TEST_F(SpecialWindowsOnlineTest, OfflineClockAndClearFaultNeverReachADriveInTheWriteAll)
{
    blocks::SetDriveClockToSystem(model, QDateTime(QDate(2005, 1, 2), QTime(13, 4, 5)));
    blocks::ClearFault(model);
    mut(100).Value = -120'00;  // a setting that the write-all does send
    fakes.messages.answer(MessageResult::Yes);
    online->ToggleComStatus();
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(messageTexts(), std::vector<QString>{kWriteQuestion});
    clock.advance(3'000);
    EXPECT_EQ(drive->model().record(100).Value, -120'00);
    for (int tag : {256, 257, 258, 259, 260, 261, 262, 420})
        EXPECT_FALSE(driveWasWritten(tag)) << tag;
    state.DriveChanged = false;
}

TEST_F(SpecialWindowsOnlineTest, TheFaultHistoryIsReadWhileTheFaultLogIsOpen)
{
    goOnline();
    auto window = std::make_unique<blocks::BlockWindowModel>(model, blocks::faultLogWindow());
    for (int tag = blocks::kFaultHistoryFirst; tag <= blocks::kFaultHistoryLast; ++tag)
        drive->model().setValue(tag, tag - 250);
    EXPECT_TRUE(clock.advanceUntil(
        [this] {
            for (int tag = blocks::kFaultHistoryFirst; tag <= blocks::kFaultHistoryLast; ++tag)
                if (rec(tag).Value != tag - 250)
                    return false;
            return true;
        },
        10'000));
    window.reset();
    std::vector<int> released;
    for (int tag = blocks::kFaultHistoryFirst; tag <= blocks::kFaultHistoryLast; ++tag) {
        if (rec(tag).ReadFlag > 0)
            continue;  // polled by the scan for its own reasons
        released.push_back(tag);
        drive->model().setValue(tag, tag - 240);
    }
    EXPECT_GE(released.size(), 30u);
    clock.advance(3'000);
    for (int tag : released)
        EXPECT_EQ(rec(tag).Value, tag - 250) << tag;
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace vantrel::test
