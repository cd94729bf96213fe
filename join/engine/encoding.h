// The encodings a browser reads, and the labels that name them in a page's
// <meta>, a style sheet's @charset or a byte-order mark (the Encoding
// standard's table of names and labels).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace folioweld::engine {

enum class Encoding {
    Utf8,
    Ibm866,
    Iso8859_2,
    Iso8859_3,
    Iso8859_4,
    Iso8859_5,
    Iso8859_6,
    Iso8859_7,
    Iso8859_8,
    Iso8859_8I,
    Iso8859_10,
    Iso8859_13,
    Iso8859_14,
    Iso8859_15,
    Iso8859_16,
    Koi8R,
    Koi8U,
    Macintosh,
    Windows874,
    Windows1250,
    Windows1251,
    Windows1252,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    XMacCyrillic,
    Gbk,
    Gb18030,
    Big5,
    EucJp,
    Iso2022Jp,
    ShiftJis,
    EucKr,
    Replacement,
    Utf16Be,
    Utf16Le,
    XUserDefined,
};

// The encoding a label names, with ASCII whitespace around it removed and ASCII
// letters compared without regard to case ("  Shift_JIS " names Shift_JIS);
// nothing for a label no encoding has.
std::optional<Encoding> encodingForLabel(std::string_view label);

// The encoding's name as browsers report it ("UTF-8", "Shift_JIS", "windows-1252").
std::string_view encodingName(Encoding encoding);

// Every label with the encoding it names, in the table's order.
struct EncodingLabel {
    std::string_view label;
    Encoding encoding;
};
std::vector<EncodingLabel> allEncodingLabels();

} // namespace folioweld::engine
