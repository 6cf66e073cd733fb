// What crosses the wire to the drive: request packets, reply checks and the 16-bit value words.
// Every word goes out high byte first; whether a word is signed is the parameter's
// AttrUnsigned bit.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace vantrel {

inline constexpr std::uint8_t LinkStx = 0x02;  // first byte of every request
inline constexpr std::uint8_t LinkEot = 0x04;  // ends a read sequence
inline constexpr std::uint8_t LinkAck = 0x06;  // asks for the next tag; the drive's "write accepted"
inline constexpr std::uint8_t LinkNak = 0x15;  // the drive's usual "write refused"

inline constexpr std::int16_t CommandRead = 0;
inline constexpr std::int16_t CommandWrite = 1;
inline constexpr std::int16_t CommandReadProperties = 4;

inline constexpr int ReadRequestLength = 5;
inline constexpr int WriteRequestLength = 7;
inline constexpr int WriteReplyLength = 1;
inline constexpr int ReadReplyLength = 5;
inline constexpr int PropertiesReplyLength = 13;

// A request: 5 bytes for a read or read-properties command, 7 for a write. newValue is used by a
// write only; it goes out as its low 16 bits when unsignedWord, else as a 16-bit signed number.
QByteArray BuildPacket(std::int16_t command, std::int16_t tag, std::int32_t newValue, bool unsignedWord);

// A value word decoded: 0..65535 when isUnsigned, else sign-extended from 16 bits.
std::int32_t RetrieveData(std::uint8_t MSByte, std::uint8_t LSByte, bool isUnsigned);

// Whether a 32-bit value can travel as a signed word without change. Unsigned words take the
// low 16 bits of any value.
constexpr bool fitsSignedWord(std::int32_t value) { return value >= -32768 && value <= 32767; }

// A reply is sound when the XOR of every byte after the first is 0 (byte 0 is not covered).
bool replyCheckOk(QByteArrayView reply);

// The five values of a read-properties reply; Attributes is never sign-extended.
struct ReadProperties {
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::int32_t Attributes = 0;
    std::int32_t Preset = 0;
    std::int32_t Value = 0;

    friend bool operator==(const ReadProperties&, const ReadProperties&) = default;
};

// Decodes a 13-byte read-properties reply (the check byte is not examined here).
ReadProperties decodePropertiesReply(QByteArrayView reply, bool unsignedWords);

}  // namespace vantrel
