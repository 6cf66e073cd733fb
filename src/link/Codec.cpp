/*
 * Encodes requests to the drive and decodes its replies. A request is STX, the command code, the
 * tag's high and low bytes, and for a write the value's high and low bytes, then a check byte that
 * is the XOR of every byte after STX. For example, reading tag 300 (0x012C) sends 02 00 01 2C 2D.
 * Replies are checked the same way: the covered bytes XOR to 0 together with their check byte.
 */
#include "link/Codec.h"

namespace vantrel {

namespace {

std::uint8_t byteAt(QByteArrayView bytes, qsizetype i) { return static_cast<std::uint8_t>(bytes[i]); }

}  // namespace

// A command other than CommandWrite sends no value bytes, so it makes the 5-byte form.
QByteArray BuildPacket(std::int16_t command, std::int16_t tag, std::int32_t newValue, bool unsignedWord)
{
    const auto tagWord = static_cast<std::uint16_t>(tag);
    const auto tagHigh = static_cast<std::uint8_t>(tagWord >> 8);
    const auto tagLow = static_cast<std::uint8_t>(tagWord & 0xFF);
    const auto code = static_cast<std::uint8_t>(command);

    QByteArray packet;
    packet.reserve(WriteRequestLength);
    packet.append(static_cast<char>(LinkStx));
    packet.append(static_cast<char>(code));
    packet.append(static_cast<char>(tagHigh));
    packet.append(static_cast<char>(tagLow));
    std::uint8_t check = code ^ tagHigh ^ tagLow;
    if (command == CommandWrite) {
        // Both cases keep the low 16 bits; they differ only in what the drive will make of them.
        const auto word = unsignedWord ? static_cast<std::uint16_t>(static_cast<std::uint32_t>(newValue) & 0xFFFFu)
                                       : static_cast<std::uint16_t>(static_cast<std::int16_t>(newValue));
        const auto high = static_cast<std::uint8_t>(word >> 8);
        const auto low = static_cast<std::uint8_t>(word & 0xFF);
        packet.append(static_cast<char>(high));
        packet.append(static_cast<char>(low));
        check ^= high ^ low;
    }
    packet.append(static_cast<char>(check));
    return packet;
}

std::int32_t RetrieveData(std::uint8_t MSByte, std::uint8_t LSByte, bool isUnsigned)
{
    // Bytes 0xFF and 0xFE give 65534 when unsigned, and -2 when sign-extended.
    const auto word = static_cast<std::uint16_t>((MSByte << 8) | LSByte);
    if (isUnsigned)
        return word;
    return static_cast<std::int16_t>(word);
}

bool replyCheckOk(QByteArrayView reply)
{
    // A reply needs at least one covered byte besides byte 0. Under that, the check fails.
    if (reply.size() < 2)
        return false;
    std::uint8_t x = 0;
    for (qsizetype i = 1; i < reply.size(); ++i)
        x ^= byteAt(reply, i);
    return x == 0;
}

ReadProperties decodePropertiesReply(QByteArrayView reply, bool unsignedWords)
{
    ReadProperties p;
    // A reply shorter than 13 bytes decodes as all zeros.
    if (reply.size() < PropertiesReplyLength)
        return p;
    // The five words sit in pairs at bytes 2 to 11, each high byte first.
    auto word = [&](int at, bool isUnsigned) { return RetrieveData(byteAt(reply, at), byteAt(reply, at + 1), isUnsigned); };
    p.Min = word(2, unsignedWords);
    p.Max = word(4, unsignedWords);
    p.Attributes = word(6, true);
    p.Preset = word(8, unsignedWords);
    p.Value = word(10, unsignedWords);
    return p;
}

}  // namespace vantrel
