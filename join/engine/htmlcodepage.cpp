/*
 * Converts between Windows-1252 bytes and UTF-16 code units. Only bytes 80 to 9F need the table,
 * because every other byte equals its code point; encoding searches that same table for any
 * character outside the direct ranges.
 */
#include "htmlcodepage.h"

#include <array>

namespace folioweld::join {

namespace {

// Bytes 80 to 9F; every other byte is the Unicode character of the same value.
constexpr std::array<char16_t, 32> s_upperControls = {
    0x20AC,
    0x0081,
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
    0x008D,
    0x017D,
    0x008F,
    0x0090,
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
    0x009D,
    0x017E,
    0x0178,
};

constexpr char16_t s_unrepresentable = u'?';

} // namespace

char16_t windows1252Character(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        return s_upperControls[byte - 0x80];
    }
    return byte;
}

int windows1252Code(char16_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return character;
    }
    // A unit in 80 to 9F or above FF is looked up by value: U+20AC gives 0x80 and U+0081 gives
    // 0x81, while U+0085 is not in the table and gives -1.
    for (std::size_t index = 0; index < s_upperControls.size(); ++index) {
        if (s_upperControls[index] == character) {
            return int(0x80 + index);
        }
    }
    return -1;
}

QByteArray toWindows1252(QStringView text)
{
    // The output has exactly text.size() bytes, so each half of a surrogate pair also becomes "?".
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype index = 0; index < text.size(); ++index) {
        const int code = windows1252Code(text[index].unicode());
        bytes[index] = char(code < 0 ? s_unrepresentable : code);
    }
    return bytes;
}

} // namespace folioweld::join
