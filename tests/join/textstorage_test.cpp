/*
 * Tests how TextStorage saves text: the exact bytes of the ANSI form (Windows-1252) and the
 * Unicode form (a FF FE mark, then UTF-16 little-endian), the error boxes a failed save shows
 * through a fake message box, and that a failed save keeps the old file and leaves no extra file
 * in the folder. It also checks NeedsUnicode's choice of form and the Windows-1252
 * byte-to-character table. A JoinedFile fixture builds a result piece by piece and checks that it
 * saves byte for byte like the whole text saved at once, and that both ways show the same boxes.
 */
#include "../testfiles.h"
#include "join/engine/htmlcodepage.h"
#include "join/joinedfile.h"
#include "join/textstorage.h"

#include "app/shell/errorbox.h"
#include "platform/fakemessagebox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace folioweld;
using join::TextStorage;

namespace {

// Returns the "<unreadable>" text when the open fails, so a missing file never matches expected
// bytes, not even the empty bytes of an empty ANSI save.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A fatal assertion in a void helper only returns from the helper; the calling test goes on
    // running.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class SaveStringToFileFSO : public ::testing::Test
{
protected:
    QString path(const char *name) const { return folder.filePath(QLatin1String(name)); }
    // Hidden entries are listed too, so a leftover temporary file is caught even if its name
    // starts with a dot.
    QStringList folderEntries() const { return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    // errorBox is built from messages and storage from errorBox, and members are built in
    // declaration order, so each must stay below what it is built from.
    QTemporaryDir folder;
    platform::FakeMessageBox messages;
    app::ErrorBox errorBox{messages};
    TextStorage storage{errorBox};
};

} // namespace

TEST_F(SaveStringToFileFSO, WritesExactBytesOfBothForms)
{
    // Worked bytes: é becomes E9 and € becomes 80 in Windows-1252, CR LF is written unchanged,
    // U+4E2D has no code and becomes '?', and U+1F600 is the surrogate pair D83D DE00, stored low
    // byte first. An empty Unicode text still gets its FF FE mark, while an empty ANSI text gives
    // an empty file.
    const struct Case {
        const char *name;
        bool unicode;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"abc ANSI", false, QStringLiteral("abc"), QByteArray("abc")},
        {"abc Unicode", true, QStringLiteral("abc"),
            QByteArray("\xFF\xFE"
                       "a\0b\0c\0",
                8)},
        {"ANSI high letters", false, QStringLiteral("\u00E9\u20AC\r\n"), QByteArray("\xE9\x80\r\n")},
        {"ANSI unrepresentable", false, QStringLiteral("a\u4E2Db"), QByteArray("a?b")},
        {"Unicode surrogate pair", true, QStringLiteral("\U0001F600"), QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6)},
        {"empty Unicode", true, QString(), QByteArray("\xFF\xFE")},
        {"empty ANSI", false, QString(), QByteArray()},
    };
    // Every case saves to the same path, so each save must fully replace what the case before it
    // wrote.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storage.setSaveAsUnicode(c.unicode);
        storage.SaveStringToFileFSO(c.text, path("joined.html"));
        EXPECT_EQ(fileBytes(path("joined.html")), c.bytes);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("joined.html")}); // no temporary file left
}

TEST_F(SaveStringToFileFSO, OverwritingALongerFileLeavesOnlyTheNewText)
{
    // A 5000-byte file overwritten with 5 bytes must shrink, so no tail of the old bytes may
    // survive.
    writeBytes(path("joined.html"), QByteArray(5000, 'x'));
    storage.SaveStringToFileFSO(QStringLiteral("short"), path("joined.html"));
    EXPECT_EQ(fileBytes(path("joined.html")), QByteArray("short"));
}

TEST_F(SaveStringToFileFSO, FailedOpenShowsTheBoxesOfLines104112And120)
{
    // The parent folder does not exist, so opening the target fails.
    const QString target = path("missing-folder/joined.html");
    storage.SaveStringToFileFSO(QStringLiteral("new"), target);

    ASSERT_EQ(messages.shown.size(), 3);
    const QString location = QLatin1String(join::s_saveStringLocation);
    for (int index = 0; index < 3; ++index) {
        // index 0, 1, 2 gives 104, 112, 120: each box must carry the location text with its own
        // number, in that order.
        EXPECT_TRUE(messages.shown[index].text.contains(location + QStringLiteral("at line ") + QString::number(104 + 8 * index)))
            << messages.shown[index].text.toStdString();
        EXPECT_TRUE(messages.shown[index].text.contains(target));
        EXPECT_EQ(messages.shown[index].icon, platform::MessageIcon::Exclamation);
    }
    // A failed open must not create the target.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(SaveStringToFileFSO, ReadOnlyTargetIsRefusedAsTheOpenFails)
{
    writeBytes(path("joined.html"), "old");
    QFile::setPermissions(path("joined.html"), QFileDevice::ReadOwner);
    // A user who may write read-only files would see the open succeed, so the test cannot run for
    // that user.
    if (QFileInfo(path("joined.html")).isWritable()) {
        GTEST_SKIP() << "running as a user who may write everything";
    }
    storage.SaveStringToFileFSO(QStringLiteral("new"), path("joined.html"));
    // A refused open shows the same count of boxes as a missing folder, and the old bytes stay.
    EXPECT_EQ(messages.shown.size(), 3);
    EXPECT_EQ(fileBytes(path("joined.html")), QByteArray("old"));
}

TEST_F(SaveStringToFileFSO, FailedWriteKeepsTheOldFileAndRemovesTheTemporary)
{
    writeBytes(path("joined.html"), "old result");
    {
        // While full is in scope, the 100000-character save is expected to fail partway through
        // the write. The block closes it before the checks run.
        const fixtures::FileSizeLimit full(1024);
        storage.SaveStringToFileFSO(QString(100000, u'x'), path("joined.html"));
    }
    ASSERT_FALSE(messages.shown.isEmpty());
    // The last box names the later failure point, not the open.
    EXPECT_TRUE(messages.shown.last().text.contains(QLatin1String(join::s_saveStringLocation) + QStringLiteral("at line 120")));
    EXPECT_EQ(fileBytes(path("joined.html")), QByteArray("old result"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("joined.html")});
}

TEST(NeedsUnicode, FollowsTheControlRangesAndUnrepresentableCharacters)
{
    const struct Case {
        const char *name;
        QString text;
        bool expected;
    } cases[] = {
        {"empty", QString(), false},
        {"tab line feed carriage return backspace", QStringLiteral("a\tb\nc\rd\be"), false},
        {"code 1", QStringLiteral("a\u0001"), true},
        {"code 11", QStringLiteral("\u000B"), true},
        {"code 14", QStringLiteral("\u000E"), true},
        {"code 127", QStringLiteral("\u007F"), true},
        {"code 150 (en dash)", QStringLiteral("a\u2013b"), true},
        {"code 128 (euro sign)", QStringLiteral("\u20AC"), true},
        {"code 233 (e acute)", QStringLiteral("caf\u00E9"), false},
        {"code 160 and 255", QStringLiteral("\u00A0\u00FF"), false},
        {"printable ASCII", QStringLiteral(" ~<html>"), false},
        {"not in Windows-1252 (CJK)", QStringLiteral("\u4E2D"), true},
        {"not in Windows-1252 (emoji)", QStringLiteral("\U0001F600"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(join::NeedsUnicode(c.text), c.expected);
    }
}

TEST(Windows1252, RoundTripsEveryByte)
{
    // All 256 bytes must map to a character and back to the same byte.
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t character = join::windows1252Character(static_cast<unsigned char>(byte));
        EXPECT_EQ(join::windows1252Code(character), byte) << byte;
    }
    // Characters with no Windows-1252 code give -1, even U+0100, just past the Latin-1 range.
    EXPECT_EQ(join::windows1252Code(u'\u4E2D'), -1);
    EXPECT_EQ(join::windows1252Code(u'\u0100'), -1);
}

namespace {

// The result written as it grows, against the whole text saved at once.
class JoinedFile : public SaveStringToFileFSO
{
protected:
    static constexpr auto s_pageStart = "<html><head></head><body>";
    static constexpr auto s_pageEnd = "</body></html>";

    // Saves pieces both ways, into grown.html and whole.html; the boxes of each save follow each other.
    void saveBothWays(const QList<QByteArray> &pieces, const QString &grown, const QString &whole)
    {
        // The grown way writes to the file as pieces arrive and chooses its form from needsUnicode
        // only after finish.
        join::JoinedFile joined(grown, s_pageStart, s_pageEnd);
        for (const QByteArray &piece : pieces) {
            joined.append(piece);
        }
        joined.finish();
        storage.setSaveAsUnicode(joined.needsUnicode());
        storage.SaveJoinedFileFSO(joined, grown);

        // The whole way joins the raw bytes with no separator before decoding, so a UTF-8
        // character split between pieces decodes whole here, and the repair runs once over the
        // full text.
        const QString text = join::repairAboutSources(QString::fromUtf8(s_pageStart + pieces.join() + s_pageEnd));
        storage.setSaveAsUnicode(join::NeedsUnicode(text));
        storage.SaveStringToFileFSO(text, whole);
    }
};

} // namespace

// Each of others at each place of a run of more than eight bytes, after first.
QList<QByteArray> everyPlaceOfEight(const QByteArray &first, const QList<QByteArray> &others)
{
    // With a 24-letter run and places 0 to 16, each of others gives 17 pieces. Four others give 68
    // pieces after first.
    QList<QByteArray> pieces{first};
    for (const QByteArray &other : others) {
        for (int place = 0; place <= 16; ++place) {
            pieces.append(QByteArray("abcdefghijklmnopqrstuvwx").insert(place, other));
        }
    }
    return pieces;
}

TEST_F(JoinedFile, EndsByteForByteAsTheWholeTextSavedAtOnce)
{
    const QByteArray slice(1 << 20, 'a'); // what the file decodes and writes at once
    const struct Case {
        const char *name;
        QList<QByteArray> pieces;
    } cases[] = {
        {"ASCII stays ANSI", {"<p>a</p>", "<p>b</p>"}},
        {"Latin-1 letters stay ANSI", {"<p>caf\xc3\xa9 \xc2\xa0</p>"}},
        {"a later piece needing Unicode widens what was written", {"<p>caf\xc3\xa9</p>", "<p>\xe2\x80\x93</p>"}},
        {"widening more than a slice", {slice + "\xc3\xa9" + slice, "<p>\xe4\xb8\xad"}},
        {"a character across slices", {slice.first(slice.size() - 1) + "\xf0\x9f\x98\x80" + "b"}},
        {"a spoiled source across pieces", {"<p>src=\"ab", "OUT:x.png\"</p>"}},
        {"a spoiled source across a slice", {slice.first(slice.size() - 4) + "src=\"about:y"}},
        {"what a repair leaves is not repaired again", {"src=\"about:", "about:x"}},
        {"a spoiled source split at every place", {"s", "r", "c", "=", "\"", "a", "b", "o", "u", "t", ":", "z"}},
        {"a spoiled source at the very end", {"<p>src=\"about:"}},
        // Without letter case as QString compares: the long s (U+017F) folds to s, the Kelvin sign to k.
        {"a long s begins one, across pieces", {"<img \xc5", "\xbfrc=\"About:x\"> \xe2\x84\xaa"}},
        {"bytes that are no UTF-8, across pieces", {"<p>\xe2\x82", "\xc0src=\"about:\xed\xa0", "\x80\xff</p>"}},
        {"nothing", {}},
        {"tabs, line ends and Latin-1 letters at every place of eight, in ANSI", everyPlaceOfEight("", {"\t", "\n", "\r", "\xc3\xa9"})},
        {"bytes that are not ASCII at every place of eight, in Unicode", everyPlaceOfEight("\xe4\xb8\xad", {"\x01", "\x7f", "\xc3\xa9"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        saveBothWays(c.pieces, path("grown.html"), path("whole.html"));
        const QByteArray grown = fileBytes(path("grown.html"));
        EXPECT_TRUE(grown == fileBytes(path("whole.html"))) << grown.left(200).toStdString();
    }
    // A control code turns the file Unicode: one file for each place of eight.
    for (const QByteArray control : {"\x01", "\x1f", "\x7f"}) {
        for (int place = 0; place < 8; ++place) {
            SCOPED_TRACE(control.toHex().toStdString() + " at " + std::to_string(place));
            saveBothWays({QByteArray("abcdefghijklmnop").insert(place, control)}, path("grown.html"), path("whole.html"));
            EXPECT_TRUE(fileBytes(path("grown.html")) == fileBytes(path("whole.html")));
        }
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("grown.html"), QStringLiteral("whole.html")})); // no temporary file left
}

TEST_F(JoinedFile, FailuresShowTheBoxesOfTheWholeTextsSave)
{
    // Returns the box texts gathered so far and clears them, so each later group of checks counts
    // only its own saves.
    const auto boxes = [&] {
        QStringList texts;
        for (const auto &box : messages.shown) {
            texts.append(box.text);
        }
        messages.shown.clear();
        return texts;
    };
    // A folder that is missing: the open fails (104, 112, 120), with the same words both ways.
    saveBothWays({"<p>a</p>"}, path("missing/joined.html"), path("missing/joined.html"));
    const QStringList openFailures = boxes();
    // Three boxes come from the grown save, then three from the whole save, since saveBothWays
    // saves grown first. Their texts must match pairwise.
    ASSERT_EQ(openFailures.size(), 6);
    EXPECT_EQ(openFailures.first(3), openFailures.last(3));

    // A write that fails on the way, as on a full disk: the old result stays.
    writeBytes(path("joined.html"), "old result");
    {
        const fixtures::FileSizeLimit full(1024);
        // The en dash forces the Unicode form, and the 4000 x's carry the write past the 1024
        // limit.
        saveBothWays({QByteArray(4000, 'x'), "<p>\xe2\x80\x93</p>"}, path("joined.html"), path("joined.html"));
    }
    const QStringList writeFailures = boxes();
    // Two boxes per save, and the second of each names the later failure point. The old result
    // must survive both failed saves.
    ASSERT_EQ(writeFailures.size(), 4);
    EXPECT_EQ(writeFailures.first(2), writeFailures.last(2));
    EXPECT_TRUE(writeFailures[1].contains(QLatin1String(join::s_saveStringLocation) + QStringLiteral("at line 120")));
    EXPECT_EQ(fileBytes(path("joined.html")), QByteArray("old result"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("joined.html")});
}
