// Text a parameter file stores is in code page 1252. These find the characters it cannot hold,
// describe them to the user and make the text that would be stored in their place, so no
// character is ever lost without the user being told.
#pragma once

#include <QString>

#include <vector>

namespace vantrel {

// Whether a parameter file can store the character.
bool fileHolds(char32_t c);

// The characters of the text a parameter file cannot store, each once, in the order they first
// appear; a surrogate pair is one character, a lone surrogate counts as U+FFFD.
std::vector<char32_t> charactersOutsideFile(const QString& text);

// The characters as the user is shown them: "Ω" (U+03A9), "😀" (U+1F600); after ten, how many more.
QString describeCharacters(const std::vector<char32_t>& characters);

// The text with "?" for each character a parameter file cannot store.
QString storableText(const QString& text);

// The text without the characters a parameter file cannot store.
QString withoutUnstorable(const QString& text);

}  // namespace vantrel
