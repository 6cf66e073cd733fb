// Packets and value words as they cross the wire.
#include "link/Codec.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace vantrel {
namespace {

// Turns hex text into bytes. Unlike the helper in DriveModelTest, this one does not drop spaces.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// One request: command, tag, value and signedness go to BuildPacket. bytes is the expected
// upper-case hex; its spaces only aid reading and are removed before comparing.
struct PacketCase {
    const char* what;
    std::int16_t command;
    std::int16_t tag;
    std::int32_t value;
    bool isUnsigned;
    const char* bytes;
};

TEST(CodecTest, BuildsTheRequestsByteForByte)
{
    // In each expected packet, the last byte is the XOR of every byte after the first, the same
    // sum DecodesThePropertiesReply computes. For example, read tag 422 (0x01A6) gives 00 ^ 01 ^
    // A6 = A7. Writes add a 16-bit value word, so unsigned 70000 (0x11170) goes out as 1170, and
    // -1 goes out as FFFF.
    const PacketCase cases[] = {
        {"read tag 422", CommandRead, 422, 0, false, "020001A6A7"},
        {"read tag 0", CommandRead, 0, 0, false, "0200000000"},
        {"read tag 4: data bytes look like control bytes", CommandRead, 4, 0, false, "0200000404"},
        {"read properties of tag 1", CommandReadProperties, 1, 0, false, "0204000105"},
        {"write tag 406 = 1", CommandWrite, 406, 1, false, "02010196000197"},
        {"write tag 408 = 2", CommandWrite, 408, 2, false, "0201019800029A"},
        {"write a signed tag 5 = -300", CommandWrite, 5, -300, false, "0201000 5FED42E"},
        {"write an unsigned tag 5 = 40000", CommandWrite, 5, 40000, true, "02010005 9C40D8"},
        {"unsigned 70000 goes out as its low 16 bits", CommandWrite, 5, 70000, true, "02010005117065"},
        {"unsigned -1 goes out as FFFF", CommandWrite, 5, -1, true, "02010005FFFF04"},
        {"signed -32768", CommandWrite, 7, -32768, false, "0201000780 0086"},
    };
    for (const PacketCase& c : cases) {
        // Removing the spaces lets cases such as "0201000 5FED42E" compare against the unspaced
        // hex from toHex.
        QByteArray expected = QByteArray(c.bytes).replace(' ', "");
        EXPECT_EQ(BuildPacket(c.command, c.tag, c.value, c.isUnsigned).toHex().toUpper(), expected) << c.what;
    }
}

// RetrieveData joins the high byte ms and the low byte ls into one word and reads it by
// signedness. FE D4 is -300 signed and 65236 unsigned; 80 00 signed is -32768.
TEST(CodecTest, DecodesValueWordsBySignedness)
{
    struct Case {
        std::uint8_t ms, ls;
        bool isUnsigned;
        std::int32_t value;
    };
    const Case cases[] = {
        {0xFE, 0xD4, false, -300}, {0xFE, 0xD4, true, 65236}, {0x7F, 0xFF, false, 32767},
        {0x80, 0x00, false, -32768}, {0xFF, 0xFF, true, 65535}, {0x01, 0x98, false, 408},
        {0x00, 0x00, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RetrieveData(c.ms, c.ls, c.isUnsigned), c.value) << int(c.ms) << ' ' << int(c.ls) << ' ' << c.isUnsigned;
}

// Byte 0 lies outside the check, so all 256 values leave the reply valid. Byte 1 is 00 in the good
// reply, so any nonzero value there breaks the XOR and the reply is refused.
TEST(CodecTest, ChecksRepliesOverEveryByteButTheFirst)
{
    const QByteArray good = hex("0200FED42A");
    EXPECT_TRUE(replyCheckOk(good));
    for (int b = 0; b < 256; ++b) {
        QByteArray first = good;
        first[0] = static_cast<char>(b);
        EXPECT_TRUE(replyCheckOk(first)) << "byte 0 = " << b;
        if (b == 0x00)
            continue;
        QByteArray second = good;
        second[1] = static_cast<char>(b);
        EXPECT_FALSE(replyCheckOk(second)) << "byte 1 = " << b;
    }
    // Compensating byte 1 and the check byte keeps the reply valid.
    EXPECT_TRUE(replyCheckOk(hex("0277FED45D")));
    // A reply of one byte, or of none, fails the check rather than passing with nothing to check.
    EXPECT_FALSE(replyCheckOk(hex("02")));
    EXPECT_FALSE(replyCheckOk(QByteArray()));
}

TEST(CodecTest, DecodesThePropertiesReply)
{
    // Min -300, Max 1000, Attributes FFFF, Preset -1, Value 500.
    QByteArray reply = hex("0204FED403E8FFFFFFFF01F4");
    // Appends a check byte made the same way replyCheckOk tests it: the XOR of every byte after
    // the first.
    std::uint8_t x = 0;
    for (qsizetype i = 1; i < reply.size(); ++i)
        x ^= static_cast<std::uint8_t>(reply[i]);
    reply.append(static_cast<char>(x));
    ASSERT_TRUE(replyCheckOk(reply));

    // The fields are Min, Max, Attributes, Preset and Value, in that order. With isUnsigned true,
    // FED4 becomes 65236 and the Preset FFFF becomes 65535. Max and Value stay the same because
    // both are below 0x8000.
    EXPECT_EQ(decodePropertiesReply(reply, false), (ReadProperties{-300, 1000, 65535, -1, 500}));
    // The attributes word stays unsigned whatever the tag's own bit says.
    EXPECT_EQ(decodePropertiesReply(reply, true), (ReadProperties{65236, 1000, 65535, 65535, 500}));
}

TEST(CodecTest, SignedWordsCarryOnlySixteenBitValues)
{
    // The signed range is -32768..32767; one past either end does not fit.
    EXPECT_TRUE(fitsSignedWord(-32768));
    EXPECT_TRUE(fitsSignedWord(32767));
    EXPECT_FALSE(fitsSignedWord(32768));
    EXPECT_FALSE(fitsSignedWord(-32769));
}

}  // namespace
}  // namespace vantrel
