// The recorder on the manual clock: rounds at the line's pace, the scan's passes for the windows
// that poll kept on time beside it, rounds handed on only once the link has proven the line was
// in step, and rounds cut short or read out of step never handed on.
#include "record/RecordFixture.h"

namespace vantrel::test {
namespace {

class RecorderTest : public RecordFixture {
protected:
    void SetUp() override
    {
        begin(plainTable(20));
        for (int tag = 0; tag <= 20; ++tag)
            drive->model().setValue(tag, 1000 + tag);
    }
    // The reads the drive answered, in order, from the given position of its log.
    std::vector<int> readTags(std::size_t from = 0) const
    {
        std::vector<int> tags;
        const auto& reads = drive->model().reads();
        for (std::size_t i = from; i < reads.size(); ++i)
            tags.push_back(reads[i].tag);
        return tags;
    }
};

TEST_F(RecorderTest, ReadsTheTagsRoundAfterRoundOneRequestEachTheNextAsTheReplyArrives)
{
    // The fake drive answers 2 ms after a request: a round of three tags takes 6 ms, and after
    // every SpareReadsPerProofMax reads the quiet wait that proves them.
    record({7, 3, 12});
    clock.advance(1200);
    finish();

    const std::vector<SinkEvent> rounds = sink.rounds();
    EXPECT_EQ(sink.gaps(), 0);
    ASSERT_GE(rounds.size(), 195u);
    ASSERT_LE(rounds.size(), 200u);
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rounds[i].values, (std::vector<std::int32_t>{1007, 1003, 1012}));
        const auto reads = static_cast<std::int64_t>(3 * i);
        EXPECT_EQ(rounds[i].timeMs, 2 * reads + SettleMs * (reads / SpareReadsPerProofMax));
    }
    // Fresh single-tag requests only, in the recording's order: no streamed reads, no 0x04.
    QByteArray expected;
    for (int tag : readTags())
        expected += readRequest(tag);
    EXPECT_EQ(port.allSent(), expected);
    const std::vector<int> tags = readTags();
    for (std::size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(tags[i], (std::vector<int>{7, 3, 12})[i % 3]);
}

TEST_F(RecorderTest, ValuesFollowTheDriveSignedAndUnsigned)
{
    model.writableRecord(4)->Attributes |= AttrUnsigned;
    drive->model().setValue(4, 65000);
    drive->model().setValue(5, -3);
    record({4, 5});
    clock.advance(20);
    drive->model().setValue(5, 77);
    clock.advance(20);
    finish();
    const std::vector<SinkEvent> rounds = sink.rounds();
    ASSERT_GE(rounds.size(), 8u);
    EXPECT_EQ(rounds.front().values, (std::vector<std::int32_t>{65000, -3}));
    EXPECT_EQ(rounds.back().values, (std::vector<std::int32_t>{65000, 77}));
}

// Windows that poll keep their refresh: every pass comes a scan interval after the last, late by
// at most the one spare read that was on its way; the recorder has the line in between.
TEST_F(RecorderTest, PassesForPollingWindowsKeepTheirPaceWhileTheRecorderTakesTheRest)
{
    poll({1, 2, 15, 16, 17});
    record({7, 3});
    const std::int64_t start = clock.now();
    const std::size_t from = drive->model().reads().size();
    clock.advance(5000);

    std::vector<std::int64_t> passStarts;
    const auto& reads = drive->model().reads();
    for (std::size_t i = from; i < reads.size(); ++i)
        if (reads[i].tag == 1)
            passStarts.push_back(reads[i].atMs);
    ASSERT_GE(passStarts.size(), 14u);
    for (std::size_t i = 1; i < passStarts.size(); ++i) {
        SCOPED_TRACE(i);
        const std::int64_t apart = passStarts[i] - passStarts[i - 1];
        // The pass itself (five tags streamed, then the quiet wait), the interval, one spare read.
        EXPECT_LE(apart, 2 * 5 + SettleMs + ScanIntervalMs + 4);
        EXPECT_GE(apart, ScanIntervalMs);
    }
    // Twice a second the windows see values no older than one pass.
    drive->model().setValue(16, -16);
    clock.advance(500);
    EXPECT_EQ(model.record(16).Value, -16);
    // The recorder had nearly all of the rest: a round is 4 ms. The passes read nothing new after
    // the first, and so end without the quiet wait (they take some 3% of the line); the
    // recorder's own quiet waits come a second apart (some 2%).
    finish();
    const double lineShare = static_cast<double>(sink.rounds().size()) * 4 / static_cast<double>(clock.now() - start);
    EXPECT_GT(lineShare, 0.93) << sink.rounds().size() << " rounds";
    EXPECT_EQ(sink.gaps(), 0);
    for (const SinkEvent& e : sink.rounds())
        EXPECT_EQ(e.values, (std::vector<std::int32_t>{1007, 1003}));
}

// A noisy line spoils spare replies every few reads: each costs the recorder a round, never the
// windows' pace. Only the third error in a row would hold the scan for its message.
TEST_F(RecorderTest, PassesKeepTheirPaceWhenTheLineSpoilsTheRecordersReplies)
{
    struct Case {
        const char* what;
        ReplySpoil spoil;
        int every;
    };
    const Case cases[] = {
        {"a bad check byte in every 5th reply", ReplySpoil::BadCheck, 5},
        {"a surplus byte after every 7th reply", ReplySpoil::ExtraByte, 7},
        {"every 9th reply one byte short", ReplySpoil::MissingByte, 9},
    };
    poll({15});
    drive->setPerByte(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record({7, 3});
        DriveFaults& f = drive->model().faults();
        f.spoil = c.spoil;
        f.spoilEvery = c.every;
        f.lateUs = 500;
        const std::uint32_t passes = link->passCount();
        drive->model().setValue(15, -15 - static_cast<int>(passes));
        clock.advance(3000);
        // A pass each scan interval, late by at most a spare read's time-out and a quiet wait.
        EXPECT_GE(link->passCount() - passes, 3000u / (ScanIntervalMs + ReplyTimeoutMs + SettleMs));
        EXPECT_EQ(model.record(15).Value, -15 - static_cast<int>(passes));
        EXPECT_EQ(offlineCalls, 0);
        EXPECT_TRUE(messages().empty());
        EXPECT_GT(sink.rounds().size(), 10u);
        recorder->stop();
        f = {};
        clock.advance(1000);
    }
}

// The quiet wait after a pass proves its replies aligned before their values are stored. A pass
// that read only what the table holds stores nothing, and lends the line at once; one that read
// a new value, or a value a read-all waits for, waits first.
TEST_F(RecorderTest, APassThatReadNothingNewLendsTheLineAtOnce)
{
    struct Case {
        const char* what;
        std::function<void()> before;
        bool quietWait;
    };
    const Case cases[] = {
        {"nothing new", [] {}, false},
        {"a value changed", [this] { drive->model().setValue(16, -16); }, true},
        {"a read-all under way",
         [this] {
             for (int tag = 0; tag <= 20; ++tag)
                 model.raiseReadFlag(tag);
             link->beginReadAll(20);
         },
         true},
    };
    poll({15, 16, 17});
    record({7, 3});
    clock.advance(2 * ScanIntervalMs);  // the first passes have stored the drive's values
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // The end of the next pass, and the first request after it.
        const std::size_t from = port.sent().size();
        std::size_t eot = 0;
        ASSERT_TRUE(clock.advanceUntil(
            [&] {
                for (std::size_t i = from; i < port.sent().size(); ++i)
                    if (port.sent()[i].bytes == byte(LinkEot))
                        eot = i;
                return eot != 0;
            },
            2 * ScanIntervalMs));
        clock.advance(SettleMs + 10);
        std::int64_t next = -1;
        for (std::size_t i = eot + 1; i < port.sent().size() && next < 0; ++i)
            if (port.sent()[i].bytes.startsWith(byte(LinkStx)))
                next = port.sent()[i].at;
        ASSERT_GE(next, 0);
        const std::int64_t idle = next - port.sent()[eot].at;
        if (c.quietWait)
            EXPECT_GE(idle, SettleMs);
        else
            EXPECT_EQ(idle, 0);
        link->endReadAll();
        EXPECT_EQ(model.record(16).Value, drive->model().record(16).Value);
    }
    EXPECT_EQ(sink.gaps(), 0);
}

struct FaultCase {
    const char* what;
    ReplySpoil spoil;
    int count;
    std::int64_t lateUs;
    int position = -1;
};

// A reply spoilt on the line costs a retry within its round, not the round: every round comes
// whole, and no value read one byte off is handed on.
TEST_F(RecorderTest, ASpoiltReplyCostsARetryAndNoValueIsInvented)
{
    const FaultCase cases[] = {
        {"bad check byte", ReplySpoil::BadCheck, 1, 0},
        {"no reply", ReplySpoil::Drop, 1, 0},
        {"one byte too many", ReplySpoil::ExtraByte, 1, 0},
        {"one byte too many, late", ReplySpoil::ExtraByte, 1, 1500},
        {"one byte too few", ReplySpoil::MissingByte, 1, 0},
        {"a byte corrupted", ReplySpoil::CorruptByte, 1, 0},
        {"two replies without answer", ReplySpoil::Drop, 2, 0},
        // A drive or a machine too busy for the line: the whole reply after the time limit, or
        // its last byte, and the next reply behind it.
        {"a whole reply late", ReplySpoil::LateByte, 1, 300'000, 0},
        {"a reply's last byte late", ReplySpoil::LateByte, 1, 300'000},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        sink.events.clear();
        record({7, 3, 12});
        ASSERT_TRUE(clock.advanceUntil([&] { return !sink.events.empty(); }, 3000)) << "the first proof";
        DriveFaults& faults = drive->model().faults();
        faults.spoil = c.spoil;
        faults.spoilCount = c.count;
        faults.lateUs = c.lateUs;
        faults.position = c.position;
        clock.advance(2000);
        finish();
        faults = {};

        EXPECT_EQ(sink.gaps(), 0);
        EXPECT_EQ(offlineCalls, 0);
        ASSERT_GE(sink.events.size(), 20u);
        std::int64_t last = -1;
        for (const SinkEvent& e : sink.events) {
            EXPECT_GT(e.timeMs, last);
            last = e.timeMs;
            EXPECT_EQ(e.values, (std::vector<std::int32_t>{1007, 1003, 1012}));
        }
        clock.advance(1000);  // the line settles before the next case
    }
}

// A round that meets more failed reads than its retries is given up as a gap; the recording goes
// on, and resumes whole rounds once the line is clean.
TEST_F(RecorderTest, ARoundWhoseRetriesFailIsAGap)
{
    const std::vector<int> tags{7, 3, 12, 13, 14, 15, 16, 17};
    record(tags);
    ASSERT_TRUE(clock.advanceUntil([&] { return !sink.events.empty(); }, 3000)) << "the first proof";
    // Every other reply spoilt: a round of eight tags meets about eight failures, and the good
    // replies between them keep the link up.
    DriveFaults& faults = drive->model().faults();
    faults.spoil = ReplySpoil::BadCheck;
    faults.spoilEvery = 2;
    clock.advance(1000);
    faults = {};
    const std::size_t rounds = sink.rounds().size();
    clock.advance(1000);
    finish();
    EXPECT_GE(sink.gaps(), 1);
    EXPECT_EQ(offlineCalls, 0);
    EXPECT_GT(sink.rounds().size(), rounds + 20) << "whole rounds again once the line is clean";
    for (const SinkEvent& e : sink.rounds())
        EXPECT_EQ(e.values, (std::vector<std::int32_t>{1007, 1003, 1012, 1013, 1014, 1015, 1016, 1017}));
    EXPECT_GT(recorder->spoiltCount(), 10u);
    EXPECT_GT(recorder->readCount(), recorder->spoiltCount());
}

// Values whose two bytes XOR to 2 pass their check when read one byte off: 769 (0x0301) read late
// gives 3, 512 gives 2, 1030 gives 4, -513 (0xFDFF) gives 253. A surplus byte that arrives once the
// next request has gone out (the paced line) shifts every reply after it, and each still passes.
class ShiftedLineTest : public RecorderTest {
protected:
    const std::vector<int> tags{4, 5, 6, 8};
    const std::vector<std::int32_t> values{769, 512, 1030, -513};

    void SetUp() override
    {
        RecorderTest::SetUp();
        for (std::size_t i = 0; i < tags.size(); ++i)
            drive->model().setValue(tags[i], values[i]);
        drive->setPerByte(true);
    }
    void surplusAfter(int every, int count = 0)
    {
        DriveFaults& f = drive->model().faults();
        f.spoil = ReplySpoil::ExtraByte;
        f.spoilEvery = every;
        f.spoilCount = count;
        f.lateUs = 500;
    }
    // Every round the sink had holds the drive's values.
    void expectOnlyTheDrivesValues()
    {
        for (const SinkEvent& e : sink.rounds())
            ASSERT_EQ(e.values, values) << "round at " << e.timeMs << " ms";
    }
    // The requests of the recorder in order, and the runs of them between its quiet waits.
    std::vector<int> readsBetweenQuietWaits(std::size_t from) const
    {
        std::vector<int> runs{0};
        std::int64_t last = -1;
        for (std::size_t i = from; i < port.sent().size(); ++i) {
            const SentBytes& s = port.sent()[i];
            if (!s.bytes.startsWith(byte(LinkStx)))
                continue;
            if (last >= 0 && s.at - last >= SettleMs)
                runs.push_back(0);
            ++runs.back();
            last = s.at;
        }
        return runs;
    }
};

TEST_F(ShiftedLineTest, ASurplusByteCostsARetryNeverAWrongValueAndTheRecordingGoesOn)
{
    struct Case {
        const char* what;
        int every;
        int count;
    };
    const Case cases[] = {
        {"one surplus byte", 0, 1},
        {"after every 7th reply", 7, 0},
        {"after every 13th reply", 13, 0},
        {"after every 29th reply", 29, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.events.clear();
        record(tags);
        ASSERT_TRUE(clock.advanceUntil([&] { return !sink.events.empty(); }, 3000)) << "the first proof";
        const std::int64_t faultsFrom = recorder->elapsedMs();
        surplusAfter(c.every, c.count);
        clock.advance(3000);
        finish();
        drive->model().faults() = {};

        expectOnlyTheDrivesValues();
        EXPECT_EQ(sink.gaps(), 0);
        EXPECT_GE(recorder->spoiltCount(), 1u);
        EXPECT_EQ(offlineCalls, 0);
        EXPECT_TRUE(messages().empty()) << messages().front().text.toStdString();
        // Rounds go on to the end, proven between the faults.
        const std::vector<SinkEvent> rounds = sink.rounds();
        std::size_t after = 0;
        for (const SinkEvent& e : rounds)
            after += e.timeMs > faultsFrom ? 1 : 0;
        EXPECT_GE(rounds.back().timeMs, faultsFrom + 2700) << after << " rounds, " << sink.gaps() << " gaps";
        EXPECT_GT(after, 20u);
        clock.advance(1000);
    }
}

// One quiet wait proves everything read since the last: a clean line has one every
// SpareReadsPerProofMax reads, at the end of a round. A fault brings the next after half as many
// reads as came clean before it, and each clean one doubles them again: a single fault on a clean
// line keeps the long ones, a line with a fault every few replies gets short ones.
TEST_F(ShiftedLineTest, TheQuietWaitsFollowHowOftenTheLineFails)
{
    record(tags);
    clock.advance(4 * 2 * SpareReadsPerProofMax);
    std::vector<int> runs = readsBetweenQuietWaits(0);
    ASSERT_GE(runs.size(), 5u) << ::testing::PrintToString(runs);
    runs.pop_back();  // the run under way
    // 512 (0x0200, which a stream read two bytes late gives as well) waits as long as a quiet wait
    // in the first round, while the first bytes are not proven, and the wait proves the reads
    // before it; once a second read has agreed, a quiet wait proves 512 itself. Then proofs come
    // at the ends of rounds.
    const auto roundSize = static_cast<int>(tags.size());
    EXPECT_LE(runs[0], roundSize) << ::testing::PrintToString(runs);
    EXPECT_LE(runs[1], roundSize + 1) << ::testing::PrintToString(runs);
    EXPECT_GE(runs[2], SpareReadsPerProofMax);
    EXPECT_LT(runs[2], SpareReadsPerProofMax + roundSize);
    for (std::size_t i = 3; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], SpareReadsPerProofMax) << ::testing::PrintToString(runs);

    std::size_t from = port.sent().size();
    surplusAfter(0, 1);
    clock.advance(4 * 2 * SpareReadsPerProofMax);
    runs = readsBetweenQuietWaits(from);
    // The run with the fault ends at it; the ones after are as long as before.
    ASSERT_GE(runs.size(), 4u);
    EXPECT_LT(runs[0], SpareReadsPerProofMax);
    for (std::size_t i = 2; i + 1 < runs.size(); ++i)
        EXPECT_EQ(runs[i], SpareReadsPerProofMax) << "run " << i;

    from = port.sent().size();
    surplusAfter(13);
    clock.advance(2000);
    runs = readsBetweenQuietWaits(from);
    ASSERT_GE(runs.size(), 20u);
    int shortRuns = 0;
    for (std::size_t i = 5; i + 1 < runs.size(); ++i)
        shortRuns += runs[i] <= 13 ? 1 : 0;
    EXPECT_GE(shortRuns, static_cast<int>(runs.size()) - 8) << "a proof before the next fault, mostly";
    drive->model().faults() = {};
    EXPECT_EQ(sink.gaps(), 0);
    finish();
    expectOnlyTheDrivesValues();
}

// A pass that falls due during the recorder's quiet wait goes out as soon as the wait has ended,
// and the recorder goes on after it.
TEST_F(ShiftedLineTest, APassThatFallsDueInAQuietWaitStartsAsItEnds)
{
    poll({15});
    record(tags);
    ASSERT_TRUE(clock.advanceUntil([&] { return link->isSpareSettling(); }, 3000));
    const std::size_t sent = port.sent().size();
    // The scan's tick falls due 1 ms into the wait: it is held over, not lost.
    scanTimer.start(1);
    clock.advance(1);
    EXPECT_FALSE(scanTimer.isActive());
    EXPECT_TRUE(link->isSpareSettling());
    ASSERT_TRUE(clock.advanceUntil([&] { return !link->isSpareSettling(); }, SettleMs));
    ASSERT_GT(port.sent().size(), sent);
    EXPECT_EQ(port.sent()[sent].bytes, readRequest(15)) << "the pass first";
    EXPECT_EQ(port.sent()[sent].at, clock.now());
    const std::size_t rounds = sink.rounds().size();
    clock.advance(100);
    EXPECT_TRUE(scanTimer.isActive());
    EXPECT_EQ(port.sent().back().bytes.left(3), readRequest(tags[0]).left(3)) << "the recorder reads on";
    finish();
    EXPECT_GT(sink.rounds().size(), rounds + 5);
    expectOnlyTheDrivesValues();
}

// The shift need not show in the recorder's own replies: a pass that follows the shifted replies
// finds the byte left over at its quiet wait, and the value the recorder was handed last is read
// again.
TEST_F(ShiftedLineTest, APassThatFindsTheLineShiftedDropsTheRecordersLastValue)
{
    poll({15});
    drive->model().setValue(15, 7);
    record(tags);
    ASSERT_TRUE(clock.advanceUntil([&] { return !sink.events.empty(); }, 3000)) << "the first proof";
    // Just after a pass: the recorder's next quiet wait is many reads away, the next pass is not.
    ASSERT_TRUE(clock.advanceUntil([&] { return model.record(15).Value == 7 && scanTimer.isActive(); }, 1000));
    drive->model().setValue(15, 8);  // the next pass reads a new value, and so ends with its quiet wait
    surplusAfter(0, 1);
    const std::uint64_t spoilt = recorder->spoiltCount();
    ASSERT_TRUE(clock.advanceUntil([&] { return recorder->spoiltCount() > spoilt; }, ScanIntervalMs + 2 * SettleMs));
    EXPECT_EQ(model.record(15).Value, 7) << "the pass's own value, read off, is dropped too";
    clock.advance(1000);
    EXPECT_EQ(model.record(15).Value, 8);
    finish();
    expectOnlyTheDrivesValues();
    EXPECT_EQ(sink.gaps(), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(RecorderTest, LinkLostIsOneGapAndRecordingGoesOnWhenTheLinkIsBack)
{
    record({7, 3});
    clock.advance(300);
    drive->model().faults().silent = true;
    ASSERT_TRUE(clock.advanceUntil([&] { return offlineCalls == 1; }, 3000));
    EXPECT_FALSE(port.isOpen());
    // The first read without a reply found the line quiet, which proved the rounds before it
    // (300 ms of 4 ms rounds); the gap follows them.
    ASSERT_EQ(sink.gaps(), 1);
    ASSERT_TRUE(sink.events.back().gap);
    const std::size_t before = sink.rounds().size();
    EXPECT_GE(before, 70u);
    EXPECT_EQ(messages().size(), 1u) << "one message for the link";
    const std::int64_t gapAt = sink.events.back().timeMs;

    clock.advance(1000);  // offline: nothing is read and no more gaps
    EXPECT_EQ(sink.events.size(), before + 1);

    drive->model().faults().silent = false;
    goOnline();
    clock.advance(ScanIntervalMs + 100);
    finish();
    ASSERT_GT(sink.rounds().size(), before + 10);
    EXPECT_GT(sink.events.back().timeMs, gapAt + 1000);
    EXPECT_EQ(sink.gaps(), 1);
}

TEST_F(RecorderTest, StopHandsBackTheLineAndARoundUnderWayIsNotHandedOn)
{
    record({7, 3, 12});
    clock.advance(13);  // two rounds and a read of the third
    // The read on its way is answered; no more are asked for, and the quiet wait proves the two.
    finish();
    EXPECT_EQ(sink.rounds().size(), 2u);
    EXPECT_EQ(link->spareReader(), nullptr);
    EXPECT_EQ(port.sent().back().bytes, readRequest(7));
    EXPECT_LE(clock.now(), 14 + SettleMs + 1);
    const std::size_t sent = port.sent().size();
    clock.advance(5);
    EXPECT_EQ(sink.events.size(), 2u);
    clock.advance(3 * ScanIntervalMs);  // the plain scan: nothing to poll, nothing sent
    EXPECT_EQ(port.sent().size(), sent);
    EXPECT_EQ(link->passCount() > 0, true);

    poll({2});
    clock.advance(ScanIntervalMs + 30);
    EXPECT_EQ(port.sent()[sent].bytes, readRequest(2)) << "the scan reads on after the recorder let go";
}

// Stopped at once, the recorder hands on nothing it has not seen proven, and a read on its way is
// answered and thrown away.
TEST_F(RecorderTest, StoppedWithoutWaitingItHandsOnNothingUnproven)
{
    record({7, 3, 12});
    clock.advance(13);
    recorder->stop();
    EXPECT_EQ(link->spareReader(), nullptr);
    clock.advance(2 * SettleMs);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(port.waiting(), 0);
}

TEST_F(RecorderTest, WaitsWhileOfflineAndStartsWithTheLink)
{
    goOffline();
    record({7});
    clock.advance(500);
    EXPECT_TRUE(port.sent().empty());
    EXPECT_TRUE(sink.events.empty());
    goOnline();
    clock.advance(ScanIntervalMs - 1);
    EXPECT_TRUE(sink.events.empty()) << "the link's first pass comes first";
    clock.advance(11);
    finish();
    EXPECT_GE(sink.rounds().size(), 4u);
    EXPECT_GE(sink.rounds().front().timeMs, 500 + ScanIntervalMs);
}

}  // namespace
}  // namespace vantrel::test
