/*
 * Tests the folder walk and its helpers against real trees under a temporary folder.
 * GetSubDirectories2016 takes a list holding one chosen folder and appends the folders below it,
 * each ending in '/'. Problems with names and permissions go into a WalkReport instead of a box,
 * and the fixture helpers strip the tree's root so expectations stay short. ListFolderFiles lists
 * the matching files of one folder, while MatchesWildcard, FileCanBeOpened and HasUnsafeCharacters
 * are tested on their own. Some tests change permissions, or remove folders while the walk runs
 * through timers that fire when it yields.
 */
#include "filelist/folderwalk.h"

#include "../permissions.h"
#include "foldertree.h"

#include "app/core/failure.h"
#include "app/core/filenames.h"
#include "app/shell/errorbox.h"
#include "filelist/walkreport.h"
#include "platform/fakemessagebox.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace folioweld;
using filelist::testing::FolderTree;
using filelist::testing::texts;

namespace {

class FolderWalk : public ::testing::Test
{
protected:
    // The walk of one folder, with the tree's root cut off each entry.
    QStringList walk(const QString &folder, bool recurse = true)
    {
        // The list is both input and output: the walk appends what it finds after the chosen
        // folder.
        QStringList folders{tree.path(folder) + u'/'};
        filelist::GetSubDirectories2016(folders, recurse, errorBox, report);
        QStringList relative;
        for (const QString &entry : folders) {
            // Cutting the root's size plus one removes the root and its separator, so /tmp/x/F/
            // becomes F/.
            relative.append(entry.mid(tree.root().size() + 1));
        }
        return relative;
    }

    // The sentences of the report, with the tree's root cut off the paths.
    QStringList reported() const
    {
        // mid(1) skips the report's opening line, leaving one sentence per line.
        QStringList lines = report.text().split(u'\n').mid(1);
        lines.replaceInStrings(tree.root() + u'/', QString());
        return lines;
    }

    FolderTree tree;
    platform::FakeMessageBox messages;
    app::ErrorBox errorBox{messages};
    filelist::WalkReport report;
};

TEST_F(FolderWalk, ListsFoldersBreadthFirstByDepthThenParentThenNameWithoutCase)
{
    for (const char *folder : {"F/B/B1", "F/a/A2", "F/a/A1/A1x", "F/a/a0"}) {
        tree.folder(QString::fromUtf8(folder));
    }
    tree.file(QStringLiteral("F/a/not-a-folder.htm"));
    // Depth 1 gives a before B, with case ignored. Depth 2 lists the children of a (a0, A1, A2)
    // before those of B, following their parents. A1x, at depth 3, comes last, and the plain file
    // is not listed.
    EXPECT_EQ(walk(QStringLiteral("F")), texts({"F/", "F/a/", "F/B/", "F/a/a0/", "F/a/A1/", "F/a/A2/", "F/B/B1/", "F/a/A1/A1x/"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(FolderWalk, WithoutRecursionAddsOnlyTheFirstDepth)
{
    tree.folder(QStringLiteral("F/A/A1"));
    tree.folder(QStringLiteral("F/B"));
    // With recurse false, A1 under A is not listed.
    EXPECT_EQ(walk(QStringLiteral("F"), false), texts({"F/", "F/A/", "F/B/"}));
}

TEST_F(FolderWalk, WalksAFolderReachedTwiceThroughLinksOnce)
{
    tree.folder(QStringLiteral("F/A/A1"));
    tree.folder(QStringLiteral("F/B"));
    tree.link(tree.path(QStringLiteral("F")), QStringLiteral("F/A/A1/up")); // a loop back to the top
    tree.link(tree.path(QStringLiteral("F/A")), QStringLiteral("F/B/toA"));
    tree.link(tree.path(QStringLiteral("F/B")), QStringLiteral("F/B/self"));
    tree.link(tree.path(QStringLiteral("missing")), QStringLiteral("F/dangling"));
    tree.folder(QStringLiteral("Outside/O1"));
    tree.link(tree.path(QStringLiteral("Outside")), QStringLiteral("F/B/out"));
    // Each link back into F leads to a folder already walked, and the dangling link leads nowhere,
    // so none of them adds anything. Outside is reached only through F/B/out, so it is walked once
    // and listed under the link's path, with O1 below it.
    EXPECT_EQ(walk(QStringLiteral("F")), texts({"F/", "F/A/", "F/B/", "F/A/A1/", "F/B/out/", "F/B/out/O1/"}));
}

TEST_F(FolderWalk, WalksQuestionMarksAndReportsTheNamesItCannotWalk)
{
    tree.folder(QStringLiteral("F/Ελληνικά/日本"));
    tree.folder(QStringLiteral("F/control\x01name/deeper"));
    tree.folder(QStringLiteral("F/question?mark"));
    tree.folder(QStringLiteral("F/next") + QChar(0x85) + QStringLiteral("line"));
    tree.folder(QStringLiteral("F/delete\x7f"));
    tree.folder(QStringLiteral("F/ok ~ name.dot"));
    const QByteArray notUtf8 = QFile::encodeName(tree.path(QStringLiteral("F"))) + QByteArray("/latin1-\xe9t\xe9");
    // mkdir on raw bytes creates a name that QString paths cannot hold.
    ASSERT_EQ(::mkdir(notUtf8.constData(), 0755), 0);
    tree.folder(QStringLiteral("F/stars*<pipes>|\"quotes\""));
    // Question marks, stars, angle brackets, pipes, quotes and non-Latin scripts are kept, and the
    // Greek folder sorts after the ASCII names. Folders with C0 controls, DEL or U+0085 are left
    // out with everything under them, so deeper is never reached.
    EXPECT_EQ(
        walk(QStringLiteral("F")), texts({"F/", "F/ok ~ name.dot/", "F/question?mark/", "F/stars*<pipes>|\"quotes\"/", "F/Ελληνικά/", "F/Ελληνικά/日本/"}));
    // Each left-out folder gets one sentence, with bad bytes and characters escaped, in name
    // order.
    EXPECT_EQ(reported(),
        texts({"The folder F/control\\x01name/ has a control character in its name.", "The folder F/delete\\x7F/ has a control character in its name.",
            "The name F/latin1-\\xE9t\\xE9/ is not valid UTF-8, so it cannot be opened by its name.",
            "The folder F/next\\u0085line/ has a control character in its name."}));
    EXPECT_TRUE(messages.shown.isEmpty()); // the command that walks tells the report, once
}

TEST_F(FolderWalk, LeavesOutFolderAndFilePathsAtThePlatformLimit)
{
    // Each level adds 200 bytes; a path that would reach 4096 bytes is not taken.
    QString relative = QStringLiteral("F");
    QStringList expected{QStringLiteral("F/")};
    // Each level adds a separator and 199 characters, 200 bytes. The loop adds a level while that
    // level's path plus one byte stays below s_pathLimit.
    while (QFile::encodeName(tree.path(relative)).size() + 201 < filelist::s_pathLimit) {
        relative += u'/' + QString(199, u'd');
        expected.append(relative + u'/');
    }
    const QString tooLong = relative + u'/' + QString(199, u'd');
    // One level more would reach s_pathLimit once a byte is added.
    ASSERT_GE(QFile::encodeName(tree.path(tooLong)).size() + 1, filelist::s_pathLimit);
    // Made relative to its parent, as the whole path is too long for the system.
    const int parent = ::open(QFile::encodeName(tree.folder(relative)).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(parent, 0);
    // mkdirat makes, beside the deepest kept level, a folder whose full path is at the limit; the
    // walk must not list it.
    EXPECT_EQ(::mkdirat(parent, QString(199, u'd').toUtf8().constData(), 0755), 0);
    ::close(::openat(parent, QString(199, u'f').toUtf8().constData(), O_CREAT | O_WRONLY, 0644));
    ::close(::openat(parent, "f", O_CREAT | O_WRONLY, 0644));
    ::close(parent);
    // The walk stops at the last level that fits.
    EXPECT_EQ(walk(QStringLiteral("F")), expected);
    // Of the two files in that folder only f is listed, because the 199-character name would make
    // a path past the limit.
    EXPECT_EQ(filelist::ListFolderFiles(tree.path(relative), QStringLiteral("*.*")), QStringList({QStringLiteral("f")}));
}

TEST_F(FolderWalk, DropsFoldersThatCannotBeReadOrSearchedWithEverythingBelowAndReportsThem)
{
    tree.folder(QStringLiteral("F/Locked/Inner"));
    tree.folder(QStringLiteral("F/Listable/Inner"));
    tree.folder(QStringLiteral("F/Open"));
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("F/Locked"))).constData(), 0);
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("F/Listable"))).constData(), 0444); // read, but no search
    QStringList folders;
    {
        // The permission fixture is held only for the walk, and the modes are restored right after
        // it.
        const fixtures::PermissionBitsApply bits;
        folders = walk(QStringLiteral("F"));
    }
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("F/Locked"))).constData(), 0755);
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("F/Listable"))).constData(), 0755);
    // Locked and Listable are dropped along with their Inner folders, while Open is kept.
    EXPECT_EQ(folders, texts({"F/", "F/Open/"}));
    // Mode 0 means the folder cannot be read, and 0444 means it can be read but not searched. Each
    // case has its own wording, and the sentences come in name order.
    EXPECT_EQ(reported(), texts({"The folder F/Listable/ cannot be searched: Permission denied.", "The folder F/Locked/ cannot be read: Permission denied."}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(FolderWalk, DropsTheChosenFolderWhenItVanishesBeforeItIsListed)
{
    tree.folder(QStringLiteral("F/A"));
    // The walk yields before it lists a folder; the folder goes away meanwhile.
    QTimer::singleShot(0, [&] { QDir(tree.path(QStringLiteral("F"))).removeRecursively(); });
    // The removal lands after the walk has started, so even the chosen folder F is dropped, and no
    // box is shown.
    EXPECT_EQ(walk(QStringLiteral("F")), QStringList());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(FolderWalk, KeepsAChosenFolderThatDoesNotExist)
{
    // A folder missing from the start stays in the list with its separator added, unlike one that
    // vanishes during the walk.
    EXPECT_EQ(walk(QStringLiteral("missing")), texts({"missing/"}));
}

TEST(ListFolderFiles, TakesMatchingOpenableFilesInOrderWithoutCase)
{
    FolderTree tree;
    for (const char *name : {"b.HTM", "a.htm", "c.html", "d.htmx", "e.ht", "f.txt", "noext", "~lock.htm", ".hidden.htm", "Ω.htm"}) {
        tree.file(QString::fromUtf8(name));
    }
    tree.folder(QStringLiteral("folder.htm"));
    tree.link(tree.path(QStringLiteral("a.htm")), QStringLiteral("link.htm"));
    tree.link(tree.path(QStringLiteral("missing.htm")), QStringLiteral("dangling.htm"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("fifo.htm"))).constData(), 0644), 0);
    ASSERT_GE(::creat((QFile::encodeName(tree.root()) + QByteArray("/bad-\xff.htm")).constData(), 0644), 0);
    ASSERT_EQ(::mkdir((QFile::encodeName(tree.root()) + QByteArray("/bad-\xff-folder.htm")).constData(), 0755), 0);

    struct Case {
        const char *pattern;
        QStringList names;
    };
    const Case cases[] = {
        {"*.htm", texts({".hidden.htm", "a.htm", "b.HTM", "c.html", "d.htmx", "link.htm", "~lock.htm", "Ω.htm"})},
        {"*.HTML", texts({"c.html"})},
        {"*.*", texts({".hidden.htm", "a.htm", "b.HTM", "c.html", "d.htmx", "e.ht", "f.txt", "link.htm", "noext", "~lock.htm", "Ω.htm"})},
        {"*.", texts({"noext"})},
        {"?.t?t", texts({"f.txt"})},
        {"ω.HTM", texts({"Ω.htm"})},
        {"*.doc", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        // Names come back relative to the folder and sorted without case, with '.' before letters,
        // '~' after them and Ω last. The folder, the dangling link, the fifo and the names that
        // are not UTF-8 are never listed, while the link to a.htm is. *.htm also takes c.html and
        // d.htmx, and *.* takes noext.
        EXPECT_EQ(filelist::ListFolderFiles(tree.root(), QString::fromUtf8(c.pattern)), c.names);
    }
    // A trailing separator on the folder is accepted.
    EXPECT_EQ(filelist::ListFolderFiles(tree.root() + u'/', QStringLiteral("a.htm")), texts({"a.htm"}));

    filelist::WalkReport report;
    // Given a report, only bad names that match the pattern are reported: *.txt adds nothing and
    // *.htm adds bad-\xFF.htm. The bad folder is not reported because it is not a file.
    filelist::ListFolderFiles(tree.root(), QStringLiteral("*.txt"), &report);
    EXPECT_TRUE(report.isEmpty());
    filelist::ListFolderFiles(tree.root(), QStringLiteral("*.htm"), &report);
    EXPECT_EQ(report.text().split(u'\n').mid(1),
        QStringList({QStringLiteral("The name ") + tree.root() + QStringLiteral("/bad-\\xFF.htm is not valid UTF-8, so it cannot be opened by its name.")}));
}

TEST(ListFolderFiles, GivesNothingForAFolderThatDoesNotExist)
{
    FolderTree tree;
    // A missing folder yields an empty list rather than a failure.
    EXPECT_EQ(filelist::ListFolderFiles(tree.path(QStringLiteral("gone")), QStringLiteral("*.*")), QStringList());
}

TEST(ListFolderFiles, FailsNamingAFolderThatCannotBeRead)
{
    FolderTree tree;
    // A 5000-character name is too long for the system to open, so listing fails. The failure
    // names the folder with a trailing separator.
    const QString tooLong = tree.root() + u'/' + QString(5000, u'x');
    try {
        filelist::ListFolderFiles(tooLong, QStringLiteral("*.*"));
        ADD_FAILURE() << "no failure";
    } catch (const app::Failure &failure) {
        EXPECT_TRUE(failure.description().startsWith(QStringLiteral("The folder ") + tooLong + u'/')) << qPrintable(failure.description());
    }
}

TEST(Wildcard, FollowsTheShortNameRules)
{
    struct Case {
        const char *name;
        const char *pattern;
        bool matches;
    };
    const Case cases[] = {
        {"page.html", "*.htm", true}, // the extension cut to three characters
        {"page.htm", "*.html", false},
        {"PAGE.HTM", "*.htm", true},
        {"a.b.html", "*.htm", true},
        {"archive.tar.gz", "*.tar", false},
        {"readme", "*.*", true}, // a name without a dot has an empty extension
        {"readme", "*.", true},
        {"readme.txt", "*.", false},
        {"ab.htm", "?.htm", false},
        {"a.htm", "?.htm", true},
        {"report.htm", "*port*", true},
        {"x.htm", "*. htm", false}, // spaces typed by the user stay in the pattern
        {"ΣΟΦΙΑ.htm", "σοφια.*", true},
        {"", "*", true},
    };
    // The extension is what follows the last dot. a.b.html has html, which matches *.htm by its
    // first three characters, while archive.tar.gz has gz and does not match *.tar. '?' stands for
    // exactly one character, and case is ignored for Greek too.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(filelist::MatchesWildcard(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches);
    }
}

TEST(FileCanBeOpened, IsTrueOnlyForRegularFiles)
{
    FolderTree tree;
    tree.file(QStringLiteral("file.htm"));
    tree.folder(QStringLiteral("folder"));
    tree.link(tree.path(QStringLiteral("file.htm")), QStringLiteral("link"));
    tree.link(tree.path(QStringLiteral("nothing")), QStringLiteral("dangling"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("fifo"))).constData(), 0644), 0);
    struct Case {
        const char *name;
        QString path;
        bool openable;
    };
    const Case cases[] = {
        {"file", tree.path(QStringLiteral("file.htm")), true},
        {"link to a file", tree.path(QStringLiteral("link")), true},
        {"folder", tree.path(QStringLiteral("folder")), false},
        {"dangling link", tree.path(QStringLiteral("dangling")), false},
        {"fifo", tree.path(QStringLiteral("fifo")), false},
        {"device", QStringLiteral("/dev/null"), false},
        {"missing", tree.path(QStringLiteral("missing")), false},
        {"empty", QString(), false},
        {"NUL inside", tree.path(QStringLiteral("file.htm")) + QChar(0) + QStringLiteral("x"), false},
        {"lone surrogate", tree.path(QStringLiteral("file.htm")) + QChar(0xD800), false},
    };
    // Only regular files count, with links followed to their target. A path holding a NUL or a
    // lone surrogate gives false.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filelist::FileCanBeOpened(c.path), c.openable);
    }
}

TEST(HasUnsafeCharacters, RefusesControlCodesAndNamesThatAreNotUtf8)
{
    struct Case {
        QString name;
        bool unsafe;
    };
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("Ordinary name (2).d"), false},
        {QStringLiteral("Ελληνικά 日本 ~"), false},
        {QStringLiteral("tab\there"), true},
        {QStringLiteral("what? *<>|\""), false},
        {app::decodedName("caf\xe9"), true},
        {QStringLiteral("del\x7f"), true},
        {QStringLiteral("c1") + QChar(0x9f), true},
        {QStringLiteral("nbsp") + QChar(0xa0), false},
        {QStringLiteral("space "), false},
    };
    // C0 controls such as tab, DEL and C1 controls up to U+009F are unsafe, as is a name decoded
    // from bytes that are not UTF-8. Punctuation such as ? * < > | ", U+00A0, a trailing space and
    // the empty name are accepted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(filelist::HasUnsafeCharacters(c.name), c.unsafe);
    }
}

} // namespace
