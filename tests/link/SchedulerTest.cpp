// What each scan tick sends, in priority order, and the five faults of the original scheduler
// that this one does not have.
#include "link/LinkFixture.h"

#include <random>

namespace vantrel::test {
namespace {

class SchedulerTest : public LinkFixture {
protected:
    void SetUp() override
    {
        begin(plainTable(8));
        drive->model().setValue(2, 222);
    }
    // Three silent reads: the error handling sets the go-offline flag.
    void raiseGoOffLineFlag()
    {
        poll({2});
        drive->model().faults().silent = true;
        ASSERT_TRUE(clock.advanceUntil([&] { return link->goOffLineFlag(); }, 5000));
        drive->model().faults().silent = false;
        fakes.messages.clear();
    }
    static QByteArray driveCommand(int command) { return BuildPacket(CommandWrite, TagDriveCommand, command, false); }
};

TEST_F(SchedulerTest, EachTickSendsTheMostUrgentRequestFirst)
{
    struct Case {
        const char* what;
        std::uint8_t command;
        bool properties, write, read;
        QByteArray first;
    };
    const Case cases[] = {
        {"drive command before all", 2, true, true, true, hex("02 01 01 98 00 02 9A")},
        {"properties before writes and reads", 0, true, true, true, hex("02 04 00 01 05")},
        {"writes before reads", 0, false, true, true, BuildPacket(CommandWrite, 3, 33, false)},
        {"reads", 0, false, false, true, readRequest(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        goOffline();
        state.WritesPending = false;
        for (ParamRecord& r : state.Params)
            r = ParamRecord{r.Min, r.Max, r.Attributes, r.Preset, r.Value, r.Name, 0, 0};
        goOnline();
        const std::size_t from = port.sent().size();
        link->setPendingDriveCommand(c.command);
        if (c.properties)
            link->setReadPropsTag(1);
        if (c.write)
            model.SetParameterValue(3, 33, true, false);
        if (c.read)
            poll({2});
        clock.advance(ScanIntervalMs);
        ASSERT_GT(port.sent().size(), from);
        EXPECT_EQ(port.sent()[from].bytes.toHex(' '), c.first.toHex(' '));
        clock.advance(50);
    }
}

TEST_F(SchedulerTest, PropertiesAskedWhileWritesWaitGoFirstAndTheWritesFollowAtTheNextTick)
{
    model.SetParameterValue(3, 33, true, false);
    link->setReadPropsTag(1);
    clock.advance(ScanIntervalMs + 50);
    // Two replies that agree, the second asked for at once.
    EXPECT_EQ(port.allSent(), hex("02 04 00 01 05 02 04 00 01 05"));
    ASSERT_EQ(propertiesReports.size(), 1u);
    EXPECT_EQ(propertiesReports[0].Max, 8);  // tag 1's Max is the drive's highest tag
    EXPECT_EQ(link->readProperties(), propertiesReports[0]);
    EXPECT_EQ(link->readPropsTag(), 0);

    clock.advance(ScanIntervalMs);
    EXPECT_EQ(port.sent().back().bytes, BuildPacket(CommandWrite, 3, 33, false));
}

TEST_F(SchedulerTest, AnIdleLinkSendsNothingButStillEndsItsPasses)
{
    clock.advance(10 * ScanIntervalMs);
    EXPECT_TRUE(port.sent().empty());
    EXPECT_EQ(link->passCount(), 10u);
    EXPECT_TRUE(scanTimer.isActive());
}

TEST_F(SchedulerTest, AWriteQueuedDuringAReadPassGoesOutAtTheNextTick)
{
    poll({1, 2, 3, 4, 5, 6, 7, 8});
    drive->setLatencyMs(10);
    clock.advance(ScanIntervalMs + 15);  // mid-pass
    model.SetParameterValue(6, 66, true, false);
    clock.advance(150);
    // The pass read on to its end; the write waits for the next tick.
    EXPECT_EQ(port.allSent().count(static_cast<char>(LinkAck)), 7);
    EXPECT_EQ(port.sent().back().bytes, byte(LinkEot));
    clock.advance(ScanIntervalMs);
    EXPECT_EQ(port.sent().back().bytes, BuildPacket(CommandWrite, 6, 66, false));
}

// The drive re-initialises at once: the 408 write goes out with no reply expected and no timer
// armed, and the link goes down while the going-offline warning is still open.
TEST_F(SchedulerTest, ADriveCommandIsSentOnceAndTheLinkGoesDownWithoutPollingTheDrive)
{
    poll({2});
    bool timersIdle = false;
    int expectedLength = -1;
    beforeClose = [&] {
        timersIdle = !scanTimer.isActive() && !replyTimer.isActive() && !pauseTimer.isActive();
        expectedLength = port.expectedLength();
        clock.advance(3000);  // the warning box stays open for a while
    };
    link->setPendingDriveCommand(2);
    clock.advance(ScanIntervalMs);

    EXPECT_EQ(port.allSent(), hex("02 01 01 98 00 02 9A"));
    EXPECT_EQ(drive->received(), hex("02 01 01 98 00 02 9A"));
    EXPECT_TRUE(timersIdle);
    EXPECT_EQ(expectedLength, 0);
    EXPECT_EQ(offlineCalls, 1);
    EXPECT_EQ(link->pendingDriveCommand(), 0);
    EXPECT_FALSE(port.isOpen());
    clock.advance(2000);
    EXPECT_EQ(port.sent().size(), 1u);
    // The drive's acknowledgement reached a closed port and spoilt nothing.
    EXPECT_TRUE(messages().empty());
}

TEST_F(SchedulerTest, AReplyTimerFiringAfterTheCloseDoesNothing)
{
    poll({2});
    drive->model().faults().silent = true;
    clock.advance(ScanIntervalMs);
    ASSERT_TRUE(replyTimer.isActive());
    port.close();  // closed under the engine, which has not been told yet
    clock.advance(ReplyTimeoutMs);

    EXPECT_EQ(link->counters(), LinkErrorCounters{});
    EXPECT_FALSE(scanTimer.isActive());
    EXPECT_TRUE(messages().empty());
}

// Mend: a line that spoils every reply of a streamed read-all showed a box every third tag.
TEST_F(LinkFixture, ALineSpoilingEveryReplyShowsOneMessageAndTheSequenceStillFinishes)
{
    begin(plainTable(30));
    for (int tag = 0; tag <= 30; ++tag)
        model.raiseReadFlag(tag);
    drive->model().faults().spoil = ReplySpoil::BadCheck;
    drive->model().faults().spoilCount = 1000;

    // Two bad check bytes in a row may be a stream read one byte off: each pair ends its sequence,
    // and the next tag is asked for afresh after a quiet moment.
    ASSERT_TRUE(clock.advanceUntil([&] { return link->passCount() == 1; }, 5000));

    EXPECT_EQ(messages().size(), 1u);
    QByteArray wire;
    for (int tag = 0; tag < 30; tag += 2)
        wire += readRequest(tag) + byte(LinkAck) + byte(LinkEot);
    wire += readRequest(30) + byte(LinkEot);
    EXPECT_EQ(port.allSent(), wire);
    EXPECT_TRUE(link->goOffLineFlag());
    EXPECT_EQ(link->counters().BccErrorCount, 1);  // 31 errors: ten full rounds and one more
    EXPECT_EQ(offlineCalls, 0);
    clock.advance(ScanIntervalMs);
    EXPECT_EQ(offlineCalls, 1);
    EXPECT_EQ(messages().size(), 1u);
}

// Mend: after the one-second pause the scan timer was re-armed even when the port had closed.
TEST_F(SchedulerTest, ThePauseEndsWithoutTrafficWhenThePortClosedDuringIt)
{
    poll({2});
    drive->model().faults().spoil = ReplySpoil::ExtraByte;
    drive->model().faults().spoilCount = 1;
    ASSERT_TRUE(clock.advanceUntil([&] { return link->isPausing(); }, 1000));
    const std::size_t sent = port.sent().size();

    port.close();  // the port is gone before the engine hears of it
    clock.advance(SizeErrorPauseMs);
    EXPECT_FALSE(link->isPausing());
    EXPECT_FALSE(scanTimer.isActive());
    link->onScanTick();  // a stray tick on the closed port
    EXPECT_EQ(port.sent().size(), sent);
    for (const SentBytes& s : port.sent())
        EXPECT_TRUE(s.portOpen);
}

TEST_F(SchedulerTest, GoingOfflineEndsThePauseAndGoingOnlineStartsClean)
{
    poll({2});
    drive->model().faults().spoil = ReplySpoil::ExtraByte;
    drive->model().faults().spoilCount = 1;
    ASSERT_TRUE(clock.advanceUntil([&] { return link->isPausing(); }, 1000));

    goOffline();
    EXPECT_FALSE(link->isPausing());
    EXPECT_FALSE(pauseTimer.isActive());
    goOnline();
    clock.advance(ScanIntervalMs + 20 + SettleMs);
    EXPECT_EQ(port.sent().back().bytes, byte(LinkEot));
    EXPECT_EQ(state.Params[2].Value, 222);
}

// Mend: a go-offline flag or a drive command left from before going offline acted after the
// next going online.
TEST_F(SchedulerTest, GoingOfflineDropsAStaleGoOfflineFlag)
{
    raiseGoOffLineFlag();
    goOffline();  // the user, before the tick could act
    goOnline();
    EXPECT_FALSE(link->goOffLineFlag());
    const std::size_t from = port.sent().size();
    clock.advance(ScanIntervalMs + 20);
    EXPECT_EQ(offlineCalls, 1);
    EXPECT_EQ(port.sentSince(from), readRequest(2) + byte(LinkEot));
}

TEST_F(SchedulerTest, GoingOfflineDropsAPendingDriveCommand)
{
    link->setPendingDriveCommand(1);
    goOffline();
    goOnline();
    link->setReadPropsTag(1);
    clock.advance(ScanIntervalMs + 20);
    EXPECT_EQ(port.allSent(), hex("02 04 00 01 05"));
    EXPECT_EQ(drive->model().writes().size(), 0u);
}

TEST_F(SchedulerTest, ATickFindingBothTheFlagAndACommandGoesOfflineWithoutTheCommand)
{
    raiseGoOffLineFlag();
    const std::size_t from = port.sent().size();
    link->setPendingDriveCommand(1);
    clock.advance(ScanIntervalMs);
    EXPECT_EQ(offlineCalls, 1);
    EXPECT_TRUE(port.sentSince(from).isEmpty());
    EXPECT_EQ(link->pendingDriveCommand(), 0);
}

// Mend: a reply of a length no request asked for ended the program.
TEST_F(SchedulerTest, AReplyWithNoRequestInFlightTakesTheLinkDownInsteadOfEndingTheProgram)
{
    ASSERT_EQ(link->requestInFlight(), DriveLink::RequestKind::None);
#ifdef QT_NO_DEBUG
    link->onReplyReady(hex("02 00 00 01 01"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, QStringLiteral("Vantrel"));
    EXPECT_EQ(messages()[0].text, QStringLiteral("Invalid MSCOMM1.RTHRESHOLD Value in ParsePacket()"));
    EXPECT_EQ(messages()[0].icon, MessageIcon::Critical);
    EXPECT_EQ(offlineCalls, 1);
#else
    EXPECT_DEATH(link->onReplyReady(hex("02 00 00 01 01")), "reply without a request in flight");
#endif
}

// Whatever the drive sends, at whatever time, ends in a stored value, a counted error or going
// offline: never a crash, a hang, a write outside the table or bytes on a closed port.
TEST_F(LinkFixture, RandomRepliesNeverLeaveTheProtocolsOutcomes)
{
    begin(plainTable(40));
    for (int tag : {0, 1, 2, 3, 10, 11, 12, 25, 39, 40})
        model.raiseReadFlag(tag);
    const std::vector<ParamRecord> before = state.Params;

    std::mt19937 random(20240611u);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto randomReply = [&]() {
        QByteArray bytes;
        switch (pick(0, 4)) {
        case 0:  // a sound read reply for some value
            bytes = hex("0200") + BuildPacket(CommandRead, static_cast<std::int16_t>(pick(-32768, 32767)), 0, false).mid(2);
            break;
        case 1:
            bytes = byte(static_cast<std::uint8_t>(pick(0, 255)));
            break;
        default:
            for (int i = pick(0, 16); i > 0; --i)
                bytes.append(static_cast<char>(pick(0, 255)));
        }
        return bytes;
    };
    // Half of the time the drive itself answers, so passes also complete and values arrive.
    const auto honest = port.onWritten;
    port.onWritten = [&](const QByteArray& bytes) {
        if (pick(0, 1) == 0) {
            honest(bytes);
            return;
        }
        const int replies = pick(0, 2);
        for (int i = 0; i < replies; ++i)
            clock.schedule(clock.now() + pick(0, 400), [&, reply = randomReply()] { port.inject(reply); });
    };
    int reopened = 0;
    auto reopenLater = [&] {
        clock.schedule(clock.now() + 500, [&] {
            if (!port.isOpen()) {
                ++reopened;
                goOnline();
                link->setReadPropsTag(static_cast<std::int16_t>(pick(0, 45)));
            }
        });
    };
    beforeClose = reopenLater;

    const QStringList allowedTitles = {QStringLiteral("Communication Error"), QStringLiteral("Communications Error"),
                                       QStringLiteral("Write Error")};
    for (int second = 0; second < 120; ++second) {
        if (pick(0, 3) == 0)
            model.SetParameterValue(pick(0, 40), pick(-40000, 40000), true, false);
        clock.advance(1000);
        ASSERT_GE(link->index(), 0);
        ASSERT_LE(link->index(), state.ParamsUB + 1);
    }

    EXPECT_GT(reopened, 0);
    EXPECT_GT(link->passCount(), 0u);
    ASSERT_EQ(state.Params.size(), before.size());
    for (std::size_t tag = 0; tag < before.size(); ++tag) {
        EXPECT_EQ(state.Params[tag].Min, before[tag].Min);
        EXPECT_EQ(state.Params[tag].Max, before[tag].Max);
    }
    for (const RecordedMessage& m : messages())
        EXPECT_TRUE(allowedTitles.contains(m.title)) << m.title.toStdString() << ": " << m.text.toStdString();
    for (const SentBytes& s : port.sent())
        EXPECT_TRUE(s.portOpen);
}

}  // namespace
}  // namespace vantrel::test
