// The simulated drive's framing and answers: both test drives rest on them.
#include "link/Codec.h"
#include "support/PresetTableBuilder.h"
#include "support/drive/DriveModel.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Unlike CodecTest's helper, this one drops spaces, so the requests below can be written byte by
// byte.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
// A read reply has a read request's layout with the value word where the tag word goes. The helper
// reuses BuildPacket for that word and its check byte, cuts the first two bytes and puts 02 00 in
// front.
QByteArray readReply(std::int32_t value)
{
    return hex("0200") + BuildPacket(CommandRead, static_cast<std::int16_t>(value), 0, false).mid(2);
}

// The table has tags 0..8: tag 5 is ICR, 6 is read-only and 7 is an unsigned word. Each tag holds
// 0x0200 + tag, so a reply shows which tag it answered; tag 4, for example, answers 0x0204.
DriveModel smallDrive()
{
    PresetTableBuilder b;
    for (int tag = 0; tag <= 8; ++tag)
        b.number(tag, QStringLiteral("P%1").arg(tag));
    b.row(5, QStringLiteral("Icr"), Attr().icr(), 0, 100, 0);
    b.row(6, QStringLiteral("Ro"), Attr().readOnly(), 0, 100, 0);
    b.row(7, QStringLiteral("Unsigned"), Attr().unsignedWire(), 0, 65535, 0);
    DriveModel drive(b.build());
    for (int tag = 0; tag <= 8; ++tag)
        drive.setValue(tag, 0x0200 + tag);
    return drive;
}

// Tag 4's read request ends in 04 04, and the write's data bytes are 02 06. A model that framed by
// control-byte values would split these requests wrongly; this one must count bytes.
TEST(DriveModelTest, FramesByLengthNotByControlByteValues)
{
    DriveModel drive = smallDrive();
    // Reading tag 4 ends in 04 04; the write's data bytes are 02 06.
    EXPECT_EQ(drive.receive(hex("02 00 00 04 04"), 0), readReply(0x0204));
    EXPECT_EQ(drive.receive(BuildPacket(CommandWrite, 3, 0x0206, false), 0), hex("06"));
    EXPECT_EQ(drive.value(3, 0), 0x0206);
    // A request byte by byte is the same request.
    QByteArray reply;
    // The bytes fed one at a time must add up to the same reply as the whole request.
    for (char c : hex("02 00 00 02 02"))
        reply += drive.receive(static_cast<std::uint8_t>(c), 0);
    EXPECT_EQ(reply, readReply(0x0202));
}

// After a read reply, a 06 byte answers with the next tag. A fresh read restarts the run from its
// own tag. Once the run passes tag 8, or any other byte such as 04 arrives, 06 gets no answer
// until a new read.
TEST(DriveModelTest, StreamsOnlyRightAfterAReadReplyAndRestartsOnAFreshRequest)
{
    DriveModel drive = smallDrive();
    EXPECT_TRUE(drive.receive(hex("06"), 0).isEmpty());  // no read reply before it
    EXPECT_EQ(drive.receive(hex("02 00 00 01 01"), 0), readReply(0x0201));
    EXPECT_EQ(drive.receive(hex("06"), 0), readReply(0x0202));
    // A fresh request in mid-sequence: the sequence goes on from its tag.
    EXPECT_EQ(drive.receive(hex("02 00 00 07 07"), 0), readReply(0x0207));
    EXPECT_EQ(drive.receive(hex("06"), 0), readReply(0x0208));
    EXPECT_TRUE(drive.receive(hex("06"), 0).isEmpty());  // past the last tag
    EXPECT_EQ(drive.receive(hex("02 00 00 01 01"), 0), readReply(0x0201));
    EXPECT_TRUE(drive.receive(hex("04"), 0).isEmpty());
    EXPECT_TRUE(drive.receive(hex("06"), 0).isEmpty());  // the sequence has ended
}

TEST(DriveModelTest, IgnoresMalformedRequestsAndUnknownTags)
{
    DriveModel drive = smallDrive();
    // Each malformed request and each tag the table lacks gets an empty reply. The good read
    // afterwards shows the model still answers.
    EXPECT_TRUE(drive.receive(hex("02 00 00 01 00"), 0).isEmpty());  // bad check byte
    EXPECT_TRUE(drive.receive(hex("02 09 00 01 08"), 0).isEmpty());  // unknown command
    EXPECT_TRUE(drive.receive(BuildPacket(CommandRead, 9, 0, false), 0).isEmpty());
    EXPECT_TRUE(drive.receive(BuildPacket(CommandReadProperties, 9, 0, false), 0).isEmpty());
    EXPECT_EQ(drive.receive(BuildPacket(CommandRead, 1, 0, false), 0), readReply(0x0201));
}

TEST(DriveModelTest, JudgesWrites)
{
    // reply is the single byte expected back, LinkAck or LinkNak.
    struct Case {
        const char* what;
        int tag;
        std::int32_t value;
        std::int32_t driveState;
        bool unsignedWord;
        std::uint8_t reply;
    };
    // An ICR tag is refused while drive-state tag 422 is nonzero. Max is enforced: 101 is above
    // 100. An unsigned-wire tag takes 40000 when it is sent as an unsigned word.
    const Case cases[] = {
        {"plain", 1, -300, 0, false, LinkAck},
        {"unknown tag", 500, 1, 0, false, LinkNak},
        {"read-only", 6, 1, 0, false, LinkNak},
        {"ICR while stopped", 5, 50, 0, false, LinkAck},
        {"ICR while running", 5, 50, 1, false, LinkNak},
        {"above Max", 5, 101, 0, false, LinkNak},
        {"unsigned word within limits", 7, 40000, 0, true, LinkAck},
    };
    for (const Case& c : cases) {
        // A fresh table and model for each case, so one case's accepted write cannot affect the
        // next.
        PresetTableBuilder b;
        b.number(1, QStringLiteral("P1"))
            .row(5, QStringLiteral("Icr"), Attr().icr(), 0, 100, 0)
            .row(6, QStringLiteral("Ro"), Attr().readOnly(), 0, 100, 0)
            .row(7, QStringLiteral("Unsigned"), Attr().unsignedWire(), 0, 65535, 0)
            .row(422, QStringLiteral("Drive State"), Attr().readOnly(), 0, 8, 0);
        DriveModel drive(b.build());
        drive.setValue(422, c.driveState);
        EXPECT_EQ(drive.receive(BuildPacket(CommandWrite, static_cast<std::int16_t>(c.tag), c.value, c.unsignedWord), 0),
                  QByteArray(1, static_cast<char>(c.reply)))
            << c.what;
        // The stored value is checked only after an ack; a nak must not be mistaken for a write
        // that took effect.
        if (c.reply == LinkAck) {
            EXPECT_EQ(drive.value(c.tag, 0), c.value) << c.what;
        }
    }
}

// After a write at time 1000 with a 500 ms duration, 406 reads 1 up to 1499 and 0 from 1500. 407
// reads 0 straight after its write. 408 is read-only, yet its write is acked.
TEST(DriveModelTest, CommandTagsTakeAnyWriteAndTheSaveReadsOneForItsDuration)
{
    PresetTableBuilder b;
    b.upTo(408);
    b.row(406, QStringLiteral("Save"), Attr(), 0, 1, 0).row(407, QStringLiteral("Load"), Attr(), 0, 1, 0);
    b.row(408, QStringLiteral("Command"), Attr().readOnly(), 0, 2, 0);
    DriveModel drive(b.build());
    drive.setSaveDurationMs(500);
    EXPECT_EQ(drive.receive(BuildPacket(CommandWrite, 406, 1, false), 1000), hex("06"));
    EXPECT_EQ(drive.value(406, 1499), 1);
    EXPECT_EQ(drive.value(406, 1500), 0);
    EXPECT_EQ(drive.receive(BuildPacket(CommandWrite, 407, 1, false), 0), hex("06"));
    EXPECT_EQ(drive.value(407, 0), 0);
    EXPECT_EQ(drive.receive(BuildPacket(CommandWrite, 408, 2, false), 0), hex("06"));
}

// The properties reply for tag 1 carries the drive's highest tag, 300, as Max and tag 1's own
// value, 0x0201, as Value.
TEST(DriveModelTest, ReportsItsHighestTagAsTheMaxOfTagOne)
{
    DriveModel drive = smallDrive();
    drive.setHighestTag(300);
    const QByteArray reply = drive.receive(BuildPacket(CommandReadProperties, 1, 0, false), 0);
    ASSERT_EQ(reply.size(), PropertiesReplyLength);
    EXPECT_TRUE(replyCheckOk(reply));
    EXPECT_EQ(decodePropertiesReply(reply, false).Max, 300);
    EXPECT_EQ(decodePropertiesReply(reply, false).Value, 0x0201);
}

}  // namespace
}  // namespace vantrel::test
