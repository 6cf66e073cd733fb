/*
 * Converts between UTF-8 text and code-page 1252 bytes. Decoding maps each byte through toUnicode
 * and writes it with appendUtf8. Encoding walks the text with nextCodePoint, which consumes one
 * byte for any malformed sequence, and maps each character back with fromUnicode: a range test,
 * then a linear search of the 32-entry table. charactersOutsideCp1252 uses the same walk to report
 * what encoding would replace.
 */
#include "jet/Cp1252.h"

#include <algorithm>
#include <array>

namespace vantrel::jet {

namespace {

// Code page 1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes outside 0x80..0x9F map to the character of the same number, so 0x41 gives U+0041 and 0xE9
// gives U+00E9.
char32_t toUnicode(std::uint8_t b)
{
    if (b >= 0x80 && b < 0xA0)
        return kHighControls[b - 0x80];
    return b;
}

// The byte of a character, or -1 when the code page has none.
int fromUnicode(char32_t c)
{
    // A character found at table index i gets byte 0x80 + i.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

// Writes one to three UTF-8 bytes. For U+00E9 this gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at text[i] and advances i; an invalid sequence yields nothing but one
// byte consumed.
bool nextCodePoint(std::string_view text, std::size_t& i, char32_t& c)
{
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t extra = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        c = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return false;
    }
    // A sequence cut off by the end of the text fails with only its lead byte consumed, so each
    // later byte is then tried as a lead of its own.
    if (i + extra >= text.size()) {
        ++i;
        return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<std::uint8_t>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates. For example, 0xC0 0x80 decodes
    // to 0, which is below min 0x80.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += extra + 1;
    return true;
}

}  // namespace

std::string cp1252ToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes)
        appendUtf8(out, toUnicode(b));
    return out;
}

std::vector<std::uint8_t> utf8ToCp1252(std::string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        // Each malformed byte and each character the code page lacks yields exactly one '?'.
        const int byte = nextCodePoint(text, i, c) ? fromUnicode(c) : -1;
        out.push_back(byte < 0 ? static_cast<std::uint8_t>('?') : static_cast<std::uint8_t>(byte));
    }
    return out;
}

bool cp1252Holds(char32_t c)
{
    return fromUnicode(c) >= 0;
}

std::vector<char32_t> charactersOutsideCp1252(std::string_view text)
{
    std::vector<char32_t> outside;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        if (!nextCodePoint(text, i, c))
            c = 0xFFFD;
        // Duplicates are found by a linear search of the result, so each character is listed once,
        // at its first position.
        if (!cp1252Holds(c) && std::find(outside.begin(), outside.end(), c) == outside.end())
            outside.push_back(c);
    }
    return outside;
}

}  // namespace vantrel::jet
