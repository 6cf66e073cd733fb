// Text conversion between UTF-8 and the single-byte code page 1252 the files store.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::jet {

// Every byte has a character: the five bytes code page 1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the C1 controls of the same number, so any byte string survives a round trip.
std::string cp1252ToUtf8(std::span<const std::uint8_t> bytes);

// A character the code page cannot hold, or a byte that is not valid UTF-8, becomes "?". Text
// that is stored is checked first with charactersOutsideCp1252, so nothing is lost unseen.
std::vector<std::uint8_t> utf8ToCp1252(std::string_view text);

// Whether the code page holds the character (the five undefined bytes hold their C1 controls).
bool cp1252Holds(char32_t c);

// The characters of a UTF-8 text that the code page cannot hold, each once, in the order they
// first appear; a byte that is not valid UTF-8 counts as U+FFFD.
std::vector<char32_t> charactersOutsideCp1252(std::string_view text);

}  // namespace vantrel::jet
