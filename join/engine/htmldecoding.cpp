/*
 * Turns the bytes of an HTML page, a plain-text file or a style sheet into decoded text plus the
 * name of the encoding used. Each entry point tries a byte-order mark first, then a declaration in
 * the bytes: a <meta> found by MetaPrescan in the first 1024 bytes of a page, or an exact @charset
 * rule in a sheet. Failing both, it uses UTF-8 when the bytes are valid UTF-8 and windows-1252
 * otherwise. MetaPrescan moves one cursor through the bytes: run() dispatches on comments, <meta>
 * tags, other tags and other markup, and both meta() and skipTag() read attributes through
 * nextAttribute().
 */
#include "htmldecoding.h"

#include "decoder.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace folioweld::join {

namespace {

// The prescan looks no further than this, as browsers do.
constexpr qsizetype s_prescanLength = 1024;
// A style sheet declares its encoding with exactly these bytes at its start.
constexpr QByteArrayView s_charsetRuleStart = "@charset \"";
constexpr QByteArrayView s_charsetRuleEnd = "\";";

using engine::Encoding;
using MaybeEncoding = std::optional<Encoding>;

// The standard's prescan of a byte stream for a <meta> declaration; it skips
// declarations inside comments.
class MetaPrescan
{
public:
    // Keeps a view, not a copy, so the bytes must outlive the prescan.
    explicit MetaPrescan(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    // The declared encoding, or nothing.
    MaybeEncoding run();

private:
    // nextAttribute() lower-cases names and values, so comparing them with lower-case literals is
    // enough.
    struct Attribute {
        QByteArray name;
        QByteArray value;
    };

    bool atEnd() const { return m_position >= m_bytes.size(); }
    char current() const { return m_bytes[m_position]; }
    // With ignoreCase, only the input byte is lowered, so text must be given in lower case:
    // "<META" matches "<meta".
    bool startsWithAt(qsizetype position, const char *text, bool ignoreCase) const;
    void skipWhitespace();
    void skipPast(char byte);
    std::optional<Attribute> nextAttribute();
    MaybeEncoding meta();
    void skipTag();

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

bool isWhitespace(char byte)
{
    return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

bool isAsciiLetter(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

char lowered(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? char(byte + ('a' - 'A')) : byte;
}

MaybeEncoding encodingOfLabel(const QByteArray &label)
{
    return engine::encodingForLabel(std::string_view(label.constData(), std::size_t(label.size())));
}

// What a page's or a sheet's own bytes can declare: a UTF-16 label in bytes
// that spell it out in ASCII means UTF-8, x-user-defined means windows-1252.
MaybeEncoding declarableEncoding(MaybeEncoding encoding)
{
    if (encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be) {
        return Encoding::Utf8;
    }
    if (encoding == Encoding::XUserDefined) {
        return Encoding::Windows1252;
    }
    return encoding;
}

// The standard's "extract a character encoding from a meta element" for a
// content value.
MaybeEncoding encodingOfContent(const QByteArray &content)
{
    // Example: in "text/html; charset=windows-1252", "charset" is found at 11, position 18 holds
    // "=", and the unquoted value runs to the end, naming windows-1252. The search is
    // case-sensitive, which suits the lower-cased values that nextAttribute() gives.
    qsizetype position = 0;
    while (true) {
        position = content.indexOf("charset", position);
        if (position < 0) {
            return std::nullopt;
        }
        position += 7;
        while (position < content.size() && isWhitespace(content[position])) {
            ++position;
        }
        if (position >= content.size() || content[position] != '=') {
            // No "=" after this "charset": the search resumes past it, so "charsetx=a; charset=b"
            // still finds b.
            continue;
        }
        ++position;
        while (position < content.size() && isWhitespace(content[position])) {
            ++position;
        }
        if (position >= content.size()) {
            return std::nullopt;
        }
        const char quote = content[position];
        if (quote == '"' || quote == '\'') {
            // A value with no closing quote declares nothing.
            const qsizetype end = content.indexOf(quote, position + 1);
            return end < 0 ? std::nullopt : encodingOfLabel(content.mid(position + 1, end - position - 1));
        }
        qsizetype end = position;
        while (end < content.size() && !isWhitespace(content[end]) && content[end] != ';') {
            ++end;
        }
        return encodingOfLabel(content.mid(position, end - position));
    }
}

bool MetaPrescan::startsWithAt(qsizetype position, const char *text, bool ignoreCase) const
{
    for (qsizetype index = 0; text[index]; ++index) {
        if (position + index >= m_bytes.size()) {
            return false;
        }
        const char byte = ignoreCase ? lowered(m_bytes[position + index]) : m_bytes[position + index];
        if (byte != text[index]) {
            return false;
        }
    }
    return true;
}

void MetaPrescan::skipWhitespace()
{
    while (!atEnd() && isWhitespace(current())) {
        ++m_position;
    }
}

void MetaPrescan::skipPast(char byte)
{
    while (!atEnd() && current() != byte) {
        ++m_position;
    }
}

MaybeEncoding MetaPrescan::run()
{
    while (!atEnd()) {
        if (startsWithAt(m_position, "<!--", false)) {
            // The "-->" may share its dashes with "<!--": "<!-->" is a whole comment.
            const qsizetype end = QByteArrayView(m_bytes).indexOf(QByteArrayView("-->"), m_position + 2);
            if (end < 0) {
                // An unclosed comment hides the rest of the prescanned bytes, so the scan ends.
                break;
            }
            // Lands on the ">", which the step at the end of the loop passes.
            m_position = end + 2;
        } else if (startsWithAt(m_position, "<meta", true) && m_position + 5 < m_bytes.size()
            && (isWhitespace(m_bytes[m_position + 5]) || m_bytes[m_position + 5] == '/')) {
            // Only "<meta" followed by whitespace or "/" counts, so "<metadata" is skipped as an
            // ordinary tag. meta() reads attributes up to the ">", and a <meta> that declares
            // nothing lets the scan go on.
            m_position += 5;
            if (const MaybeEncoding encoding = meta()) {
                return encoding;
            }
        } else if (current() == '<' && m_position + 1 < m_bytes.size()
            && (isAsciiLetter(m_bytes[m_position + 1])
                || (m_bytes[m_position + 1] == '/' && m_position + 2 < m_bytes.size() && isAsciiLetter(m_bytes[m_position + 2])))) {
            // Any other start or end tag: its attributes are read and dropped, so a "<meta" or
            // "-->" inside a quoted value is not taken as markup.
            skipTag();
        } else if (startsWithAt(m_position, "<!", false) || startsWithAt(m_position, "</", false) || startsWithAt(m_position, "<?", false)) {
            // A declaration, a stray end tag or a processing instruction ends at its first ">".
            skipPast('>');
        }
        // Every branch leaves the cursor on the last byte it handled, or on a plain byte, so this
        // one step moves the scan on.
        ++m_position;
    }
    return std::nullopt;
}

// The attributes of one <meta>; the encoding it declares, if it does.
MaybeEncoding MetaPrescan::meta()
{
    // Names already seen are ignored, so the first of duplicate attributes wins.
    QList<QByteArray> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    MaybeEncoding charset;
    while (const std::optional<Attribute> attribute = nextAttribute()) {
        if (seen.contains(attribute->name)) {
            continue;
        }
        seen.append(attribute->name);
        if (attribute->name == "http-equiv") {
            // Values are lower-cased, so http-equiv="Content-Type" matches as well.
            gotPragma = gotPragma || attribute->value == "content-type";
        } else if (attribute->name == "content" && !charset) {
            // content is read only while no charset is known, so a charset attribute before it
            // takes precedence.
            charset = encodingOfContent(attribute->value);
            if (charset) {
                needPragma = true;
            }
        } else if (attribute->name == "charset") {
            // A charset attribute replaces what content gave and needs no http-equiv; an unknown
            // label leaves charset empty.
            charset = encodingOfLabel(attribute->value);
            needPragma = false;
        }
    }
    // needPragma is empty when no attribute gave a charset. A charset taken from content also
    // needs http-equiv="content-type": <meta content="text/html; charset=koi8-r"> on its own
    // declares nothing.
    if (!needPragma || (*needPragma && !gotPragma)) {
        return std::nullopt;
    }
    return declarableEncoding(charset);
}

void MetaPrescan::skipTag()
{
    // Skips the tag name, then reads every attribute, leaving the cursor on ">" or at the end.
    while (!atEnd() && !isWhitespace(current()) && current() != '>') {
        ++m_position;
    }
    while (nextAttribute()) { }
}

// The standard's "get an attribute", with the names and unquoted values in
// lower case.
std::optional<MetaPrescan::Attribute> MetaPrescan::nextAttribute()
{
    // Whitespace and "/" between attributes are skipped, so "<meta/charset=x>" still gives
    // charset.
    while (!atEnd() && (isWhitespace(current()) || current() == '/')) {
        ++m_position;
    }
    if (atEnd() || current() == '>') {
        return std::nullopt;
    }
    Attribute attribute;
    for (; !atEnd(); ++m_position) {
        const char byte = current();
        // An "=" ends the name only once the name has a byte, so in "=x" the "=" is part of the
        // name.
        if (byte == '=' && !attribute.name.isEmpty()) {
            break;
        }
        // Whitespace ends the name; an "=" after it still takes a value, and anything else leaves
        // the attribute without one.
        if (isWhitespace(byte)) {
            skipWhitespace();
            if (atEnd() || current() != '=') {
                return attribute;
            }
            break;
        }
        // The name ends with an empty value, and the cursor stays on the "/" or ">".
        if (byte == '/' || byte == '>') {
            return attribute;
        }
        attribute.name.append(lowered(byte));
    }
    // Running out of bytes inside a name yields nothing, which also ends the caller's attribute
    // loop.
    if (atEnd()) {
        return std::nullopt;
    }
    ++m_position; // past "="
    skipWhitespace();
    if (atEnd()) {
        return std::nullopt;
    }
    const char quote = current();
    if (quote == '"' || quote == '\'') {
        // A quoted value runs to the matching quote and may hold whitespace and ">"; the cursor
        // ends just past the closing quote.
        for (++m_position; !atEnd(); ++m_position) {
            if (current() == quote) {
                ++m_position;
                return attribute;
            }
            attribute.value.append(lowered(current()));
        }
        return std::nullopt;
    }
    // "name=>" gives an empty value and leaves the ">" for the caller.
    if (quote == '>') {
        return attribute;
    }
    for (; !atEnd(); ++m_position) {
        if (isWhitespace(current()) || current() == '>') {
            return attribute;
        }
        attribute.value.append(lowered(current()));
    }
    return std::nullopt;
}

// Pairs the decoded text with the encoding's reported name, "UTF-8" for example.
DecodedText decodeAs(const QByteArray &bytes, Encoding encoding)
{
    const std::string_view name = engine::encodingName(encoding);
    return {engine::decode(encoding, bytes), QByteArray(name.data(), qsizetype(name.size()))};
}

// A byte-order mark at the start: the decoded text, or nothing.
bool decodeWithByteOrderMark(const QByteArray &bytes, DecodedText &decoded)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    // The three-byte UTF-8 mark is tested first. A found mark is dropped before decoding, and
    // callers return at once, so it overrides any declaration in the bytes.
    if (bytes.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        decoded = decodeAs(bytes.sliced(3), Encoding::Utf8);
        return true;
    }
    // FF FE marks little-endian UTF-16, and FE FF big-endian.
    if (bytes.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        decoded = decodeAs(bytes.sliced(2), Encoding::Utf16Le);
        return true;
    }
    if (bytes.size() >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        decoded = decodeAs(bytes.sliced(2), Encoding::Utf16Be);
        return true;
    }
    return false;
}

// The encoding named by the sheet's @charset rule, or nothing.
MaybeEncoding declaredStyleSheetEncoding(const QByteArray &bytes)
{
    // Only the first 1024 bytes are examined, and the rule must begin at byte 0 exactly as
    // written, with one space and double quotes.
    const QByteArrayView start = QByteArrayView(bytes).first(std::min(bytes.size(), s_prescanLength));
    if (!start.startsWith(s_charsetRuleStart)) {
        return std::nullopt;
    }
    // The label ends at the first quote after the opening one, and that quote must be followed by
    // a semicolon: @charset "iso-8859-1"; names iso-8859-1.
    const qsizetype end = start.indexOf('"', s_charsetRuleStart.size());
    if (end < 0 || !start.sliced(end).startsWith(s_charsetRuleEnd)) {
        return std::nullopt;
    }
    // An unknown label declares nothing; UTF-16 and x-user-defined labels are replaced just as
    // they are for <meta>.
    return declarableEncoding(encodingOfLabel(start.sliced(s_charsetRuleStart.size(), end - s_charsetRuleStart.size()).toByteArray()));
}

DecodedText decodeUndeclared(const QByteArray &bytes)
{
    // Valid UTF-8, pure ASCII included, is returned as it stands with no conversion; anything else
    // is read as windows-1252, which gives every byte a character.
    if (engine::isValidUtf8(bytes)) {
        return {bytes, QByteArray(engine::encodingName(Encoding::Utf8).data())};
    }
    return decodeAs(bytes, Encoding::Windows1252);
}

} // namespace

DecodedText decodeHtmlBytes(const QByteArray &bytes)
{
    DecodedText decoded;
    if (decodeWithByteOrderMark(bytes, decoded)) {
        return decoded;
    }
    // The prescan sees at most the first 1024 bytes; a declaration found there decodes the whole
    // input.
    const MaybeEncoding declared = MetaPrescan(QByteArrayView(bytes).first(std::min(bytes.size(), s_prescanLength))).run();
    return declared ? decodeAs(bytes, *declared) : decodeUndeclared(bytes);
}

// Plain text has no declaration to look for: only a byte-order mark or the undeclared fallback.
DecodedText decodePlainTextBytes(const QByteArray &bytes)
{
    DecodedText decoded;
    if (decodeWithByteOrderMark(bytes, decoded)) {
        return decoded;
    }
    return decodeUndeclared(bytes);
}

DecodedText decodeStyleSheetBytes(const QByteArray &bytes)
{
    DecodedText decoded;
    if (decodeWithByteOrderMark(bytes, decoded)) {
        return decoded;
    }
    const MaybeEncoding declared = declaredStyleSheetEncoding(bytes);
    return declared ? decodeAs(bytes, *declared) : decodeUndeclared(bytes);
}

} // namespace folioweld::join
