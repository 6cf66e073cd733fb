// No reply lands in the wrong tag: a streamed read of many tags, its replies handed over byte by
// byte, with one surplus, missing, corrupted or held-back byte at each position of one reply.
// The image holds values whose replies still pass the check when read one byte off (2, 259, 512:
// their check byte is 0x02, the drive's first byte). At every moment each stored value is the
// drive's or the one the tag held before; in the end every value is the drive's.
#include "LinkFixture.h"

#include <random>

namespace vantrel::test {
namespace {

constexpr int kLastTag = 60;
constexpr int kFaultyReply = 9;  // the tenth reply of the first pass, tag 9: the next are 259, 512

std::int32_t driveValue(int tag)
{
    switch (tag) {
    case 10: return 259;
    case 11: return 512;
    case 12: return 2;
    case 30: return 2;
    case 31: return 259;
    case 32: return 512;
    default: return 1000 + tag;
    }
}

std::int32_t valueBefore(int tag) { return -1 - tag; }

struct FaultCase {
    const char* name;
    ReplySpoil spoil;
    int position;        // -1: the end of the reply
    std::int64_t lateUs; // how late the surplus or held-back byte comes
};

const FaultCase kCases[] = {
    {"surplus_before_byte_0", ReplySpoil::ExtraByte, 0, 0},
    {"surplus_before_byte_1", ReplySpoil::ExtraByte, 1, 0},
    {"surplus_before_byte_2", ReplySpoil::ExtraByte, 2, 0},
    {"surplus_before_byte_3", ReplySpoil::ExtraByte, 3, 0},
    {"surplus_before_byte_4", ReplySpoil::ExtraByte, 4, 0},
    {"surplus_at_the_end", ReplySpoil::ExtraByte, -1, 0},
    {"late_surplus_after_the_ack", ReplySpoil::ExtraByte, -1, 1000},
    {"late_surplus_in_the_next_reply", ReplySpoil::ExtraByte, -1, 3000},
    {"late_surplus_in_the_quiet_wait", ReplySpoil::ExtraByte, -1, 10000},
    {"missing_byte_0", ReplySpoil::MissingByte, 0, 0},
    {"missing_byte_1", ReplySpoil::MissingByte, 1, 0},
    {"missing_byte_2", ReplySpoil::MissingByte, 2, 0},
    {"missing_byte_3", ReplySpoil::MissingByte, 3, 0},
    {"missing_byte_4", ReplySpoil::MissingByte, 4, 0},
    {"corrupt_byte_0", ReplySpoil::CorruptByte, 0, 0},
    {"corrupt_byte_1", ReplySpoil::CorruptByte, 1, 0},
    {"corrupt_byte_2", ReplySpoil::CorruptByte, 2, 0},
    {"corrupt_byte_3", ReplySpoil::CorruptByte, 3, 0},
    {"corrupt_byte_4", ReplySpoil::CorruptByte, 4, 0},
    {"byte_1_late_50_ms", ReplySpoil::LateByte, 1, 50'000},
    {"byte_4_late_50_ms", ReplySpoil::LateByte, 4, 50'000},
    {"byte_2_late_past_the_timeout", ReplySpoil::LateByte, 2, 250'000},
    {"byte_4_late_into_the_next_pass", ReplySpoil::LateByte, 4, 530'000},
    {"no_reply", ReplySpoil::Drop, -1, 0},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Alignment : public LinkFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    std::vector<std::string> violations;

    void SetUp() override
    {
        begin(plainTable(kLastTag));
        for (int tag = 0; tag <= kLastTag; ++tag) {
            state.Params[static_cast<std::size_t>(tag)].Value = valueBefore(tag);
            drive->model().setValue(tag, driveValue(tag));
            model.raiseReadFlag(tag);
        }
        drive->setPerByte(true);
    }

    // Every value is the drive's or the one it held before; records the first wrong one seen.
    bool checkValues()
    {
        for (int tag = 0; tag <= kLastTag; ++tag) {
            const std::int32_t v = state.Params[static_cast<std::size_t>(tag)].Value;
            if (v != driveValue(tag) && v != valueBefore(tag) && violations.size() < 5)
                violations.push_back("tag " + std::to_string(tag) + " held " + std::to_string(v) + " at " +
                                     std::to_string(clock.now()) + " ms");
        }
        return true;
    }
    bool allRead() const
    {
        for (int tag = 0; tag <= kLastTag; ++tag)
            if (state.Params[static_cast<std::size_t>(tag)].Value != driveValue(tag))
                return false;
        return true;
    }
    // Runs in 1 ms steps, checking the table at each, until every value is the drive's.
    bool runUntilAllRead(std::int64_t limitMs)
    {
        return clock.advanceUntil([&] { return checkValues() && allRead(); }, limitMs);
    }
};

TEST_P(Alignment, EveryStoredValueIsTheDrivesOwnOrTheOneBefore)
{
    const FaultCase& c = GetParam();
    DriveFaults& f = drive->model().faults();
    f.spoil = c.spoil;
    f.position = c.position;
    f.lateUs = c.lateUs;
    f.surplusByte = 0x00;
    f.spoilAfter = kFaultyReply;
    f.spoilCount = 1;

    EXPECT_TRUE(runUntilAllRead(5000));
    EXPECT_TRUE(violations.empty()) << violations.front();
    // One fault never takes the link down or shows a message.
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(offlineCalls, 0);
    EXPECT_FALSE(link->goOffLineFlag());
    // A few more passes: the counters are back at 0 and the values stay.
    clock.advance(3 * ScanIntervalMs);
    checkValues();
    EXPECT_TRUE(allRead());
    EXPECT_TRUE(violations.empty());
    EXPECT_EQ(link->counters(), LinkErrorCounters{});
}

INSTANTIATE_TEST_SUITE_P(OneFault, Alignment, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A reader on the line between passes that reads the same tags over and over, as a recording does.
// It keeps what it is handed until the link proves or drops it, and checks every proven value
// against the drive's.
class LoopReader : public SpareLineReader {
public:
    explicit LoopReader(std::vector<int> tags) : tags_(std::move(tags)) {}
    int nextSpareRead() override { return tags_[next_]; }
    void spareValue(int tag, std::int32_t value) override
    {
        next_ = (next_ + 1) % tags_.size();
        held_.push_back({tag, value});
        if (afterValue)
            afterValue();
    }
    void spareFailed(int) override { next_ = 0; }
    void spareProven() override
    {
        for (const auto& [tag, value] : held_) {
            ++proven;
            if (value != driveValue(tag) && wrong.size() < 5)
                wrong.push_back("tag " + std::to_string(tag) + " proven " + std::to_string(value));
        }
        held_.clear();
    }
    void spareShifted() override
    {
        dropped += static_cast<int>(held_.size());
        held_.clear();
    }
    void spareLineStopped() override
    {
        next_ = 0;
        held_.clear();
    }
    std::function<void()> afterValue;
    int proven = 0;
    int dropped = 0;
    std::vector<std::string> wrong;

private:
    std::vector<int> tags_;
    std::size_t next_ = 0;
    std::vector<std::pair<int, std::int32_t>> held_;
};

// Faults of every kind at random positions and times over many passes of a streamed read, with a
// fixed seed: every stored value is compared with the drive's image at every millisecond. Once
// with every tag polled (one sequence a pass), once with gaps (several sequences a pass), and once
// with gaps while a recorder reads between the passes.
enum class Polling { EveryTag, WithGaps, WithGapsWhileRecording };

class RandomFaults : public LinkFixture, public ::testing::WithParamInterface<Polling> {};

TEST_P(RandomFaults, NeverStoreAValueInTheWrongTag)
{
    const bool gaps = GetParam() != Polling::EveryTag;
    LoopReader reader({10, 11, 20, 31});
    auto polled = [gaps](int tag) { return !gaps || (tag % 13 != 5 && tag % 13 != 6); };
    begin(plainTable(kLastTag));
    for (int tag = 0; tag <= kLastTag; ++tag) {
        state.Params[static_cast<std::size_t>(tag)].Value = valueBefore(tag);
        drive->model().setValue(tag, driveValue(tag));
        if (polled(tag))
            model.raiseReadFlag(tag);
    }
    drive->setPerByte(true);
    if (GetParam() == Polling::WithGapsWhileRecording)
        link->setSpareReader(&reader);

    std::mt19937 random(GetParam() == Polling::EveryTag ? 20261214u : GetParam() == Polling::WithGaps ? 1214u : 1215u);
    const ReplySpoil kinds[] = {ReplySpoil::ExtraByte, ReplySpoil::MissingByte, ReplySpoil::CorruptByte,
                                ReplySpoil::LateByte, ReplySpoil::BadCheck, ReplySpoil::Drop};
    std::vector<std::string> violations;
    int faults = 0;
    for (int step = 0; step < 300'000; ++step) {
        DriveFaults& f = drive->model().faults();
        // A fault roughly every 20 replies; each its own kind, position, value and delay.
        if (f.spoilCount == 0 && (random() % 40) == 0) {
            f.spoil = kinds[random() % std::size(kinds)];
            f.position = static_cast<int>(random() % 6) - 1;
            f.surplusByte = static_cast<std::uint8_t>(random() % 3 == 0 ? 0x02 : random() % 256);
            f.lateUs = (random() % 2 == 0) ? 0 : static_cast<std::int64_t>(random() % 40'000);
            f.spoilAfter = static_cast<int>(random() % 20);
            f.spoilCount = 1;
            ++faults;
        }
        clock.advance(1);
        for (int tag = 0; tag <= kLastTag; ++tag) {
            const std::int32_t v = state.Params[static_cast<std::size_t>(tag)].Value;
            if (v != driveValue(tag) && v != valueBefore(tag) && violations.size() < 5)
                violations.push_back("tag " + std::to_string(tag) + " held " + std::to_string(v) + " at " +
                                     std::to_string(clock.now()) + " ms");
        }
        // A link taken down by three faults in a row comes back, as a user would bring it.
        if (!port.isOpen()) {
            fakes.messages.clear();
            goOnline();
        }
    }
    EXPECT_GT(faults, 200);
    EXPECT_TRUE(violations.empty()) << violations.front();
    // The reader read 10, 11 (259, 512), 20 and 31 (259): every value it kept was the drive's.
    // (Read one byte off, 20 fails its check, so a shift ends within a round; two faults that
    // cancel out in bytes, a surplus and then a reply without its check byte, would otherwise
    // go unseen among values that all pass read one byte off.)
    EXPECT_TRUE(reader.wrong.empty()) << reader.wrong.front();
    if (GetParam() == Polling::WithGapsWhileRecording) {
        // Each reply that did not come in time (a sixth of the faults) is waited out as long as a
        // reply may take before the reader asks again, since it may still come.
        EXPECT_GT(reader.proven, 5'000);
        EXPECT_GT(reader.dropped, 0);
    }
    // The faults stop: a few passes later the table holds the whole image.
    drive->model().faults() = {};
    clock.advance(5 * ScanIntervalMs);
    for (int tag = 0; tag <= kLastTag; ++tag) {
        if (polled(tag))
            EXPECT_EQ(state.Params[static_cast<std::size_t>(tag)].Value, driveValue(tag)) << "tag " << tag;
        else
            EXPECT_EQ(state.Params[static_cast<std::size_t>(tag)].Value, valueBefore(tag)) << "tag " << tag;
    }
    link->setSpareReader(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Polling, RandomFaults,
                         ::testing::Values(Polling::EveryTag, Polling::WithGaps, Polling::WithGapsWhileRecording),
                         [](const auto& info) {
                             switch (info.param) {
                             case Polling::EveryTag: return std::string("EveryTag");
                             case Polling::WithGaps: return std::string("WithGaps");
                             case Polling::WithGapsWhileRecording: break;
                             }
                             return std::string("WithGapsWhileRecording");
                         });

// A surplus byte that comes after the last reply before a gap, once the next sequence's fresh
// request has gone out, shifts that sequence: the values of both wait for the quiet wait.
TEST_F(LinkFixture, ASurplusByteAcrossAGapIsFound)
{
    begin(plainTable(kLastTag));
    for (int tag = 0; tag <= kLastTag; ++tag) {
        state.Params[static_cast<std::size_t>(tag)].Value = valueBefore(tag);
        drive->model().setValue(tag, driveValue(tag));
        if (tag < 8 || tag > 9)
            model.raiseReadFlag(tag);
    }
    drive->setPerByte(true);
    DriveFaults& f = drive->model().faults();
    f.spoil = ReplySpoil::ExtraByte;
    f.lateUs = 1000;
    f.spoilAfter = 7;  // the reply of tag 7, the last before the gap; 259 and 512 follow it
    f.spoilCount = 1;

    std::vector<std::string> violations;
    auto allRead = [&] {
        bool all = true;
        for (int tag = 0; tag <= kLastTag; ++tag) {
            const std::int32_t v = state.Params[static_cast<std::size_t>(tag)].Value;
            if (v != driveValue(tag) && v != valueBefore(tag) && violations.size() < 5)
                violations.push_back("tag " + std::to_string(tag) + " held " + std::to_string(v));
            all = all && (tag == 8 || tag == 9 || v == driveValue(tag));
        }
        return all;
    };
    EXPECT_TRUE(clock.advanceUntil(allRead, 5000));
    EXPECT_TRUE(violations.empty()) << violations.front();
    EXPECT_TRUE(messages().empty());
}

// A pass's reply read one byte off passes its check when the value's two bytes XOR to the drive's
// first byte (tag 12 holds 2; read off, it gives 0). So do the replies of a recorder reading 259
// and 512 after it, round after round: only a quiet line after the last of them shows the byte
// left over. Nothing wrong may be stored however long the recorder reads.
TEST_F(LinkFixture, AReplyReadOffByOneAtAPassEndIsNotStoredWhileARecorderReads)
{
    begin(plainTable(kLastTag));
    for (int tag = 0; tag <= kLastTag; ++tag) {
        state.Params[static_cast<std::size_t>(tag)].Value = valueBefore(tag);
        drive->model().setValue(tag, driveValue(tag));
    }
    model.raiseReadFlag(12);
    drive->setPerByte(true);
    LoopReader reader({10, 13});
    int spoilt = 0;
    // The pass falls due while a spare read is on its way and goes out as soon as its reply is in:
    // the surplus is set up for the pass's reply.
    reader.afterValue = [&] {
        if (!scanTimer.isActive() && spoilt < 5) {
            DriveFaults& f = drive->model().faults();
            f.spoil = ReplySpoil::ExtraByte;
            f.position = 0;
            f.surplusByte = 0x02;
            f.spoilAfter = 0;
            f.spoilCount = 1;
            ++spoilt;
        }
    };
    link->setSpareReader(&reader);
    std::vector<std::string> wrong;
    std::int64_t fifthAt = -1;
    clock.advanceUntil(
        [&] {
            const std::int32_t v = state.Params[12].Value;
            if (v != driveValue(12) && v != valueBefore(12) && wrong.empty())
                wrong.push_back("tag 12 held " + std::to_string(v) + " at " + std::to_string(clock.now()) + " ms");
            if (spoilt == 5 && fifthAt < 0)
                fifthAt = clock.now();
            // A second more after the last fault, for its pass and the reader's proofs.
            return fifthAt >= 0 && clock.now() > fifthAt + 1000;
        },
        10'000);
    link->setSpareReader(nullptr);
    EXPECT_EQ(spoilt, 5);
    EXPECT_TRUE(wrong.empty()) << wrong.front();
    EXPECT_TRUE(reader.wrong.empty()) << reader.wrong.front();
    EXPECT_GT(reader.proven, 100);
    drive->model().faults() = {};
    clock.advance(3 * ScanIntervalMs);
    EXPECT_EQ(state.Params[12].Value, driveValue(12));
}

}  // namespace
}  // namespace vantrel::test
