// The HTML standard's character references: the table of named references,
// and the rules that turn the number of a numeric reference into a character.
#pragma once

#include <string>
#include <string_view>

namespace folioweld::engine {

struct NamedCharacterReference {
    std::string_view name; // as written after the ampersand, with its semicolon if it has one
    std::string_view replacement; // one or two characters, UTF-8
};

// The longest name of the table that text begins with (names are case
// sensitive), or nullptr when no name begins it.
const NamedCharacterReference *longestNamedCharacterReference(std::string_view text);

// The character that the number of a numeric reference stands for: U+FFFD for
// zero, surrogates and numbers beyond U+10FFFF; the windows-1252 character for
// the C1 controls that windows-1252 maps; the number itself otherwise.
char32_t numericCharacterReference(char32_t number);

// Appends character to text in UTF-8.
void appendUtf8(std::string &text, char32_t character);

} // namespace folioweld::engine
