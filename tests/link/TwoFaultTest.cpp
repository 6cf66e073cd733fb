// Two line faults close together, over the real serial path against the paced drive on a
// pseudo-terminal: one byte too many and, some replies later, one too few cancel out in the count
// of bytes, and every reply between them is read one byte late. Every tag holds a value whose two
// bytes XOR to the drive's start byte, so each of those replies passes its check; the values
// stored (by the scan's read sequences) and recorded (by the recorder's single reads) must still
// be the drive's own.
#include "SerialLinkFixture.h"
#include "link/EventLoopWaiter.h"
#include "record/Recorder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <span>
#include <string>

namespace vantrel::test {
namespace {

constexpr int kLastTag = 200;
constexpr int kFirstFault = 100;  // the reply the first fault concerns

// High byte and low byte XOR to 2, the start byte, and no two neighbours alike: read one byte late
// a reply still passes its check and decodes to its high byte.
std::int32_t driveValue(int tag)
{
    const int high = (tag * 7 + 1) & 0x7F;
    return (high << 8) | (high ^ LinkStx);
}

using Extra = DriveFaults::Extra;

struct TwoFaults {
    const char* name;
    Extra first;
    Extra second;
    Extra late{};  // a byte of the first fault's reply held back, as a USB adapter's later transfer does

    std::vector<Extra> faults() const
    {
        std::vector<Extra> all{first};
        if (late.spoil != ReplySpoil::None)
            all.push_back(late);
        all.push_back(second);
        return all;
    }
};

void PrintTo(const TwoFaults& c, std::ostream* os) { *os << c.name; }

constexpr Extra surplus(int reply, int position = -1, std::uint8_t byte = 0x00)
{
    return {ReplySpoil::ExtraByte, 0, reply, position, byte, 0};
}
constexpr Extra shortReply(int reply, int position = -1) { return {ReplySpoil::MissingByte, 0, reply, position, 0, 0}; }
constexpr Extra spoil(ReplySpoil kind, int reply) { return {kind, 0, reply, -1, 0, 0}; }
constexpr Extra lastByteLate(int reply, std::int64_t us) { return {ReplySpoil::LateByte, 0, reply, -1, 0, us}; }

const TwoFaults kCases[] = {
    {"surplus_then_short_1_later", surplus(kFirstFault), shortReply(kFirstFault + 1)},
    {"surplus_then_short_2_later", surplus(kFirstFault), shortReply(kFirstFault + 2)},
    {"surplus_then_short_5_later", surplus(kFirstFault), shortReply(kFirstFault + 5)},
    {"surplus_then_short_50_later", surplus(kFirstFault), shortReply(kFirstFault + 50)},
    {"start_byte_surplus_then_short_2_later", surplus(kFirstFault, -1, LinkStx), shortReply(kFirstFault + 2)},
    {"surplus_then_reply_without_its_start_byte", surplus(kFirstFault), shortReply(kFirstFault + 2, 0)},
    {"surplus_then_reply_without_its_value_byte", surplus(kFirstFault), shortReply(kFirstFault + 2, 2)},
    {"surplus_inside_then_short_2_later", surplus(kFirstFault, 2), shortReply(kFirstFault + 2)},
    {"start_byte_surplus_inside_then_short_1_later", surplus(kFirstFault, 3, LinkStx), shortReply(kFirstFault + 1)},
    {"surplus_in_front_then_short_5_later", surplus(kFirstFault, 0, LinkStx), shortReply(kFirstFault + 5)},
    // The reply with the surplus passes (a start byte in the value's place, the check byte the
    // start byte too), and the next, short of its start byte, is in step again: only a byte behind
    // the first shows it.
    {"start_byte_surplus_in_the_value_then_reply_without_its_start_byte", surplus(kFirstFault, 2, LinkStx),
     shortReply(kFirstFault + 1, 0)},
    {"start_byte_surplus_in_the_low_byte_then_reply_without_its_start_byte", surplus(kFirstFault, 3, LinkStx),
     shortReply(kFirstFault + 1, 0)},
    // The same with the byte behind the reply handed over 5, 15 and 60 ms later: a wait for it
    // would have to outlast any delay of a busy machine or adapter.
    {"start_byte_surplus_in_the_value_with_its_rest_5_ms_late_then_reply_without_its_start_byte",
     surplus(kFirstFault, 2, LinkStx), shortReply(kFirstFault + 1, 0), lastByteLate(kFirstFault, 5000)},
    {"start_byte_surplus_in_the_low_byte_with_its_rest_15_ms_late_then_reply_without_its_start_byte",
     surplus(kFirstFault, 3, LinkStx), shortReply(kFirstFault + 1, 0), lastByteLate(kFirstFault, 15000)},
    {"start_byte_surplus_in_the_value_with_its_rest_60_ms_late_then_reply_without_its_start_byte",
     surplus(kFirstFault, 2, LinkStx), shortReply(kFirstFault + 1, 0), lastByteLate(kFirstFault, 60000)},
    {"start_byte_surplus_in_the_low_byte_with_its_rest_60_ms_late_then_reply_without_its_start_byte",
     surplus(kFirstFault, 3, LinkStx), shortReply(kFirstFault + 1, 0), lastByteLate(kFirstFault, 60000)},
    {"short_then_surplus", shortReply(kFirstFault), surplus(kFirstFault + 3)},
    {"surplus_then_lost_reply", surplus(kFirstFault), spoil(ReplySpoil::Drop, kFirstFault + 2)},
    {"surplus_then_bad_check_byte", surplus(kFirstFault), spoil(ReplySpoil::BadCheck, kFirstFault + 2)},
};

class TwoFaultFixture : public SerialLinkFixture {
protected:
    TwoFaultFixture() : SerialLinkFixture(kLastTag, driveValue) {}
};

class TwoFaultRead : public TwoFaultFixture, public ::testing::TestWithParam<TwoFaults> {
protected:
    void SetUp() override { setUp(true); }
    void TearDown() override { tearDown(); }
};

// The scan's read sequence: every tag polled, read tag after tag with 0x06.
TEST_P(TwoFaultRead, TheTableHoldsOnlyTheDrivesValues)
{
    const TwoFaults& c = GetParam();
    sim.withModel([&](DriveModel& m) { m.faults().extra = c.faults(); });
    expectEveryTagReadAndNothingElse(1);
}

INSTANTIATE_TEST_SUITE_P(Serial, TwoFaultRead, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two surplus bytes, the drive's first two, after a reply put the stream two bytes late; a reply
// two bytes short brings it back. On a drive whose every tag holds 0x0202 each reply read two bytes
// late passes its first bytes and its check as 0x0200, and a second read of it reads so again: the
// rest of the reply behind it is what shows the shift. Three bytes late, 0x0200 reads as 0x0202.
class MultiByteShiftRead : public SerialLinkFixture, public ::testing::TestWithParam<std::pair<const char*, std::int32_t>> {
protected:
    MultiByteShiftRead() : SerialLinkFixture(kLastTag, [](int) { return GetParam().second; }) {}
    void SetUp() override { setUp(true); }
    void TearDown() override { tearDown(); }
};

TEST_P(MultiByteShiftRead, TheTableHoldsOnlyTheDrivesValues)
{
    const bool threeLate = GetParam().second == 0x0200;
    sim.withModel([&](DriveModel& m) {
        std::vector<Extra> faults{surplus(kFirstFault, -1, LinkStx), surplus(kFirstFault, -1, 0x00)};
        if (threeLate)
            faults.push_back(surplus(kFirstFault, -1, LinkStx));
        for (int i = 0; i < (threeLate ? 3 : 2); ++i)
            faults.push_back(shortReply(kFirstFault + 2));
        m.faults().extra = faults;
    });
    expectEveryTagReadAndNothingElse(1);
}

INSTANTIATE_TEST_SUITE_P(Serial, MultiByteShiftRead,
                         ::testing::Values(std::make_pair("two_bytes_late", 0x0202), std::make_pair("three_bytes_late", 0x0200)),
                         [](const auto& info) { return std::string(info.param.first); });

// The same shift on a drive whose other tags hold plain values, with the rest of the reply read
// late held back past any quiet wait (60 ms) and the stream brought back into step by a reply as
// many bytes short, one or two replies later. A second read right after the first reads the
// tag's own reply behind it and agrees with itself; a read of a plain tag in between does not.
struct ShiftBeside {
    const char* name;
    std::int32_t pattern;  // the value of the tags read late
    int late;              // bytes late
    int shortAfter;        // the short reply, counted from the one read late
};

void PrintTo(const ShiftBeside& c, std::ostream* os) { *os << c.name; }

// The drive's own first bytes after reply firstReply, the rest of the next reply held back, and
// the short reply.
std::vector<Extra> shiftFaults(const ShiftBeside& c, int firstReply)
{
    const std::uint8_t drivesFirstBytes[] = {LinkStx, 0x00, LinkStx};
    std::vector<Extra> faults;
    for (int i = 0; i < c.late; ++i)
        faults.push_back(surplus(firstReply, -1, drivesFirstBytes[i]));
    faults.push_back({ReplySpoil::LateByte, 0, firstReply + 1, 5 - c.late, 0, 60'000});
    for (int i = 0; i < c.late; ++i)
        faults.push_back(shortReply(firstReply + 1 + c.shortAfter));
    return faults;
}

const ShiftBeside kShiftsBeside[] = {
    {"two_late_short_next", 0x0202, 2, 1},
    {"two_late_short_after_two", 0x0202, 2, 2},
    {"three_late_short_next", 0x0200, 3, 1},
    {"three_late_short_after_two", 0x0200, 3, 2},
};

class MultiByteShiftBesidePlainTags : public SerialLinkFixture, public ::testing::TestWithParam<ShiftBeside> {
protected:
    MultiByteShiftBesidePlainTags()
        : SerialLinkFixture(kLastTag, [](int tag) {
              // Tags 0-99 answer once each, so that reply N is tag N-1's.
              return tag >= kFirstFault && tag < kFirstFault + 5 ? GetParam().pattern : 0x1100 | (0x10 + tag % 0x40);
          })
    {
    }
    void SetUp() override { setUp(true); }
    void TearDown() override { tearDown(); }
};

// In the first pass, whose first bytes are not proven yet, and in a later one, where the values
// read late differ from those proven.
TEST_P(MultiByteShiftBesidePlainTags, TheTableHoldsOnlyTheDrivesValues)
{
    sim.withModel([&](DriveModel& m) { m.faults().extra = shiftFaults(GetParam(), kFirstFault); });
    expectEveryTagReadAndNothingElse(1);
    ASSERT_FALSE(HasFatalFailure());

    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [this] { check(); });
    watch.start(1);
    // A pass reads each tag once (the values are proven); the next begins a scan interval after
    // this one ends.
    EventLoopWaiter waiter;
    const std::uint32_t passes = link->passCount();
    ASSERT_TRUE(waiter.waitUntil([&] { return link->passCount() > passes; }, 60'000));
    sim.withModel([&](DriveModel& m) { m.faults().extra = shiftFaults(GetParam(), m.repliesSent() + kFirstFault); });
    ASSERT_TRUE(waiter.waitUntil([&] { return link->passCount() > passes + 3; }, 60'000));
    check();
    EXPECT_TRUE(allRead());
    EXPECT_TRUE(violations.empty()) << violations.front();
    for (const RecordedMessage& m : fakes.messages.shown())
        ADD_FAILURE() << m.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Serial, MultiByteShiftBesidePlainTags, ::testing::ValuesIn(kShiftsBeside),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr int kValueHighByteAt = 10;  // in a read-properties reply

// The properties of tag 1, asked for when going online: their Max is the drive's highest tag, which
// bounds every read-all after. Tag 1's value is chosen so that a reply read one byte late passes
// its check both when its last byte is left over (its check byte is the start byte) and when a
// byte within it is lost (its value's high byte is the start byte); either way Max would read as 1.
class TwoFaultProperties : public TwoFaultFixture, public ::testing::TestWithParam<std::pair<const char*, std::vector<Extra>>> {
protected:
    static constexpr int kHighestTag = 0x0150;
    void SetUp() override
    {
        setUp(false);
        sim.withModel([&](DriveModel& m) {
            m.setHighestTag(kHighestTag);
            m.setValue(1, tagOneValue());
        });
    }
    void TearDown() override { tearDown(); }

    ReadProperties drives() const
    {
        const ParamRecord r = table(kLastTag)[1];
        return {r.Min, kHighestTag, static_cast<std::int32_t>(r.Attributes), r.Preset, tagOneValue()};
    }
    static std::int32_t tagOneValue()
    {
        const ParamRecord r = table(kLastTag)[1];
        auto word = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
        std::uint8_t x = CommandReadProperties;
        for (std::uint16_t w : {word(r.Min), word(kHighestTag), word(static_cast<std::int32_t>(r.Attributes)), word(r.Preset)})
            x ^= static_cast<std::uint8_t>((w >> 8) ^ (w & 0xFF));
        // High byte the start byte; low byte such that the check byte is the start byte too.
        const std::uint8_t low = x ^ LinkStx ^ LinkStx;
        return (LinkStx << 8) | low;
    }
};

TEST_P(TwoFaultProperties, OnlyTheDrivesPropertiesAreReported)
{
    sim.withModel([&](DriveModel& m) { m.faults().extra = GetParam().second; });
    goOnline();
    ASSERT_FALSE(HasFatalFailure());
    link->setReadPropsTag(1);
    EXPECT_TRUE(EventLoopWaiter().waitUntil([&] { return !reported.empty() || !port.isOpen(); }, 60'000));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front().Max, kHighestTag);
    EXPECT_EQ(reported.front(), drives());
    EXPECT_EQ(link->readPropsTag(), 0);
    for (const RecordedMessage& m : fakes.messages.shown())
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_TRUE(port.isOpen());
}

// Faults on the replies in the order the drive sends them (the first is 1); applied in order.
INSTANTIATE_TEST_SUITE_P(
    Serial, TwoFaultProperties,
    ::testing::Values(
        std::make_pair("surplus_in_front", std::vector<Extra>{surplus(1, 0)}),
        std::make_pair("surplus_in_front_and_a_start_byte_lost_within",
                       std::vector<Extra>{shortReply(1, kValueHighByteAt), surplus(1, 0)}),
        std::make_pair("both_then_a_surplus_in_front_of_the_next",
                       std::vector<Extra>{shortReply(1, kValueHighByteAt), surplus(1, 0), surplus(2, 0)}),
        std::make_pair("a_good_reply_between_two_spoilt_alike",
                       std::vector<Extra>{shortReply(1, kValueHighByteAt), surplus(1, 0), shortReply(3, kValueHighByteAt),
                                          surplus(3, 0)}),
        std::make_pair("lost_then_both", std::vector<Extra>{spoil(ReplySpoil::Drop, 1), shortReply(2, kValueHighByteAt),
                                                            surplus(2, 0), surplus(3, 0, LinkStx)})),
    [](const auto& info) { return std::string(info.param.first); });

// A recording of tags on the link, every round kept.
class KeptRecording : public record::RoundSink {
public:
    KeptRecording(DriveLink& link, const std::vector<int>& tags, const SerialPortAdapter& port)
        : port_(port), recorder_(link, tags, [this] { return clock_.elapsed(); }, *this)
    {
        clock_.start();
        recorder_.start();
    }
    void round(std::int64_t, std::span<const std::int32_t> values) override
    {
        rounds.emplace_back(values.begin(), values.end());
    }
    void gap(std::int64_t) override {}

    // Waits for `more` rounds, or the link down; the deadline is for a link that stops, as a
    // round may take seconds on a busy machine.
    bool roundsAfter(std::size_t more, int deadlineMs = 60'000)
    {
        const std::size_t until = rounds.size() + more;
        return EventLoopWaiter().waitUntil([&] { return rounds.size() >= until || !port_.isOpen(); }, deadlineMs);
    }
    // Stops the recording; the rounds that differ from expected.
    std::size_t stopAndCountWrong(const std::vector<std::int32_t>& expected)
    {
        recorder_.stop();
        return static_cast<std::size_t>(std::count_if(rounds.begin(), rounds.end(), [&](const auto& r) { return r != expected; }));
    }

    std::vector<std::vector<std::int32_t>> rounds;

private:
    const SerialPortAdapter& port_;
    QElapsedTimer clock_;
    record::Recorder recorder_;
};

class TwoFaultRecord : public TwoFaultFixture, public ::testing::Test {
protected:
    void SetUp() override { setUp(false); }
    void TearDown() override { tearDown(); }
};

// The recorder's single reads, under the faults of the table one after the other, then under a
// line with both faults again and again, and under a surplus byte after every 7th reply: every
// round recorded holds the drive's values, and rounds come through.
TEST_F(TwoFaultRecord, EveryRoundHoldsTheDrivesValues)
{
    const std::vector<int> tags{10, 11, 12, 13, 14, 15, 16, 17};
    std::vector<std::int32_t> expected;
    for (int tag : tags)
        expected.push_back(driveValue(tag));

    goOnline();
    ASSERT_FALSE(HasFatalFailure());
    KeptRecording recording(*link, tags, port);
    ASSERT_TRUE(recording.roundsAfter(5));

    struct Line {
        const char* what;
        std::vector<Extra> faults;
    };
    std::vector<Line> lines;
    for (const TwoFaults& c : kCases)
        lines.push_back({c.name, c.faults()});
    lines.push_back({"a surplus byte after every 97th reply and a short one every 89th",
                     {{ReplySpoil::ExtraByte, 97}, {ReplySpoil::MissingByte, 89}}});
    lines.push_back({"a surplus byte after every 7th reply", {{ReplySpoil::ExtraByte, 7}}});
    for (Line& line : lines) {
        SCOPED_TRACE(line.what);
        sim.withModel([&](DriveModel& m) {
            // A fault on one reply comes a little after the replies sent so far.
            for (Extra& e : line.faults) {
                if (e.reply > 0)
                    e.reply += m.repliesSent() + 40 - kFirstFault;
            }
            m.faults().extra = line.faults;
        });
        EXPECT_TRUE(recording.roundsAfter(line.faults.front().every > 0 ? 60 : 15)) << recording.rounds.size() << " rounds";
        sim.withModel([](DriveModel& m) { m.faults().extra.clear(); });
        for (const RecordedMessage& m : fakes.messages.shown())
            ADD_FAILURE() << m.text.toStdString();
        ASSERT_TRUE(port.isOpen());
    }
    EXPECT_EQ(recording.stopAndCountWrong(expected), 0u) << "of " << recording.rounds.size() << " rounds";
}

// The recorder's single reads on the drive of MultiByteShiftRead, under the surplus bytes after
// every 97th reply and a reply as many bytes short every 89th.
class MultiByteShiftRecord : public SerialLinkFixture,
                             public ::testing::TestWithParam<std::pair<const char*, std::int32_t>> {
protected:
    MultiByteShiftRecord() : SerialLinkFixture(kLastTag, [](int) { return GetParam().second; }) {}
    void SetUp() override { setUp(false); }
    void TearDown() override { tearDown(); }
};

TEST_P(MultiByteShiftRecord, EveryRoundHoldsTheDrivesValues)
{
    const std::int32_t value = GetParam().second;
    const int late = value == 0x0200 ? 3 : 2;
    const std::vector<int> tags{10, 11, 12, 13};
    goOnline();
    ASSERT_FALSE(HasFatalFailure());
    KeptRecording recording(*link, tags, port);
    ASSERT_TRUE(recording.roundsAfter(5, 120'000));
    sim.withModel([&](DriveModel& m) {
        const std::uint8_t surplusBytes[] = {LinkStx, 0x00, LinkStx};
        std::vector<Extra> faults;
        for (int i = 0; i < late; ++i)
            faults.push_back({ReplySpoil::ExtraByte, 97, 0, -1, surplusBytes[i], 0});
        for (int i = 0; i < late; ++i)
            faults.push_back({ReplySpoil::MissingByte, 89, 0, -1, 0, 0});
        m.faults().extra = faults;
    });
    EXPECT_TRUE(recording.roundsAfter(60, 120'000)) << recording.rounds.size() << " rounds";
    EXPECT_EQ(recording.stopAndCountWrong(std::vector<std::int32_t>(tags.size(), value)), 0u)
        << "of " << recording.rounds.size() << " rounds";
    for (const RecordedMessage& m : fakes.messages.shown())
        ADD_FAILURE() << m.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Serial, MultiByteShiftRecord,
                         ::testing::Values(std::make_pair("two_bytes_late", 0x0202), std::make_pair("three_bytes_late", 0x0200)),
                         [](const auto& info) { return std::string(info.param.first); });

// The recorder's single reads of a plain tag and one that holds the pattern, under the faults of
// MultiByteShiftBesidePlainTags after a reply of either tag.
class MultiByteShiftBesidePlainTagsRecord : public MultiByteShiftBesidePlainTags {
protected:
    void SetUp() override { setUp(false); }
};

TEST_P(MultiByteShiftBesidePlainTagsRecord, EveryRoundHoldsTheDrivesValues)
{
    const std::vector<int> tags{kFirstFault - 1, kFirstFault};
    const std::vector<std::int32_t> expected{driveValue_(tags[0]), driveValue_(tags[1])};
    goOnline();
    ASSERT_FALSE(HasFatalFailure());
    KeptRecording recording(*link, tags, port);
    ASSERT_TRUE(recording.roundsAfter(5));
    EventLoopWaiter waiter;
    for (int after = 40; after < 44; ++after) {
        int firstReply = 0;
        sim.withModel([&](DriveModel& m) {
            firstReply = m.repliesSent() + after;
            m.faults().extra = shiftFaults(GetParam(), firstReply);
        });
        EXPECT_TRUE(waiter.waitUntil(
            [&] {
                int sent = 0;
                sim.withModel([&](DriveModel& m) { sent = m.repliesSent(); });
                return sent > firstReply + 10 || !port.isOpen();
            },
            60'000));
        EXPECT_TRUE(recording.roundsAfter(5)) << recording.rounds.size() << " rounds";
        sim.withModel([](DriveModel& m) { m.faults().extra.clear(); });
        ASSERT_TRUE(port.isOpen());
    }
    EXPECT_EQ(recording.stopAndCountWrong(expected), 0u) << "of " << recording.rounds.size() << " rounds";
    for (const RecordedMessage& m : fakes.messages.shown())
        ADD_FAILURE() << m.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Serial, MultiByteShiftBesidePlainTagsRecord, ::testing::ValuesIn(kShiftsBeside),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that spoils every other reply from the start: a tag that holds 0x0200 is read, then a
// tag in between, then again, and a read again after a spoilt reply meets the next spoilt one at
// the same place each time unless it reads once more. Rounds still come through, each holding
// the drive's values.
class EveryOtherReplySpoiltRecord : public SerialLinkFixture, public ::testing::Test {
protected:
    EveryOtherReplySpoiltRecord()
        : SerialLinkFixture(kLastTag, [](int tag) { return tag == kFirstFault ? 0x0200 : 0x1100 | (0x10 + tag % 0x40); })
    {
    }
    void SetUp() override { setUp(false); }
    void TearDown() override { tearDown(); }
};

TEST_F(EveryOtherReplySpoiltRecord, RoundsComeThroughWithTheDrivesValues)
{
    const std::vector<int> tags{kFirstFault - 1, kFirstFault};
    sim.withModel([](DriveModel& m) { m.faults().extra = {{ReplySpoil::BadCheck, 2}}; });
    goOnline();
    ASSERT_FALSE(HasFatalFailure());
    KeptRecording recording(*link, tags, port);
    EXPECT_TRUE(recording.roundsAfter(20)) << recording.rounds.size() << " rounds";
    EXPECT_EQ(recording.stopAndCountWrong({driveValue_(tags[0]), driveValue_(tags[1])}), 0u)
        << "of " << recording.rounds.size() << " rounds";
    EXPECT_TRUE(port.isOpen());
}

}  // namespace
}  // namespace vantrel::test
