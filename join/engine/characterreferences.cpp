// The HTML standard's character references: named and numeric.
#include "characterreferences.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace folioweld::engine {

namespace {

constexpr NamedCharacterReference s_namedReferences[] = {
#include "namedcharacterreferences.inc"
};

// What a numeric reference to 0x80 ... 0x9F means: the windows-1252 character
// of that byte; zero where windows-1252 leaves the byte unmapped, so the number
// stands for itself.
constexpr std::array<char16_t, 32> s_c1Replacements = {
    0x20AC,
    0,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0,
    0x017D,
    0,
    0,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0,
    0x017E,
    0x0178,
};

constexpr char32_t s_replacementCharacter = 0xFFFD;

} // namespace

const NamedCharacterReference *longestNamedCharacterReference(std::string_view text)
{
    // The rows that begin with text's first `length` characters form one range
    // of the sorted table, and the row that is exactly those characters, if
    // any, opens it; narrow the range one character at a time.
    const NamedCharacterReference *longest = nullptr;
    const auto *first = std::begin(s_namedReferences);
    const auto *last = std::end(s_namedReferences);
    for (size_t length = 0; length < text.size() && first != last; ++length) {
        const char character = text[length];
        first = std::lower_bound(first, last, character,
            [length](const NamedCharacterReference &row, char wanted) { return row.name.size() <= length || row.name[length] < wanted; });
        last = std::upper_bound(first, last, character, [length](char wanted, const NamedCharacterReference &row) { return wanted < row.name[length]; });
        if (first != last && first->name.size() == length + 1) {
            longest = first;
        }
    }
    return longest;
}

char32_t numericCharacterReference(char32_t number)
{
    if (number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)) {
        return s_replacementCharacter;
    }
    if (number >= 0x80 && number <= 0x9F && s_c1Replacements[number - 0x80] != 0) {
        return s_c1Replacements[number - 0x80];
    }
    return number;
}

void appendUtf8(std::string &text, char32_t character)
{
    if (character < 0x80) {
        text += char(character);
    } else if (character < 0x800) {
        text += char(0xC0 | (character >> 6));
        text += char(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        text += char(0xE0 | (character >> 12));
        text += char(0x80 | ((character >> 6) & 0x3F));
        text += char(0x80 | (character & 0x3F));
    } else {
        text += char(0xF0 | (character >> 18));
        text += char(0x80 | ((character >> 12) & 0x3F));
        text += char(0x80 | ((character >> 6) & 0x3F));
        text += char(0x80 | (character & 0x3F));
    }
}

} // namespace folioweld::engine
