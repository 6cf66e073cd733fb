// The bulk flag operations and the two ways of dropping queued writes.
#include "OnlineFixture.h"

namespace vantrel::test {
namespace {

using BulkFlags = OnlineFixture;

// Tells which tags a write-all must leave alone: tags 256 to 262, the four tags 406, 407, 408 and
// 420, and any record whose attributes carry AttrReadOnly. The test below expects each of these to
// keep the flag it had before the call.
bool neverMarkedByAWriteAll(int tag, const ParamRecord& r)
{
    const bool clock = tag >= 256 && tag <= 262;
    const bool command = tag == 406 || tag == 407 || tag == 408 || tag == 420;
    return clock || command || (r.Attributes & AttrReadOnly) != 0;
}

// Tags 406, 407 and 420 are writable in the table; a write-all used to send their table values,
// so a 407 = 1 left from a Load from EE reloaded the drive over the values just written.
TEST_F(BulkFlags, AWriteAllNeverMarksTheClockReadOnlyOrCommandTags)
{
    // These preconditions make the test mean something. Tags 407 and 420 are writable in the
    // table, so only SetAllWriteFlags' own exclusion, not the read-only bit, can keep them
    // unmarked.
    ASSERT_EQ(rec(407).Attributes & AttrReadOnly, 0u);
    ASSERT_EQ(rec(420).Attributes & AttrReadOnly, 0u);
    for (const std::uint8_t newState : {WriteFlagQueued, WriteFlagBeingSet, WriteFlagNone}) {
        SCOPED_TRACE(newState);
        // other always differs from newState, so a tag the call skipped can be told apart from one
        // it set. When newState is WriteFlagNone, the table starts from WriteFlagQueued instead.
        const std::uint8_t other = newState == WriteFlagNone ? WriteFlagQueued : WriteFlagNone;
        for (ParamRecord& r : state.Params)
            r.WriteFlag = other;
        // Cleared so the last check shows whether SetAllWriteFlags itself raised WritesPending.
        // Only WriteFlagQueued is expected to raise it.
        state.WritesPending = false;

        online->SetAllWriteFlags(newState);
        // Every tag up to PresetsUB is checked, the skipped ones included, so an exclusion that is
        // too wide fails as well as one that is too narrow.
        for (int tag = 0; tag <= state.PresetsUB; ++tag)
            EXPECT_EQ(rec(tag).WriteFlag, neverMarkedByAWriteAll(tag, rec(tag)) ? other : newState) << "tag " << tag;
        EXPECT_EQ(state.WritesPending, newState == WriteFlagQueued);
    }
}

TEST_F(BulkFlags, AWriteAllStopsAtTheDrivesHighestTag)
{
    // The drive's highest tag is set before going online, so the controller learns it during
    // connection. Tag 62 is then the last one a write-all marks, and 63 stays at WriteFlagNone.
    drive->model().setHighestTag(62);
    goOnline();
    online->SetAllWriteFlags(WriteFlagQueued);
    EXPECT_EQ(rec(62).WriteFlag, WriteFlagQueued);
    EXPECT_EQ(rec(63).WriteFlag, WriteFlagNone);
}

TEST_F(BulkFlags, AnInvalidReadFlagChangeIsRefused)
{
    // A nonzero count on tag 10 shows that the refused call changes nothing: tag 10 keeps 3, tag
    // 11 keeps 0 and TagDriveState keeps its 1.
    mut(10).ReadFlag = 3;
    // Only 1 and -1 are accepted, as PollCountsNeverWrap uses them. Each of 2, -2 and 255 gives
    // exactly one critical error message and a false return.
    for (const std::int16_t newState : {std::int16_t{2}, std::int16_t{-2}, std::int16_t{255}}) {
        SCOPED_TRACE(newState);
        // Cleared each round so the size check counts only this call's message.
        fakes.messages.clear();
        EXPECT_FALSE(online->SetAllReadFlags(newState));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].title, QStringLiteral("Error"));
        EXPECT_EQ(messages()[0].text, QStringLiteral("Invalid value of NewState in Sub SetAllReadFlags."));
        EXPECT_EQ(messages()[0].icon, MessageIcon::Critical);
        EXPECT_EQ(rec(10).ReadFlag, 3);
        EXPECT_EQ(rec(11).ReadFlag, 0);
        EXPECT_EQ(rec(TagDriveState).ReadFlag, 1);
    }
}

TEST_F(BulkFlags, PollCountsNeverWrap)
{
    // Read flags act as counts clamped to 0..255. Adding 1 leaves 255 at 255 and takes tag 11 from
    // 0 to 1. Two -1 steps then take 255 to 253, and tag 11 to 0, where it stays rather than
    // wrapping. TagDriveState goes 1, 2, 0.
    mut(10).ReadFlag = 255;
    online->SetAllReadFlags(1);
    EXPECT_EQ(rec(10).ReadFlag, 255);
    EXPECT_EQ(rec(11).ReadFlag, 1);
    online->SetAllReadFlags(-1);
    online->SetAllReadFlags(-1);
    EXPECT_EQ(rec(10).ReadFlag, 253);
    EXPECT_EQ(rec(11).ReadFlag, 0);
    EXPECT_EQ(rec(TagDriveState).ReadFlag, 0);
}

// A clock write queued offline used to survive "dropping the queue": neither polled nor sent, it
// went out with the next edit and set the drive's clock back.
TEST_F(BulkFlags, DroppingTheQueueForgetsClockWritesToo)
{
    // Each case is one way of dropping the queued writes. After run, the link must be online so
    // that a new edit goes out on the next scan.
    struct Case {
        const char* path;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Read Settings from Drive",
         [this] {
             // The file question is answered false. The queued No answers the EE question that
             // follows the transfer; the last step brings the link back online for the checks.
             fileQuestionAnswers = {false};
             fakes.messages.answer(MessageResult::No);  // the EE question after the transfer
             online->mnuFileRead();
             goOnline();
         }},
        {"toggle, No",
         [this] {
             // Toggling while online takes the link down. The No and false answers choose not to
             // send or keep the queued writes.
             fakes.messages.answer(MessageResult::No);
             fileQuestionAnswers = {false};
             online->ToggleComStatus();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Queues a clock write (258 is one of the tags a write-all skips) and an ordinary write
        // before dropping the queue. After run, 258 must have no write flag and WritesPending must
        // be false.
        model.SetParameterValue(258, 3, true, false);
        model.SetParameterValue(101, 5, true, false);
        c.run();
        EXPECT_EQ(rec(258).WriteFlag, WriteFlagNone);
        EXPECT_FALSE(state.WritesPending);

        // Proves the clock write is really gone. After one edit to tag 58 and two scan intervals,
        // exactly one more write reaches the drive, and it is for tag 58, not 258.
        const std::size_t writesBefore = drive->model().writes().size();
        model.SetParameterValue(58, rec(58).Value + 1, true, false);
        clock.advance(2 * ScanIntervalMs);
        ASSERT_EQ(drive->model().writes().size(), writesBefore + 1);
        EXPECT_EQ(drive->model().writes().back().tag, 58);
        // Going offline and clearing messages gives the next case the same starting point.
        online->GoOffLine(OffLineLinkFailed);
        fakes.messages.clear();
    }
}

// Cancelling clears the flags the write-all set: tag 100 goes back to WriteFlagNone. Tag 258 was
// queued by SetParameterValue, not by the write-all, because a write-all never marks 256..262, so
// it stays queued.
TEST_F(BulkFlags, CancellingAWriteAllKeepsQueuedClockWrites)
{
    goOnline();
    model.SetParameterValue(258, 3, true, false);
    online->SetAllWriteFlags(WriteFlagQueued);
    // Makes the progress fake cancel the transfer as soon as it asks, so showProgress returns with
    // the write-all cancelled.
    progress.cancelWhen = [](const TransferMonitor&) { return true; };
    online->showProgress(TransferMode::WriteAll);
    ASSERT_TRUE(progress.shown.at(0).cancelled);
    EXPECT_EQ(rec(100).WriteFlag, WriteFlagNone);
    EXPECT_EQ(rec(258).WriteFlag, WriteFlagQueued);

    // After two scan intervals, the drive has received only the kept clock write, 258 = 3.
    clock.advance(2 * ScanIntervalMs);
    EXPECT_EQ(driveWrites(), (std::vector<std::pair<int, std::int32_t>>{{258, 3}}));
}

}  // namespace
}  // namespace vantrel::test
