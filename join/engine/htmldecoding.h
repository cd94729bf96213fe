// Turning the bytes of an input file into valid UTF-8 before it is parsed,
// with the character-encoding rules a browser applies to a local file.
#pragma once

#include <QByteArray>

namespace folioweld::join {

struct DecodedText {
    QByteArray utf8; // valid UTF-8, any byte-order mark removed
    QByteArray encoding; // the encoding used, as named by the encoding table ("UTF-8", "windows-1252", ...)
};

// For an HTML page: a byte-order mark (UTF-8, UTF-16LE, UTF-16BE) decides;
// else a <meta> charset or http-equiv declaration in the first 1024 bytes,
// read with the standard's label table ("iso-8859-1" and "us-ascii" mean
// windows-1252, a declared UTF-16 means UTF-8, x-user-defined windows-1252, and
// a label of the "replacement" encoding such as "iso-2022-kr" makes the whole
// page one U+FFFD); else UTF-8 when the bytes are valid UTF-8; else
// windows-1252. Bytes that are invalid in the chosen encoding become U+FFFD
// where the Encoding standard puts them (engine/decoder.h).
DecodedText decodeHtmlBytes(const QByteArray &bytes);

// For a plain-text file: the same without the <meta> declaration.
DecodedText decodePlainTextBytes(const QByteArray &bytes);

// For a style sheet: a byte-order mark decides; else an @charset "label"; rule
// at the very start, read as a page's declaration is; else UTF-8 when the
// bytes are valid UTF-8; else windows-1252.
DecodedText decodeStyleSheetBytes(const QByteArray &bytes);

} // namespace folioweld::join
