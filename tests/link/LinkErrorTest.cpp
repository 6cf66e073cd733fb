// Errors on the line: the three counters, their messages, the pause after a reply of the
// wrong length and the silence of the line while a message is open.
#include "link/LinkFixture.h"

namespace vantrel::test {
namespace {

// The three texts shown on the third error in a row; each case in kErrorCases holds a pointer to
// one of them, and the test compares the shown text with it by value.
const QString kBccText = QStringLiteral("Invalid BCC. Check connections and power. Switching OffLine.");
const QString kSizeText = QStringLiteral("Incorrect Packet Size! Check connections and power. Switching OffLine.");
const QString kSilentText = QStringLiteral("Drive not Responding! Check connections and power. Switching OffLine.");

// One kind of spoilt reply. It also names the counter that should count the error, and the title
// and text expected once three errors come in a row.
struct ErrorCase {
    const char* what;
    ReplySpoil spoil;
    bool properties;  // the spoilt reply answers a read-properties request, else a read
    // A pointer to a member of LinkErrorCounters; count() reads the chosen counter through it, so
    // one test body serves all three counters.
    std::uint8_t LinkErrorCounters::*counter;
    const char* title;
    const QString* text;
};

// Drop and bad check are each tried against both a read reply and a properties reply. Both size
// spoils are tried only on reads. The check-byte cases expect the title "Communication Error",
// without the final s, unlike the others.
const ErrorCase kErrorCases[] = {
    {"no reply", ReplySpoil::Drop, false, &LinkErrorCounters::NoResponseCount, "Communications Error", &kSilentText},
    {"no reply to properties", ReplySpoil::Drop, true, &LinkErrorCounters::NoResponseCount, "Communications Error",
     &kSilentText},
    {"partial reply at timeout", ReplySpoil::MissingByte, false, &LinkErrorCounters::PacketSizeErrorCount,
     "Communications Error", &kSizeText},
    {"one byte too many", ReplySpoil::ExtraByte, false, &LinkErrorCounters::PacketSizeErrorCount,
     "Communications Error", &kSizeText},
    {"bad check byte in a read reply", ReplySpoil::BadCheck, false, &LinkErrorCounters::BccErrorCount,
     "Communication Error", &kBccText},
    {"bad check byte in a properties reply", ReplySpoil::BadCheck, true, &LinkErrorCounters::BccErrorCount,
     "Communication Error", &kBccText},
};

class LinkErrorTest : public LinkFixture, public ::testing::WithParamInterface<ErrorCase> {
protected:
    // Tag 2 is polled and the drive holds 222 there, so a taken read reply shows up as tag 2
    // turning 222 on the PC side.
    void SetUp() override
    {
        begin(plainTable(8));
        poll({2});
        drive->model().setValue(2, 222);
        askForProperties();
    }
    // This runs again after going back online, so that in the new session the spoilt reply still
    // answers a properties request when the case asks for one.
    void askForProperties()
    {
        if (GetParam().properties)
            link->setReadPropsTag(1);
    }
    // The fake drive spoils the next `replies` replies in the case's way; replies after that are
    // sound.
    void spoil(int replies)
    {
        drive->model().faults().spoil = GetParam().spoil;
        drive->model().faults().spoilCount = replies;
    }
    // These are the exact bytes of the request that the spoilt replies answer. requestsSent()
    // counts exact matches, which gives the number of attempts.
    QByteArray request() const
    {
        return GetParam().properties ? BuildPacket(CommandReadProperties, 1, 0, false) : readRequest(2);
    }
    int requestsSent() const
    {
        int n = 0;
        for (const SentBytes& s : port.sent())
            n += s.bytes == request() ? 1 : 0;
        return n;
    }
    bool goodReplyTaken() const
    {
        return GetParam().properties ? !propertiesReports.empty() : state.Params[2].Value == 222;
    }
    // Dereferences the case's pointer to member on the link's current counters.
    std::uint8_t count() const { return link->counters().*(GetParam().counter); }
};

TEST_P(LinkErrorTest, TwoErrorsThenAGoodReplyShowNothingAndClearTheCount)
{
    spoil(2);
    // spoil(2) makes the first two replies bad and the third good, so the good reply must arrive
    // before the count could reach three.
    ASSERT_TRUE(clock.advanceUntil([&] { return goodReplyTaken(); }, 10000));

    // Properties are taken from two replies that agree.
    EXPECT_EQ(requestsSent(), GetParam().properties ? 4 : 3);
    // A good reply sets the counter back to 0. Comparing the whole struct with a default one shows
    // that no other counter was touched either.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(link->counters(), LinkErrorCounters{});
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(link->goOffLineFlag());
    EXPECT_EQ(offlineCalls, 0);
}

TEST_P(LinkErrorTest, TheThirdInARowShowsTheMessageAndTheNextTickGoesOffline)
{
    spoil(3);
    // The fixture's goOffline callback counts calls; waiting for exactly one also rules out a
    // second, repeated call.
    ASSERT_TRUE(clock.advanceUntil([&] { return offlineCalls == 1; }, 10000));

    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, QString::fromLatin1(GetParam().title));
    EXPECT_EQ(messages()[0].text, *GetParam().text);
    EXPECT_EQ(messages()[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(messages()[0].buttons, MessageButtons::Ok);
    // The tick after the third error sent nothing: it went offline.
    EXPECT_EQ(requestsSent(), 3);
    // The port was closed by the fixture's go-offline callback, not by the link.
    EXPECT_FALSE(port.isOpen());
    // All three replies were spoilt, so no value and no properties were taken.
    EXPECT_FALSE(goodReplyTaken());
}

TEST_P(LinkErrorTest, CountsSurviveGoingOfflineAndOnline)
{
    spoil(2);
    // Time stops as soon as two errors are counted, before any good reply can clear them.
    ASSERT_TRUE(clock.advanceUntil([&] { return count() == 2; }, 10000));
    goOffline();
    goOnline();
    askForProperties();
    // Stopping and starting the link keeps the counters, so the next error is the third in a row.
    EXPECT_EQ(count(), 2);

    spoil(1);
    // A single further spoilt reply is enough to show the message, because the count carried over
    // at 2.
    ASSERT_TRUE(clock.advanceUntil([&] { return !messages().empty(); }, 10000));
    EXPECT_EQ(messages()[0].text, *GetParam().text);
}

// Each instance is named after the case's `what`, with every character that is not alphanumeric
// turned into '_'; for example "one byte too many" becomes one_byte_too_many.
INSTANTIATE_TEST_SUITE_P(Kinds, LinkErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

class LinkPauseTest : public LinkFixture {
protected:
    void SetUp() override
    {
        begin(plainTable(8));
        poll({2});
        drive->model().setValue(2, 222);
        drive->model().faults().spoil = ReplySpoil::ExtraByte;
        drive->model().faults().spoilCount = 1;
        // One reply one byte too long is enough to start the pause; SetUp fails if the pause has
        // not begun within 1000 ms.
        ASSERT_TRUE(clock.advanceUntil([&] { return link->isPausing(); }, 1000));
    }
};

TEST_F(LinkPauseTest, NothingIsDispatchedOrSentDuringThePauseAndAllInputIsDiscardedAtItsEnd)
{
    const std::size_t sentBefore = port.sent().size();
    // The pause is timed from here, when SetUp first saw it, not from the moment it actually
    // began.
    const std::int64_t pauseStart = clock.now();
    clock.advance(100);
    port.inject(hex("0200 03E7 E4"));  // a sound reply for 999, arriving mid-pause
    clock.advanceUntil([&] { return !link->isPausing(); }, 2000);

    // The pause lasts exactly SizeErrorPauseMs on the manual clock.
    EXPECT_EQ(clock.now() - pauseStart, SizeErrorPauseMs);
    EXPECT_EQ(port.sent().size(), sentBefore);
    EXPECT_NE(state.Params[2].Value, 999);
    EXPECT_EQ(port.waiting(), 0);
    // The scan timer runs again after the pause, so polling resumes without any outside call.
    EXPECT_TRUE(scanTimer.isActive());

    // One scan interval plus margins lets the next read of tag 2 complete. Its good reply brings
    // back 222 and sets the size count back to 0.
    clock.advance(ScanIntervalMs + 20 + SettleMs);
    EXPECT_EQ(state.Params[2].Value, 222);
    EXPECT_EQ(link->counters().PacketSizeErrorCount, 0);
}

// A message box runs an event loop: time passes and the drive may talk, but the line stays silent.
class BoxWithEventLoop : public MessagePrompt {
public:
    // Holds references to the fixture's clock and port, so both must outlive the box.
    BoxWithEventLoop(ManualClock& clock, FakeSerialPort& port) : clock_(clock), port_(port) {}
    // Stands in for a modal box: it records the prompt, lets the drive send bytes and advances the
    // clock 5000 ms, and meanwhile counts whatever the link sends.
    MessageResult message(const QString& title, const QString& text, MessageIcon, MessageButtons) override
    {
        titles.push_back(title);
        texts.push_back(text);
        const std::size_t before = port_.sent().size();
        port_.inject(hex("0200 0001 01"));
        clock_.advance(5000);
        // Adds the number of sends made while this box was open; the test expects the total to
        // stay 0.
        sentWhileOpen += port_.sent().size() - before;
        return MessageResult::Ok;
    }
    std::vector<QString> titles;
    std::vector<QString> texts;
    std::size_t sentWhileOpen = 0;

private:
    static QByteArray hex(const char* t) { return QByteArray::fromHex(QByteArray(t).replace(' ', "")); }
    ManualClock& clock_;
    FakeSerialPort& port_;
};

// Uses LinkFixture directly, because the box must be installed before begin() builds the link.
TEST_F(LinkFixture, NothingIsSentWhileAMessageIsOpen)
{
    BoxWithEventLoop box(clock, port);
    fakes.seam.messages = &box;
    begin(plainTable(8));
    poll({2});
    // The drive refuses writes to tag 3, so queuing the value 3 for tag 3 on the next line leads
    // to refusals.
    drive->model().faults().refusedTags = {3};
    model.SetParameterValue(3, 3, true, false);

    // Three refusals, then three silent reads.
    clock.advance(4 * ScanIntervalMs);
    drive->model().faults().silent = true;
    ASSERT_TRUE(clock.advanceUntil([&] { return offlineCalls == 1; }, 20000));

    // The refusals raise one "Write Error" box and the silent reads one "Communications Error"
    // box, and no more.
    EXPECT_EQ(box.titles, (std::vector<QString>{QStringLiteral("Write Error"), QStringLiteral("Communications Error")}));
    EXPECT_EQ(box.sentWhileOpen, 0u);
}

}  // namespace
}  // namespace vantrel::test
