/*
 * Tests how decodeHtmlBytes, decodeStyleSheetBytes and decodePlainTextBytes choose an encoding and
 * turn bytes into UTF-8. A byte order mark comes first. Next come in-document declarations: a meta
 * prescan for HTML, an @charset at byte 0 for style sheets, and none for plain text. Without
 * either, valid UTF-8 stays UTF-8 and any other bytes are read as windows-1252. Each case checks
 * the encoding name the result reports and its UTF-8 bytes as spaced hex.
 */
#include "join/engine/decoder.h"
#include "join/engine/htmldecoding.h"

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

// Writes each UTF-16 code unit low byte first, so '<' (0x003C) becomes 3C 00. The loop stops at
// the first zero unit, so a zero unit cannot be put inside the text this way.
QByteArray utf16Le(const char16_t *text)
{
    QByteArray bytes;
    for (; *text; ++text) {
        bytes.append(char(*text & 0xFF));
        bytes.append(char(*text >> 8));
    }
    return bytes;
}

// One row of a decoding table: the input bytes, the encoding the decoder must report, and the
// UTF-8 it must produce.
struct DecodingCase {
    const char *name;
    QByteArray bytes;
    QByteArray encoding; // as decoding names it
    QByteArray utf8;
};

} // namespace

TEST(HtmlDecoding, ChoosesTheEncodingAsABrowserDoes)
{
    const QByteArray eAcuteUtf8("\xC3\xA9");
    // Several rows expect a different name from the declared label, because some labels are read
    // as another encoding. For example iso-8859-1, us-ascii and x-user-defined report
    // windows-1252, while utf-16 and unicodefffe declared in ASCII bytes report UTF-8. An empty
    // input reports UTF-8 with no bytes.
    const DecodingCase cases[] = {
        {"UTF-8 BOM is removed", "\xEF\xBB\xBF<p>\xC3\xA9", "UTF-8", "<p>" + eAcuteUtf8},
        {"UTF-8 BOM wins over meta", "\xEF\xBB\xBF<meta charset=windows-1252><p>\xC3\xA9", "UTF-8", "<meta charset=windows-1252><p>" + eAcuteUtf8},
        {"UTF-16LE BOM", "\xFF\xFE" + utf16Le(u"<p>\u00E9\u4E2D"), "UTF-16LE", "<p>" + eAcuteUtf8 + "\xE4\xB8\xAD"},
        {"UTF-16BE BOM", QByteArray("\xFE\xFF\x00<\x00\xE9", 6), "UTF-16BE", "<" + eAcuteUtf8},
        {"UTF-16 lone surrogate", "\xFF\xFE" + QByteArray("\x00\xD8\x41\x00", 4), "UTF-16LE",
            "\xEF\xBF\xBD"
            "A"},
        {"meta charset windows-1252", "<meta charset=\"windows-1252\"><p>\xE9", "windows-1252", "<meta charset=\"windows-1252\"><p>" + eAcuteUtf8},
        {"meta iso-8859-1 means windows-1252", "<meta charset=iso-8859-1><p>\x93q\x94", "windows-1252",
            "<meta charset=iso-8859-1><p>\xE2\x80\x9Cq\xE2\x80\x9D"},
        {"meta us-ascii means windows-1252", "<meta charset=us-ascii>\x80", "windows-1252", "<meta charset=us-ascii>\xE2\x82\xAC"},
        {"http-equiv content type",
            "<meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=koi8-r\">\xC1",
            "KOI8-R",
            "<meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=koi8-r\">\xD0\xB0"},
        {"meta declaring UTF-16 in ASCII bytes means UTF-8", "<meta charset=utf-16><p>\xC3\xA9", "UTF-8", "<meta charset=utf-16><p>" + eAcuteUtf8},
        {"meta UTF-8 with invalid bytes repairs them", "<meta charset=utf-8><p>\xE9!", "UTF-8", "<meta charset=utf-8><p>\xEF\xBF\xBD!"},
        {"not determined, valid UTF-8", "<p>\xC3\xA9", "UTF-8", "<p>" + eAcuteUtf8},
        {"not determined, Windows-1252 bytes", "<p>caf\xE9 \x80", "windows-1252", "<p>caf" + eAcuteUtf8 + " \xE2\x82\xAC"},
        {"unknown label is not determined", "<meta charset=no-such-thing><p>\xE9", "windows-1252", "<meta charset=no-such-thing><p>" + eAcuteUtf8},
        {"meta after the first 1024 bytes is not seen", QByteArray(1100, ' ') + "<meta charset=koi8-r>\xC3\xA9", "UTF-8",
            QByteArray(1100, ' ') + "<meta charset=koi8-r>" + eAcuteUtf8},
        {"a declaration inside a comment is not read", "<!-- <meta charset=koi8-r> --><meta charset=windows-1252>\xE9", "windows-1252",
            "<!-- <meta charset=koi8-r> --><meta charset=windows-1252>" + eAcuteUtf8},
        {"<!--> is a whole comment", "<!--><meta charset=koi8-r>\xC1", "KOI8-R", "<!--><meta charset=koi8-r>\xD0\xB0"},
        {"a declaration inside an attribute value is not read", "<p title='<meta charset=koi8-r>'>\xC3\xA9", "UTF-8",
            "<p title='<meta charset=koi8-r>'>" + eAcuteUtf8},
        {"content before http-equiv",
            "<meta content=\"text/html; charset=koi8-r\" "
            "http-equiv=CONTENT-TYPE>\xC1",
            "KOI8-R",
            "<meta content=\"text/html; charset=koi8-r\" "
            "http-equiv=CONTENT-TYPE>\xD0\xB0"},
        {"content without http-equiv is no declaration", "<meta content=\"text/html; charset=koi8-r\">\xC3\xA9", "UTF-8",
            "<meta content=\"text/html; charset=koi8-r\">" + eAcuteUtf8},
        {"label with spaces and capitals", "<META CHARSET=\" KOI8-R \">\xC1", "KOI8-R", "<META CHARSET=\" KOI8-R \">\xD0\xB0"},
        {"x-user-defined means windows-1252", "<meta charset=x-user-defined>\x80", "windows-1252", "<meta charset=x-user-defined>\xE2\x82\xAC"},
        {"the first charset attribute counts", "<meta charset=koi8-r charset=windows-1252>\xC1", "KOI8-R",
            "<meta charset=koi8-r charset=windows-1252>\xD0\xB0"},
        {"meta shift_jis", "<meta charset=shift_jis><p>\x93\xFA\x96\x7B", "Shift_JIS", "<meta charset=shift_jis><p>\xE6\x97\xA5\xE6\x9C\xAC"},
        {"meta unicodefffe in ASCII bytes means UTF-8", "<meta charset=unicodefffe>\xC3\xA9", "UTF-8", "<meta charset=unicodefffe>\xC3\xA9"},
        {"a replacement label makes the page one error", "<meta charset=iso-2022-kr><p>text", "replacement", "\xEF\xBF\xBD"},
        {"empty", QByteArray(), "UTF-8", QByteArray()},
    };
    for (const DecodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const join::DecodedText decoded = join::decodeHtmlBytes(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.utf8.toHex(' ').toStdString(), c.utf8.toHex(' ').toStdString());
        // Every result must be valid UTF-8, including rows whose input held bytes that were
        // invalid for the chosen encoding.
        EXPECT_TRUE(engine::isValidUtf8(decoded.utf8));
    }
}

TEST(HtmlDecoding, StyleSheetsDeclareTheirEncodingWithCharsetAtTheStart)
{
    // A declaration counts only as a lowercase "@charset", a double-quoted known label and a start
    // at byte 0. A leading space, single quotes, capitals or an unknown label each fall back to
    // the UTF-8 validity check.
    const DecodingCase cases[] = {
        {"UTF-8 BOM wins over @charset", "\xEF\xBB\xBF@charset \"koi8-r\";\xC3\xA9", "UTF-8", "@charset \"koi8-r\";\xC3\xA9"},
        {"UTF-16LE BOM", "\xFF\xFE" + utf16Le(u"p{}\u00E9"), "UTF-16LE", "p{}\xC3\xA9"},
        {"@charset koi8-r", "@charset \"koi8-r\"; p::after { content: \"\xC1\" }", "KOI8-R", "@charset \"koi8-r\"; p::after { content: \"\xD0\xB0\" }"},
        {"@charset iso-8859-1 means windows-1252", "@charset \"iso-8859-1\";\x80", "windows-1252", "@charset \"iso-8859-1\";\xE2\x82\xAC"},
        {"@charset utf-16 in ASCII bytes means UTF-8", "@charset \"utf-16\";\xC3\xA9", "UTF-8", "@charset \"utf-16\";\xC3\xA9"},
        {"single quotes are no declaration", "@charset 'koi8-r';\xC3\xA9", "UTF-8", "@charset 'koi8-r';\xC3\xA9"},
        {"not at the very start", " @charset \"koi8-r\";\xC3\xA9", "UTF-8", " @charset \"koi8-r\";\xC3\xA9"},
        {"capital letters are no declaration", "@CHARSET \"koi8-r\";\xE9", "windows-1252", "@CHARSET \"koi8-r\";\xC3\xA9"},
        {"unknown label", "@charset \"nonsense\";\xE9", "windows-1252", "@charset \"nonsense\";\xC3\xA9"},
        {"not determined, valid UTF-8", "p::after { content: \"\xC3\xA9\" }", "UTF-8", "p::after { content: \"\xC3\xA9\" }"},
        {"not determined, Windows-1252 bytes", "p::after { content: \"\x93\" }", "windows-1252", "p::after { content: \"\xE2\x80\x9C\" }"},
    };
    for (const DecodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const join::DecodedText decoded = join::decodeStyleSheetBytes(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.utf8.toHex(' ').toStdString(), c.utf8.toHex(' ').toStdString());
    }
}

TEST(HtmlDecoding, Utf16WithoutByteOrderMarkIsNeverTakenForItsMeta)
{
    // In UTF-16 the declaration's bytes are not ASCII, so the prescan cannot see
    // it; the bytes are valid UTF-8 (with zero bytes), which the parser then
    // drops.
    const QByteArray bytes = utf16Le(u"<meta charset=utf-16><p>x");
    // The UTF-16 bytes pass the UTF-8 check because each zero byte is valid UTF-8 on its own.
    const join::DecodedText decoded = join::decodeHtmlBytes(bytes);
    EXPECT_EQ(decoded.encoding, QByteArray("UTF-8"));
    EXPECT_EQ(decoded.utf8, bytes);
}

TEST(HtmlDecoding, PlainTextIgnoresMetaDeclarations)
{
    // Plain text ignores the meta, so the encoding follows the bytes alone. Valid UTF-8 gives
    // UTF-8, and a lone 0xE9, which starts no complete UTF-8 sequence, falls back to windows-1252.
    EXPECT_EQ(join::decodePlainTextBytes("<meta charset=koi8-r>\xC3\xA9").encoding, QByteArray("UTF-8"));
    EXPECT_EQ(join::decodePlainTextBytes("<meta charset=utf-8>\xE9").encoding, QByteArray("windows-1252"));
}
