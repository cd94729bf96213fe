/*
 * Tests encoding labels and decoders. The label table is compared with a tab-separated list of the
 * standard's labels, and each label must resolve whatever its letter case and surrounding
 * whitespace. Table-driven cases then decode bytes through encodingForLabel and decode, which
 * returns UTF-8, and compare the result byte by byte as spaced hex text. Further tests show that
 * valid UTF-8 comes back sharing the input's buffer and that broken UTF-8 gets one replacement
 * character for each maximal ill-formed part.
 */
#include "join/engine/decoder.h"
#include "join/engine/encoding.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace folioweld;
using engine::Encoding;

namespace {

// The labels as the standard's table lists them: label -> encoding name.
std::map<std::string, std::string> labelsOfTheStandard()
{
    QFile file(QStringLiteral(FOLIOWELD_TEST_DATA "/engine/encoding-labels.txt"));
    // This is EXPECT, not ASSERT, so a missing file does not stop here: an unopened QFile reads as
    // empty, the map comes back empty, and the size assertion in the test fails instead.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<std::string, std::string> labels;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Splitting on '\n' also yields an empty piece after the final newline; it is skipped here
        // along with blank lines and '#' comment lines.
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QList<QByteArray> columns = line.split('\t');
        // QList::value returns an empty QByteArray for a missing column, so a line without a tab
        // maps its label to an empty name instead of indexing out of range. A label listed twice
        // keeps the name from its later line.
        labels[columns.value(0).toStdString()] = columns.value(1).toStdString();
    }
    return labels;
}

// Spaced hex turns a failed comparison into a byte-by-byte diff of two strings, which is easier to
// read than raw bytes.
std::string hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toStdString();
}

} // namespace

TEST(EncodingLabels, EveryLabelOfTheStandardNamesItsEncodingAndNoOtherLabelExists)
{
    const std::map<std::string, std::string> standard = labelsOfTheStandard();
    // ASSERT stops the test here, because with a wrong file every later check would only add
    // noise.
    ASSERT_EQ(standard.size(), 228u);
    std::set<std::string> ours;
    for (const engine::EncodingLabel &entry : engine::allEncodingLabels()) {
        ours.insert(std::string(entry.label));
        EXPECT_TRUE(standard.count(std::string(entry.label))) << entry.label << " is not a label of the standard";
    }
    // The label list and the set built from it have the same size only if no label appears twice.
    // Together with the loop above and the one below, this makes the two label sets equal.
    EXPECT_EQ(ours.size(), engine::allEncodingLabels().size()) << "a label is listed twice";
    for (const auto &[label, name] : standard) {
        SCOPED_TRACE(label);
        const QByteArray upper = QByteArray::fromStdString(label).toUpper();
        // Each label is tried three ways: as listed, upper-cased, and padded with space, tab,
        // newline, form feed and carriage return. All three must resolve to the same encoding.
        for (const std::string &written : {label, upper.toStdString(), " \t" + label + "\n\f\r "}) {
            const std::optional<Encoding> encoding = engine::encodingForLabel(written);
            ASSERT_TRUE(encoding.has_value()) << '"' << written << '"';
            EXPECT_EQ(engine::encodingName(*encoding), name);
        }
    }
}

TEST(EncodingLabels, NamesThatAreNoLabelFindNothing)
{
    for (const char *label : {"", " ", "utf-32", "utf 8", "utf-8;", "latin-1", "x-mac-greek", "\vutf-8", "utf-8\xC2\xA0", "iso-8859-11x", "jis"}) {
        EXPECT_FALSE(engine::encodingForLabel(label).has_value()) << '"' << label << '"';
    }
}

// Each row names one rule of a decoder: where an error falls, which bytes are
// read again after it, and each place where the decoders depart from iconv.
TEST(Decoders, DecodeAsBrowsersDo)
{
    // Each case holds a label, the input bytes and the UTF-8 that decode must return for them.
    const struct Case {
        const char *name;
        const char *label;
        QByteArray bytes;
        QByteArray utf8;
    } cases[] = {
        {"Shift_JIS two-byte text", "shift_jis", "<p>\x93\xFA\x96\x7B</p>", "<p>\xE6\x97\xA5\xE6\x9C\xAC</p>"},
        {"Shift_JIS half-width katakana and 0x80", "shift_jis", "\xB1\x80", "\xEF\xBD\xB1\xC2\x80"},
        {"Shift_JIS user-defined area is private use", "shift_jis", "\xF0\x40", "\xEE\x80\x80"},
        {"Shift_JIS lead before markup keeps the markup", "shift_jis", "\x81<p>", "\xEF\xBF\xBD<p>"},
        {"Shift_JIS unmapped pair with a non-ASCII trail is one error", "shift_jis", "\x85\x80x", "\xEF\xBF\xBDx"},
        {"Shift_JIS lead at the end", "shift_jis", "a\x81", "a\xEF\xBF\xBD"},
        {"EUC-JP JIS X 0208, 0212 and katakana", "euc-jp", "\xC6\xFC\x8F\xB0\xA1\x8E\xB1", "\xE6\x97\xA5\xE4\xB8\x82\xEF\xBD\xB1"},
        {"EUC-JP NEC row 13", "euc-jp", "\xAD\xA1", "\xE2\x91\xA0"},
        {"EUC-JP bad three-byte sequence keeps ASCII", "euc-jp", "\x8F\xA1<b>", "\xEF\xBF\xBD<b>"},
        // Chromium reads the pair after such an error as JIS X 0212 (0x6CD2 here).
        {"EUC-JP bad three-byte sequence leaves the next pair alone", "euc-jp", "\x8F\xA1<\xC6\xFC", "\xEF\xBF\xBD<\xE6\x97\xA5"},
        {"ISO-2022-JP text after the escape", "iso-2022-jp", "\x1B$B\x46\x7C\x4B\x5C\x1B(B<p>", "\xE6\x97\xA5\xE6\x9C\xAC<p>"},
        {"ISO-2022-JP Roman and katakana", "iso-2022-jp", "\x1B(J\\~\x1B(I\x31\x1B(B\\", "\xC2\xA5\xE2\x80\xBE\xEF\xBD\xB1\\"},
        {"ISO-2022-JP two escapes in a row", "iso-2022-jp", "\x1B$B\x1B(Bx", "\xEF\xBF\xBDx"},
        {"ISO-2022-JP unknown escape is read again", "iso-2022-jp", "a\x1B(Xb", "a\xEF\xBF\xBD(Xb"},
        {"ISO-2022-JP ESC at the end", "iso-2022-jp", "a\x1B", "a\xEF\xBF\xBD"},
        {"ISO-2022-JP ESC $ at the end", "iso-2022-jp", "a\x1B$", "a\xEF\xBF\xBD$"},
        {"ISO-2022-JP shift bytes are errors", "iso-2022-jp", "\x0E\x0F", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"EUC-KR Hangul and UHC extension", "euc-kr", "\xC7\xD1\x81\x41", "\xED\x95\x9C\xEA\xB0\x82"},
        {"EUC-KR bad trail keeps the markup", "euc-kr", "\xC7<i>", "\xEF\xBF\xBD<i>"},
        {"Big5 text and a Hong Kong supplement", "big5", "\xA4\xA4\x87\x40", "\xE4\xB8\xAD\xE4\x8F\xB0"},
        // Chromium stops on a failed check at these four cells.
        {"Big5 cell of a letter and two marks", "big5", "\x88\x62\x88\xA5", "\xC3\x8A\xCC\x84\xC3\xAA\xCC\x8C"},
        {"Big5 0x80 and 0xFF are errors", "big5", "\x80\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"GBK two-byte text and the euro sign", "gbk", "\xD6\xD0\x80", "\xE4\xB8\xAD\xE2\x82\xAC"},
        {"gb18030 four bytes beyond the BMP", "gb18030", "\x94\x39\xFC\x36", "\xF0\x9F\x98\x80"},
        {"gb18030 four bytes in the BMP", "gb18030", "\x81\x30\x81\x30", "\xC2\x80"},
        {"gb18030 bad third byte reads the second again", "gb18030", "\x81\x30<",
            "\xEF\xBF\xBD"
            "0<"},
        {"gb18030 bad fourth byte reads the second and third again", "gb18030", "\x81\x30\x81<",
            "\xEF\xBF\xBD"
            "0\xEF\xBF\xBD<"},
        {"gb18030 four bytes beyond the table", "gb18030", "\x84\x31\xA5\x30", "\xEF\xBF\xBD"},
        {"UTF-16LE pair and lone surrogates", "utf-16le", QByteArray("\x3D\xD8\x00\xDE\x00\xDC\x00\xD8\x41\x00", 10),
            "\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD"
            "A"},
        {"UTF-16LE lead surrogate and an odd byte at the end are one error", "utf-16le", QByteArray("A\x00\x00\xD8\x41", 5), "A\xEF\xBF\xBD"},
        // Chromium drops an odd last byte without a trace.
        {"UTF-16BE odd last byte", "utf-16be",
            QByteArray("\x00"
                       "A\x00",
                3),
            "A\xEF\xBF\xBD"},
        {"x-user-defined", "x-user-defined", "a\x80\xFF", "a\xEF\x9E\x80\xEF\x9F\xBF"},
        {"replacement is one error", "iso-2022-kr", "\x1B$)C<p>text</p>", "\xEF\xBF\xBD"},
        {"replacement of nothing is nothing", "hz-gb-2312", "", ""},
        {"ISO-8859-3 undefined byte", "iso-8859-3", "\xA5", "\xEF\xBF\xBD"},
        {"windows-1255 undefined byte", "windows-1255", "\xD9", "\xEF\xBF\xBD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The optional is dereferenced without a check, so every label in the table must be one
        // that encodingForLabel knows.
        const QByteArray decoded = engine::decode(*engine::encodingForLabel(c.label), c.bytes);
        EXPECT_EQ(hex(decoded), hex(c.utf8));
    }
}

// Where glibc's iconv tables and the browsers part, our own table of
// differences decides; each entry is checked here.
TEST(Decoders, DifferencesFromIconvFollowTheBrowsers)
{
    // Each case decodes to exactly one code point, so the expected value can be a single char32_t.
    const struct Case {
        const char *label;
        QByteArray bytes;
        char32_t codePoint;
    } cases[] = {
        {"koi8-u", "\xAE", 0x045E},
        {"koi8-u", "\xBE", 0x040E},
        {"macintosh", "\xC6", 0x2206},
        {"macintosh", "\xF0", 0xF8FF},
        {"windows-1255", "\xCA", 0x05BA},
        {"x-mac-cyrillic", "\xFF", 0x20AC},
        {"windows-1252", "\x81", 0x0081},
        {"windows-874", "\x99", 0x0099},
        {"windows-1253", "\xAA", 0xFFFD},
        {"gb18030", "\xA3\xA0", 0x3000},
        {"gb18030", "\xFE\x51", 0xE816},
        {"gb18030", "\xFE\x91", 0xE855},
        {"gb18030", "\x81\x35\xF4\x37", 0xE7C7},
        {"gb18030", "\x82\x35\x90\x37", 0x9FB4},
        {"gb18030", "\x82\x35\x91\x34", 0x9FBB},
        {"gb18030", "\x84\x31\x82\x36", 0xFE10},
        {"gb18030", "\x84\x31\x83\x35", 0xFE19},
        {"shift_jis", "\x80", 0x0080},
        {"euc-jp", "\xA1\xC1", 0xFF5E},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + hex(c.bytes));
        const QString decoded = QString::fromUtf8(engine::decode(*engine::encodingForLabel(c.label), c.bytes));
        // ASSERT, not EXPECT, because the next line reads element 0, and that element must exist.
        ASSERT_EQ(decoded.toUcs4().size(), 1);
        EXPECT_EQ(char32_t(decoded.toUcs4()[0]), c.codePoint);
    }
}

TEST(Decoders, ValidUtf8ComesBackWithoutACopy)
{
    const QByteArray page("<p>\xC3\xA9</p>");
    // Equal data pointers mean decode handed back a QByteArray that shares the input's buffer, so
    // no bytes were copied.
    EXPECT_EQ(engine::decode(Encoding::Utf8, page).constData(), page.constData());
}

// In each case every maximal ill-formed part becomes one replacement character, so an overlong or
// surrogate sequence gives one per byte, while a truncated but otherwise valid prefix gives just
// one.
TEST(Decoders, Utf8RepairReplacesEachMaximalIllFormedPart)
{
    const struct Case {
        const char *name;
        QByteArray bytes;
        QByteArray repaired;
    } cases[] = {
        {"truncated three-byte sequence", "a\xE2\x82", "a\xEF\xBF\xBD"},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"lone continuation", "\x80x", "\xEF\xBF\xBDx"},
        {"four-byte character kept", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(engine::decode(Encoding::Utf8, c.bytes)), hex(c.repaired));
    }
}
