#include "htmldecoding.h"

#include "htmlcodepage.h"

#include <myencoding/encoding.h>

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
constexpr char32_t s_replacement = 0xFFFD;
constexpr auto s_utf8Name = "UTF-8";
constexpr auto s_utf16LeName = "UTF-16LE";
constexpr auto s_utf16BeName = "UTF-16BE";
constexpr auto s_windows1252Name = "windows-1252";

void appendUtf8(QByteArray &out, char32_t code)
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = s_replacement;
    }
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

// The length of the well-formed UTF-8 sequence at bytes[0], or 0 when the
// bytes there start an ill-formed one; *consumed tells how many bytes that
// ill-formed start covers (its maximal subpart).
int utf8SequenceLength(const unsigned char *bytes, qsizetype available, int *consumed)
{
    const unsigned char lead = bytes[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        *consumed = 1;
        return 0;
    }
    for (int index = 1; index < length; ++index) {
        const bool inRange = index < available && bytes[index] >= (index == 1 ? low : 0x80) && bytes[index] <= (index == 1 ? high : 0xBF);
        if (!inRange) {
            *consumed = index;
            return 0;
        }
    }
    return length;
}

QByteArray utf16ToUtf8(const char *bytes, qsizetype length, bool littleEndian)
{
    QByteArray out;
    out.reserve(length);
    const auto unitAt = [&](qsizetype index) -> char16_t {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        return littleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second);
    };
    qsizetype index = 0;
    while (index + 1 < length) {
        const char16_t unit = unitAt(index);
        index += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < length) {
            const char16_t next = unitAt(index);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                index += 2;
                appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (next - 0xDC00));
                continue;
            }
        }
        appendUtf8(out, unit); // a lone surrogate becomes U+FFFD there
    }
    if (index < length) {
        appendUtf8(out, s_replacement); // an odd last byte
    }
    return out;
}

// Any other encoding of the table, through modest's own decoders.
QByteArray legacyToUtf8(const char *bytes, qsizetype length, myencoding_t encoding)
{
    QByteArray out;
    out.reserve(length + length / 2);
    const myencoding_custom_f decode = myencoding_get_function_by_id(encoding);
    myencoding_result_t state{};
    bool pending = false;
    for (qsizetype index = 0; index < length; ++index) {
        switch (decode(static_cast<unsigned char>(bytes[index]), &state)) {
        case MyENCODING_STATUS_OK:
            appendUtf8(out, char32_t(state.result));
            pending = false;
            break;
        case MyENCODING_STATUS_CONTINUE:
            pending = true;
            break;
        default:
            appendUtf8(out, s_replacement);
            pending = false;
            break;
        }
    }
    if (pending) {
        appendUtf8(out, s_replacement);
    }
    return out;
}

// The standard's prescan of a byte stream for a <meta> declaration. modest has
// one too, but it reads declarations inside comments.
class MetaPrescan
{
public:
    explicit MetaPrescan(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    // The declared encoding, or MyENCODING_NOT_DETERMINED.
    myencoding_t run();

private:
    struct Attribute {
        QByteArray name;
        QByteArray value;
    };

    bool atEnd() const { return m_position >= m_bytes.size(); }
    char current() const { return m_bytes[m_position]; }
    bool startsWithAt(qsizetype position, const char *text, bool ignoreCase) const;
    void skipWhitespace();
    void skipPast(char byte);
    std::optional<Attribute> nextAttribute();
    myencoding_t meta();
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

// The standard's "get an encoding": surrounding whitespace removed, case ignored.
myencoding_t encodingOfLabel(QByteArray label)
{
    label = label.trimmed().toLower();
    myencoding_t encoding = MyENCODING_NOT_DETERMINED;
    if (label.isEmpty() || !myencoding_by_name(label.constData(), size_t(label.size()), &encoding)) {
        return MyENCODING_NOT_DETERMINED;
    }
    return encoding;
}

// The standard's "extract a character encoding from a meta element" for a content value.
myencoding_t encodingOfContent(const QByteArray &content)
{
    qsizetype position = 0;
    while (true) {
        position = content.indexOf("charset", position);
        if (position < 0) {
            return MyENCODING_NOT_DETERMINED;
        }
        position += 7;
        while (position < content.size() && isWhitespace(content[position])) {
            ++position;
        }
        if (position >= content.size() || content[position] != '=') {
            continue;
        }
        ++position;
        while (position < content.size() && isWhitespace(content[position])) {
            ++position;
        }
        if (position >= content.size()) {
            return MyENCODING_NOT_DETERMINED;
        }
        const char quote = content[position];
        if (quote == '"' || quote == '\'') {
            const qsizetype end = content.indexOf(quote, position + 1);
            return end < 0 ? MyENCODING_NOT_DETERMINED : encodingOfLabel(content.mid(position + 1, end - position - 1));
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

myencoding_t MetaPrescan::run()
{
    while (!atEnd()) {
        if (startsWithAt(m_position, "<!--", false)) {
            // The "-->" may share its dashes with "<!--": "<!-->" is a whole comment.
            const qsizetype end = QByteArrayView(m_bytes).indexOf(QByteArrayView("-->"), m_position + 2);
            if (end < 0) {
                break;
            }
            m_position = end + 2;
        } else if (startsWithAt(m_position, "<meta", true) && m_position + 5 < m_bytes.size()
            && (isWhitespace(m_bytes[m_position + 5]) || m_bytes[m_position + 5] == '/')) {
            m_position += 5;
            const myencoding_t encoding = meta();
            if (encoding != MyENCODING_NOT_DETERMINED) {
                return encoding;
            }
        } else if (current() == '<' && m_position + 1 < m_bytes.size()
            && (isAsciiLetter(m_bytes[m_position + 1])
                || (m_bytes[m_position + 1] == '/' && m_position + 2 < m_bytes.size() && isAsciiLetter(m_bytes[m_position + 2])))) {
            skipTag();
        } else if (startsWithAt(m_position, "<!", false) || startsWithAt(m_position, "</", false) || startsWithAt(m_position, "<?", false)) {
            skipPast('>');
        }
        ++m_position;
    }
    return MyENCODING_NOT_DETERMINED;
}

// The attributes of one <meta>; the encoding it declares, if it does.
myencoding_t MetaPrescan::meta()
{
    QList<QByteArray> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    myencoding_t charset = MyENCODING_NOT_DETERMINED;
    while (const std::optional<Attribute> attribute = nextAttribute()) {
        if (seen.contains(attribute->name)) {
            continue;
        }
        seen.append(attribute->name);
        if (attribute->name == "http-equiv") {
            gotPragma = gotPragma || attribute->value == "content-type";
        } else if (attribute->name == "content" && charset == MyENCODING_NOT_DETERMINED) {
            charset = encodingOfContent(attribute->value);
            if (charset != MyENCODING_NOT_DETERMINED) {
                needPragma = true;
            }
        } else if (attribute->name == "charset") {
            charset = encodingOfLabel(attribute->value);
            needPragma = false;
        }
    }
    if (!needPragma || (*needPragma && !gotPragma) || charset == MyENCODING_NOT_DETERMINED) {
        return MyENCODING_NOT_DETERMINED;
    }
    if (charset == MyENCODING_UTF_16LE || charset == MyENCODING_UTF_16BE) {
        return MyENCODING_UTF_8; // bytes that spell out a declaration are not UTF-16
    }
    if (charset == MyENCODING_X_USER_DEFINED) {
        return MyENCODING_WINDOWS_1252;
    }
    return charset;
}

void MetaPrescan::skipTag()
{
    while (!atEnd() && !isWhitespace(current()) && current() != '>') {
        ++m_position;
    }
    while (nextAttribute()) { }
}

// The standard's "get an attribute", with the names and unquoted values in lower case.
std::optional<MetaPrescan::Attribute> MetaPrescan::nextAttribute()
{
    while (!atEnd() && (isWhitespace(current()) || current() == '/')) {
        ++m_position;
    }
    if (atEnd() || current() == '>') {
        return std::nullopt;
    }
    Attribute attribute;
    for (; !atEnd(); ++m_position) {
        const char byte = current();
        if (byte == '=' && !attribute.name.isEmpty()) {
            break;
        }
        if (isWhitespace(byte)) {
            skipWhitespace();
            if (atEnd() || current() != '=') {
                return attribute;
            }
            break;
        }
        if (byte == '/' || byte == '>') {
            return attribute;
        }
        attribute.name.append(lowered(byte));
    }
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
        for (++m_position; !atEnd(); ++m_position) {
            if (current() == quote) {
                ++m_position;
                return attribute;
            }
            attribute.value.append(lowered(current()));
        }
        return std::nullopt;
    }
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

QByteArray encodingName(myencoding_t encoding)
{
    size_t length = 0;
    const char *name = myencoding_name_by_id(encoding, &length);
    return name ? QByteArray(name, qsizetype(length)) : QByteArray();
}

// A byte-order mark at the start: the decoded text, or nothing.
bool decodeWithByteOrderMark(const QByteArray &bytes, DecodedText &decoded)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (bytes.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        decoded = {repairedUtf8(bytes.constData() + 3, bytes.size() - 3), s_utf8Name};
        return true;
    }
    if (bytes.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        decoded = {utf16ToUtf8(bytes.constData() + 2, bytes.size() - 2, true), s_utf16LeName};
        return true;
    }
    if (bytes.size() >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        decoded = {utf16ToUtf8(bytes.constData() + 2, bytes.size() - 2, false), s_utf16BeName};
        return true;
    }
    return false;
}

DecodedText decodeAs(const QByteArray &bytes, myencoding_t encoding)
{
    if (encoding == MyENCODING_UTF_8) {
        return {repairedUtf8(bytes.constData(), bytes.size()), s_utf8Name};
    }
    if (encoding == MyENCODING_WINDOWS_1252) {
        return {windows1252ToUtf8(bytes.constData(), bytes.size()), s_windows1252Name};
    }
    return {legacyToUtf8(bytes.constData(), bytes.size(), encoding), encodingName(encoding)};
}

// The encoding named by the sheet's @charset rule, or MyENCODING_NOT_DETERMINED.
myencoding_t declaredStyleSheetEncoding(const QByteArray &bytes)
{
    const QByteArrayView start = QByteArrayView(bytes).first(std::min(bytes.size(), s_prescanLength));
    if (!start.startsWith(s_charsetRuleStart)) {
        return MyENCODING_NOT_DETERMINED;
    }
    const qsizetype end = start.indexOf('"', s_charsetRuleStart.size());
    if (end < 0 || !start.sliced(end).startsWith(s_charsetRuleEnd)) {
        return MyENCODING_NOT_DETERMINED;
    }
    const myencoding_t encoding = encodingOfLabel(start.sliced(s_charsetRuleStart.size(), end - s_charsetRuleStart.size()).toByteArray());
    if (encoding == MyENCODING_UTF_16LE || encoding == MyENCODING_UTF_16BE) {
        return MyENCODING_UTF_8; // bytes that spell out the rule are not UTF-16
    }
    return encoding == MyENCODING_X_USER_DEFINED ? MyENCODING_WINDOWS_1252 : encoding;
}

DecodedText decodeUndeclared(const QByteArray &bytes)
{
    if (isValidUtf8(bytes.constData(), bytes.size())) {
        return {bytes, s_utf8Name};
    }
    return {windows1252ToUtf8(bytes.constData(), bytes.size()), s_windows1252Name};
}

} // namespace

bool isValidUtf8(const char *bytes, qsizetype length)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes);
    qsizetype index = 0;
    while (index < length) {
        // Eight ASCII bytes at a time: most pages are mostly ASCII.
        std::uint64_t word = 0;
        if (index + 8 <= length && (std::memcpy(&word, data + index, 8), (word & 0x8080808080808080ULL) == 0)) {
            index += 8;
            continue;
        }
        if (data[index] < 0x80) {
            ++index;
            continue;
        }
        int consumed = 0;
        const int sequence = utf8SequenceLength(data + index, length - index, &consumed);
        if (sequence == 0) {
            return false;
        }
        index += sequence;
    }
    return true;
}

QByteArray repairedUtf8(const char *bytes, qsizetype length)
{
    if (isValidUtf8(bytes, length)) {
        return QByteArray(bytes, length);
    }
    const auto *data = reinterpret_cast<const unsigned char *>(bytes);
    QByteArray out;
    out.reserve(length + 16);
    qsizetype index = 0;
    while (index < length) {
        int consumed = 0;
        const int sequence = utf8SequenceLength(data + index, length - index, &consumed);
        if (sequence == 0) {
            appendUtf8(out, s_replacement);
            index += consumed;
        } else {
            out.append(bytes + index, sequence);
            index += sequence;
        }
    }
    return out;
}

DecodedText decodeHtmlBytes(const QByteArray &bytes)
{
    DecodedText decoded;
    if (decodeWithByteOrderMark(bytes, decoded)) {
        return decoded;
    }
    // "Not determined" differs from modest's default value, which is UTF-8.
    const myencoding_t declared = MetaPrescan(QByteArrayView(bytes).first(std::min(bytes.size(), s_prescanLength))).run();
    if (declared == MyENCODING_NOT_DETERMINED || declared >= MyENCODING_LAST_ENTRY) {
        return decodeUndeclared(bytes);
    }
    return decodeAs(bytes, declared);
}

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
    const myencoding_t declared = declaredStyleSheetEncoding(bytes);
    if (declared == MyENCODING_NOT_DETERMINED || declared >= MyENCODING_LAST_ENTRY) {
        return decodeUndeclared(bytes);
    }
    return decodeAs(bytes, declared);
}

} // namespace folioweld::join
