// A pass on the wire: the streamed read sequence and the write chain, byte for byte.
#include "link/LinkFixture.h"
#include "model/ModelFixture.h"

namespace vantrel::test {
namespace {

constexpr std::int64_t FirstPass = ScanIntervalMs + 50;  // the first tick and its replies

class ReadSequenceTest : public LinkFixture {
protected:
    void SetUp() override
    {
        begin(plainTable(20));
        poll({10, 11, 12, 20});
        for (int tag : {10, 11, 12, 20})
            drive->model().setValue(tag, tag == 11 ? -110 : tag * 10);
    }
};

TEST_F(ReadSequenceTest, StreamsConsecutiveTagsAndSkipsGapsWithAFreshRequest)
{
    clock.advance(FirstPass);

    EXPECT_EQ(port.allSent().toHex(' '), (readRequest(10) + byte(LinkAck) + byte(LinkAck) + byte(LinkEot) +
                                          readRequest(20) + byte(LinkEot)).toHex(' '));
    EXPECT_EQ(state.Params[10].Value, 100);
    EXPECT_EQ(state.Params[11].Value, -110);
    EXPECT_EQ(state.Params[12].Value, 120);
    EXPECT_EQ(state.Params[20].Value, 200);
    EXPECT_EQ(link->passCount(), 1u);
    EXPECT_EQ(link->index(), 21);
    // The next pass starts 300 ms after this one ended, with nothing in between.
    EXPECT_TRUE(scanTimer.isActive());
    EXPECT_EQ(link->requestInFlight(), DriveLink::RequestKind::None);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ReadSequenceTest, APolledTagWithAQueuedWriteIsStreamedButKeepsItsQueuedValue)
{
    state.Params[11].Value = 77;
    state.Params[11].WriteFlag = WriteFlagQueued;  // queued, but no write pass asked for yet

    clock.advance(FirstPass);

    EXPECT_EQ(port.allSent(), readRequest(10) + byte(LinkAck) + byte(LinkAck) + byte(LinkEot) + readRequest(20) +
                                  byte(LinkEot));
    EXPECT_EQ(state.Params[11].Value, 77);
    EXPECT_EQ(state.Params[12].Value, 120);
}

TEST_F(ReadSequenceTest, AReplyArrivingAfterItsTimeoutIsNotTakenForTheNextRequestsReply)
{
    drive->setLatencyMs(ReplyTimeoutMs + 30);
    clock.advance(ScanIntervalMs + 1);  // the request for tag 10 is out
    drive->setLatencyMs(2);
    clock.advance(ReplyTimeoutMs + 30);  // timed out, then its reply came
    ASSERT_EQ(link->counters().NoResponseCount, 1);

    clock.advance(ScanIntervalMs + 50);

    EXPECT_EQ(state.Params[10].Value, 100);
    EXPECT_EQ(state.Params[11].Value, -110);
    EXPECT_EQ(state.Params[12].Value, 120);
    EXPECT_EQ(state.Params[20].Value, 200);
    EXPECT_EQ(link->passCount(), 1u);
}

TEST_F(ReadSequenceTest, TheLastTagOfTheTableEndsTheSequenceWithNoFurtherRequest)
{
    model.lowerReadFlag(10);
    model.lowerReadFlag(11);
    model.lowerReadFlag(12);
    clock.advance(FirstPass);
    EXPECT_EQ(port.allSent(), readRequest(20) + byte(LinkEot));
    clock.advance(ScanIntervalMs - 60);
    EXPECT_EQ(port.sent().size(), 2u);
}

class WriteChainTest : public LinkFixture {
protected:
    void SetUp() override { begin(plainTable(12)); }
    void queue(int tag, std::int32_t value) { model.SetParameterValue(tag, value, true, false); }
    static QByteArray writeRequest(int tag, std::int32_t value)
    {
        return BuildPacket(CommandWrite, static_cast<std::int16_t>(tag), value, false);
    }
};

TEST_F(WriteChainTest, EachAcknowledgementSendsTheNextQueuedWriteAtOnce)
{
    queue(3, 33);
    queue(5, -5);
    queue(9, 99);

    clock.advance(FirstPass);

    ASSERT_EQ(port.sent().size(), 3u);
    EXPECT_EQ(port.allSent(), writeRequest(3, 33) + writeRequest(5, -5) + writeRequest(9, 99));
    // No gap: each write leaves when the previous acknowledgement arrives (2 ms latency).
    EXPECT_EQ(port.sent()[1].at, port.sent()[0].at + 2);
    EXPECT_EQ(port.sent()[2].at, port.sent()[1].at + 2);
    EXPECT_EQ(drive->model().value(5, clock.now()), -5);
    EXPECT_EQ(writeReports, (std::vector<WriteReport>{{3, true}, {5, true}, {9, true}}));
    for (int tag : {3, 5, 9})
        EXPECT_EQ(state.Params[static_cast<std::size_t>(tag)].WriteFlag, WriteFlagNone) << tag;

    // The next tick's search finds nothing more to write; the one after it reads again.
    clock.advance(ScanIntervalMs);
    EXPECT_FALSE(state.WritesPending);
    EXPECT_EQ(port.sent().size(), 3u);
}

TEST_F(WriteChainTest, AnEditMadeBelowTheChainWhileItsLastWriteIsInFlightIsStillSent)
{
    drive->setLatencyMs(10);
    queue(9, 99);
    clock.advance(ScanIntervalMs + 5);  // the write of tag 9 is out, its acknowledgement not yet in
    queue(3, 33);

    clock.advance(5 + 2 * ScanIntervalMs);

    EXPECT_EQ(port.allSent(), writeRequest(9, 99) + writeRequest(3, 33));
    EXPECT_EQ(drive->model().value(3, clock.now()), 33);
    EXPECT_EQ(state.Params[3].WriteFlag, WriteFlagNone);
    EXPECT_FALSE(state.WritesPending);
}

TEST_F(WriteChainTest, AnEditOfTheTagWhoseWriteIsInFlightIsSentAfterTheAcknowledgement)
{
    poll({5});  // a polled tag: a lost edit would be overwritten by the drive's older value
    drive->setLatencyMs(10);
    queue(5, 55);
    clock.advance(ScanIntervalMs + 5);  // 55 is out, its acknowledgement not yet in
    queue(5, 56);

    clock.advance(5 + 3 * ScanIntervalMs);

    EXPECT_EQ(port.allSent(), writeRequest(5, 55) + writeRequest(5, 56) + readRequest(5) + byte(LinkEot));
    EXPECT_EQ(drive->model().value(5, clock.now()), 56);
    EXPECT_EQ(state.Params[5].Value, 56);
    EXPECT_EQ(state.Params[5].WriteFlag, WriteFlagNone);
    EXPECT_FALSE(state.WritesPending);
    EXPECT_EQ(writeReports, (std::vector<WriteReport>{{5, true}, {5, true}}));
}

TEST_F(WriteChainTest, ThreeRefusalsDropOnlyThatTagWithTheWriteErrorMessage)
{
    drive->model().faults().refusedTags = {5};
    queue(3, 33);
    queue(5, -5);
    queue(9, 99);

    clock.advance(FirstPass + 4 * ScanIntervalMs);

    EXPECT_EQ(port.allSent(), writeRequest(3, 33) + writeRequest(5, -5) + writeRequest(5, -5) + writeRequest(5, -5) +
                                  writeRequest(9, 99));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, QStringLiteral("Write Error"));
    EXPECT_EQ(messages()[0].text, QStringLiteral("Could not write value of -5 to (5) Param 5"));
    EXPECT_EQ(messages()[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(messages()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(writeReports, (std::vector<WriteReport>{{3, true}, {5, false}, {9, true}}));
    EXPECT_EQ(state.Params[5].WriteFlag, WriteFlagNone);
    EXPECT_EQ(state.Params[5].Value, -5);  // the PC keeps the value the drive would not take
    EXPECT_EQ(link->counters().WriteRetryCount, 0);
}

TEST_F(WriteChainTest, ASignedValueTheWireCannotCarryIsDroppedWithTheMessage)
{
    queue(4, 40000);
    queue(6, 6);

    clock.advance(FirstPass);

    EXPECT_EQ(port.allSent(), writeRequest(6, 6));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, QStringLiteral("Write Error"));
    EXPECT_EQ(messages()[0].text, QStringLiteral("Could not write value of 40000 to (4) Param 4"));
    EXPECT_EQ(state.Params[4].WriteFlag, WriteFlagNone);
    EXPECT_EQ(writeReports, (std::vector<WriteReport>{{4, false}, {6, true}}));
}

class WriteLinkRuleTest : public LinkFixture {
protected:
    void SetUp() override { begin(driveLikeTable(60)); }
};

TEST_F(WriteLinkRuleTest, AnAcknowledgementRunsTheLinkRulesOfTheTagLastEdited)
{
    // Tag 1 routes to tag 38 (0..4095); its dependents 8 and 15 take that range once its rules run.
    state.Params[1].Value = 38;
    state.ModifyTag = 1;
    model.SetParameterValue(50, 5, true, false);
    ASSERT_NE(state.Params[8].Max, 4095);

    clock.advance(FirstPass);

    EXPECT_EQ(writeReports, (std::vector<WriteReport>{{50, true}}));
    for (int dependent : {8, 15}) {
        EXPECT_EQ(state.Params[static_cast<std::size_t>(dependent)].Min, 0) << dependent;
        EXPECT_EQ(state.Params[static_cast<std::size_t>(dependent)].Max, 4095) << dependent;
    }
}

}  // namespace
}  // namespace vantrel::test
