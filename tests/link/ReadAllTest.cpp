// The read-all: it ends only when every tag has been read with a good check since it began, or
// when the link goes offline, or on Cancel; the counts it raised are released exactly once.
#include "OnlineFixture.h"

#include <algorithm>
#include <set>

namespace vantrel::test {
namespace {

class ReadAll : public OnlineFixture {
protected:
    // The tags the drive has sent a read reply for since the given position in its record.
    std::set<int> tagsReadSince(std::size_t from) const
    {
        std::set<int> tags;
        const auto& reads = drive->model().reads();
        for (std::size_t i = from; i < reads.size(); ++i)
            tags.insert(reads[i].tag);
        return tags;
    }
    // Every poll count back where it was before the read-all: tag 422 at 1, every other at 0.
    bool countsReleased() const
    {
        for (int tag = 0; tag <= state.ParamsUB; ++tag)
            if (rec(tag).ReadFlag != (tag == TagDriveState ? 1 : 0))
                return false;
        return true;
    }
};

// However long the start-up takes between the properties exchange and the progress window (a
// message box, a slow machine), the window closes only after every tag has been read.
TEST_F(ReadAll, EndsOnlyAfterEveryTagWhateverTheTimingOfTheFirstPass)
{
    for (int delayMs = 0; delayMs <= 700; delayMs += 3) {
        SCOPED_TRACE(delayMs);
        goOnline();
        clock.advance(delayMs);
        const std::size_t readsBefore = drive->model().reads().size();
        std::set<int> readAtClose;
        progress.onOpen = [&](TransferMonitor&) {};
        ASSERT_TRUE(online->SetAllReadFlags(1));
        online->showProgress(TransferMode::ReadAll);
        readAtClose = tagsReadSince(readsBefore);
        ASSERT_EQ(progress.shown.back().completed, true);
        EXPECT_EQ(readAtClose.size(), static_cast<std::size_t>(state.ParamsUB + 1)) << "delay " << delayMs;
        EXPECT_TRUE(countsReleased());
        online->GoOffLine(OffLineByUser);
        if (HasFailure())
            break;
    }
}

// A block window's sequence is under way when the read-all begins: the replies that came before
// it are no part of it, so those tags are read again before it ends.
TEST_F(ReadAll, RepliesFromBeforeItBeganDoNotCount)
{
    for (int tag = 0; tag < 10; ++tag)
        model.raiseReadFlag(tag);
    goOnline();
    ASSERT_TRUE(clock.advanceUntil(
        [&] { return online->link().requestInFlight() == DriveLink::RequestKind::Read && online->link().index() == 5; },
        5000));
    std::size_t readsAtOpen = 0;
    progress.onOpen = [&](TransferMonitor&) { readsAtOpen = drive->model().reads().size(); };
    ASSERT_TRUE(online->SetAllReadFlags(1));
    online->showProgress(TransferMode::ReadAll);

    ASSERT_TRUE(progress.shown.back().completed);
    EXPECT_EQ(tagsReadSince(readsAtOpen).size(), static_cast<std::size_t>(state.ParamsUB + 1));
    for (int tag = 0; tag < 10; ++tag)
        model.lowerReadFlag(tag);
    EXPECT_TRUE(countsReleased());
}

// Values apart from the PC's table on every tag, so a tag never read shows.
class ReadAllApart : public ReadAll {
protected:
    void SetUp() override
    {
        ReadAll::SetUp();
        for (int tag = 0; tag <= state.PresetsUB; ++tag)
            drive->model().setValue(tag, 5000 + tag);
        goOnline();
    }
    // The link rules that run after a read-all re-derive 38-47 from the freshly read links and
    // 122-123 from the model: those are left out.
    std::string unread() const
    {
        std::string missing;
        for (int tag = 0; tag <= state.ParamsUB; ++tag)
            if (!(tag >= 38 && tag <= 47) && tag != 122 && tag != 123 && rec(tag).Value != 5000 + tag &&
                missing.size() < 200)
                missing += std::to_string(tag) + " ";
        return missing;
    }
    void readAll()
    {
        ASSERT_TRUE(online->SetAllReadFlags(1));
        online->showProgress(TransferMode::ReadAll);
    }
};

// Mend: with a bad check byte on every other reply (never three in a row, so the link stays
// online) the window closed after one pass with half the values never read.
TEST_F(ReadAllApart, ABadCheckOnEveryOtherReplyEndsOnlyWhenEveryTagHasBeenRead)
{
    drive->model().faults().spoil = ReplySpoil::BadCheck;
    drive->model().faults().spoilEvery = 2;
    readAll();

    ASSERT_EQ(progress.shown.size(), 1u);
    EXPECT_TRUE(progress.shown[0].completed);
    EXPECT_EQ(unread(), "");
    EXPECT_TRUE(countsReleased());
    EXPECT_TRUE(online->isOnline());
    EXPECT_TRUE(messages().empty());
    // The bar follows the tags read, up to the end.
    const std::vector<int>& positions = progress.shown[0].positions;
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), state.ParamsUB + 1);
}

// Mend: every fault restarted the pass at tag 0 after the pause, so a reply of the wrong length
// every 7 replies kept the window open for ever. Whole (a 6-byte burst, the one-second pause) or
// byte by byte (the surplus comes after the reply has been handed over).
TEST_F(ReadAllApart, AWrongLengthEverySevenRepliesStillCompletes)
{
    for (const bool perByte : {false, true}) {
        SCOPED_TRACE(perByte ? "byte by byte" : "whole replies");
        for (int tag = 0; tag <= state.ParamsUB; ++tag)
            mut(tag).Value = -1;
        drive->setPerByte(perByte);
        drive->model().faults().spoil = ReplySpoil::ExtraByte;
        drive->model().faults().spoilEvery = 7;
        readAll();

        EXPECT_TRUE(progress.shown.back().completed);
        EXPECT_EQ(unread(), "");
        EXPECT_TRUE(countsReleased());
        EXPECT_TRUE(online->isOnline());
        EXPECT_TRUE(messages().empty());
    }
}

// Cancel and a link that goes down end the window; the counts raised are lowered exactly once,
// and a window's own poll count stays.
TEST_F(ReadAllApart, CancelAndGoingOfflineReleaseTheCountsExactlyOnce)
{
    model.raiseReadFlag(40);  // a block window polls tag 40
    drive->setLatencyMs(20);
    progress.cancelWhen = [&](const TransferMonitor& m) { return m.position() > 0; };
    readAll();
    ASSERT_TRUE(progress.shown.back().cancelled);
    EXPECT_FALSE(progress.shown.back().completed);
    EXPECT_EQ(rec(40).ReadFlag, 1);
    model.lowerReadFlag(40);
    EXPECT_TRUE(countsReleased());
    EXPECT_NE(unread(), "");

    progress.cancelWhen = {};
    progress.onOpen = [&](TransferMonitor&) {
        clock.schedule(clock.now() + 500, [&] { drive->model().faults().silent = true; });
    };
    readAll();
    EXPECT_FALSE(progress.shown.back().completed);
    EXPECT_FALSE(online->isOnline());
    fakes.messages.clear();
    EXPECT_TRUE(countsReleased());
}

}  // namespace
}  // namespace vantrel::test
