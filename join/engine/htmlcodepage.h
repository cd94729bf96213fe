// Windows-1252, the single-byte code page that Folioweld uses wherever a file
// is read or written as "ANSI" text, and the last resort for undeclared pages.
#pragma once

#include <QByteArray>
#include <QStringView>

namespace folioweld::join {

// The character of one Windows-1252 byte. The five bytes that the code page
// leaves undefined (81, 8D, 8F, 90, 9D) map to the C1 control of the same
// value, as browsers and Windows do, so every byte has a character.
char16_t windows1252Character(unsigned char byte);

// The Windows-1252 byte of a UTF-16 code unit, or -1 when the code page has none.
int windows1252Code(char16_t character);

// One byte per UTF-16 code unit; a unit the code page cannot represent becomes "?".
QByteArray toWindows1252(QStringView text);

} // namespace folioweld::join
