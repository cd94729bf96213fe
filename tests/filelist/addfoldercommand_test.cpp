/*
 * Tests the add-folder command behind PushButton3 on its own, using the CommandFixture's list,
 * settings, mouse pointer and fakes. The command asks for an extension and then for a folder, adds
 * every matching file found anywhere below that folder to the list, and stores the extension and
 * the folder. It shows the hourglass only while it scans. FolderTree builds real files and folders
 * for each case, so matching, order and error reports come from the disk.
 */
#include "filelist/addfoldercommand.h"

#include "commandfixture.h"
#include "foldertree.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace folioweld;
using filelist::testing::FolderTree;
using filelist::testing::texts;

namespace {

class AddFolder : public filelist::testing::CommandFixture
{
protected:
    // Records every pointer change, so a test can check that the hourglass went on and came back
    // off.
    AddFolder()
    {
        QObject::connect(&pointer, &app::MousePointer::changed, [this](int value) { pointerValues.append(value); });
    }

    // Built on the fixture's context and list, which it fills.
    filelist::AddFolderCommand command{context, list};
    FolderTree tree;
    QList<int> pointerValues;
};

// Matching ignores case and lets htm also take .HTML. It skips notes.txt and names starting with
// ~$, keeps hidden files, lists a folder's own files before its subfolders, and adds nothing for
// an empty folder.
TEST_F(AddFolder, AddsMatchingFilesFolderByFolderUnderTheHourglass)
{
    tree.file(QStringLiteral("F/b.htm"));
    tree.file(QStringLiteral("F/A.HTML"));
    tree.file(QStringLiteral("F/notes.txt"));
    tree.file(QStringLiteral("F/~$report.htm"));
    tree.file(QStringLiteral("F/.hidden.htm"));
    tree.file(QStringLiteral("F/Sub/Deep/d.htm"));
    tree.file(QStringLiteral("F/Sub/c.htm"));
    tree.file(QStringLiteral("F/Other/e.htm"));
    tree.folder(QStringLiteral("F/Empty"));
    fakes.input.answers = {QStringLiteral("htm")};
    fakes.folders.answers = {tree.path(QStringLiteral("F"))};

    command.PushButton3_Click();

    const QString F = tree.path(QStringLiteral("F"));
    EXPECT_EQ(entries(),
        QStringList({F + QStringLiteral("/.hidden.htm"), F + QStringLiteral("/A.HTML"), F + QStringLiteral("/b.htm"), F + QStringLiteral("/Other/e.htm"),
            F + QStringLiteral("/Sub/c.htm"), F + QStringLiteral("/Sub/Deep/d.htm")}));
    EXPECT_EQ(fakes.input.prompts,
        QStringList({QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)")}));
    EXPECT_EQ(fakes.input.initials, QStringList({QStringLiteral("htm")}));
    EXPECT_EQ(fakes.folders.prompts, QStringList({QStringLiteral("Please select folder:")}));
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Extension"), QString()), QStringLiteral("htm"));
    EXPECT_EQ(settings.GetSetting(QStringLiteral("LastFolder"), QString()), F);
    // The hourglass is set once before scanning and returns to Default once at the end.
    EXPECT_EQ(pointerValues, QList<int>({app::MousePointer::Hourglass, app::MousePointer::Default}));
    EXPECT_TRUE(fakes.messages.shown.isEmpty());
}

// Numbers in names sort by value and case is ignored, for files and subfolders alike: chapter1,
// Chapter2, chapter10, then part 9 before part 10.
TEST_F(AddFolder, AddsFilesAndSubfoldersInNaturalOrder)
{
    for (const char *name : {"F/chapter10.htm", "F/Chapter2.htm", "F/chapter1.htm", "F/part 10/a.htm", "F/part 9/a.htm"}) {
        tree.file(QString::fromUtf8(name));
    }
    fakes.input.answers = {QStringLiteral("htm")};
    fakes.folders.answers = {tree.path(QStringLiteral("F"))};

    command.PushButton3_Click();

    QStringList expected;
    for (const char *name : {"F/chapter1.htm", "F/Chapter2.htm", "F/chapter10.htm", "F/part 9/a.htm", "F/part 10/a.htm"}) {
        expected.append(tree.path(QString::fromUtf8(name)));
    }
    EXPECT_EQ(entries(), expected);
}

// With * every regular file is added, even one with no extension; the stored extension and folder
// are offered first.
TEST_F(AddFolder, OffersTheRememberedExtensionAndFolderAndAddsEveryFileForStar)
{
    settings.SaveSetting(QStringLiteral("Extension"), QStringLiteral("txt"));
    settings.SaveSetting(QStringLiteral("LastFolder"), QStringLiteral("/somewhere/before"));
    tree.file(QStringLiteral("F/a.txt"));
    tree.file(QStringLiteral("F/b"));
    // A fifo is not a regular file, so * must not add it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("F/fifo"))).constData(), 0644), 0);
    fakes.input.answers = {QStringLiteral("*")};
    fakes.folders.answers = {tree.path(QStringLiteral("F"))};

    command.PushButton3_Click();

    EXPECT_EQ(fakes.input.initials, QStringList({QStringLiteral("txt")}));
    EXPECT_EQ(fakes.folders.initialFolders, QStringList({QStringLiteral("/somewhere/before")}));
    EXPECT_EQ(entries(), QStringList({tree.path(QStringLiteral("F/a.txt")), tree.path(QStringLiteral("F/b"))}));
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Extension"), QString()), QStringLiteral("*"));
}

TEST_F(AddFolder, ExtensionTypedWithDotOrWildcardNamesTheSameFiles)
{
    tree.file(QStringLiteral("F/a.htm"));
    tree.file(QStringLiteral("F/b.html"));
    tree.file(QStringLiteral("F/c.txt"));
    const struct {
        const char *typed;
        const char *stored;
        int added;
    } cases[] = {{".htm", "htm", 2}, {"*.htm", "htm", 2}, {" *.html ", "html", 1}, {"*.*", "*", 3}, {"htm", "htm", 2}, {"*.", "old", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        list.Clear();
        settings.SaveSetting(QStringLiteral("Extension"), QStringLiteral("old"));
        fakes.input.answers = {QString::fromUtf8(c.typed)};
        fakes.folders.answers = {tree.path(QStringLiteral("F"))};
        command.PushButton3_Click();
        // Clears an answer a row left unused, so it cannot leak into the next row.
        fakes.folders.answers.clear();
        EXPECT_EQ(list.Count(), c.added);
        EXPECT_EQ(settings.GetSetting(QStringLiteral("Extension"), QString()), QString::fromUtf8(c.stored));
    }
    EXPECT_TRUE(fakes.messages.shown.isEmpty());
}

// Cancelling the extension box or leaving it empty ends before the folder dialog, while cancelling
// the folder dialog ends after the extension is saved. None of the three touches LastFolder, the
// pointer or the list.
TEST_F(AddFolder, AddsNothingWhenABoxIsCancelledOrTheExtensionIsEmpty)
{
    struct Case {
        const char *name;
        std::optional<QString> extension;
        QString folder;
        int folderDialogs;
        QString savedExtension;
    };
    const Case cases[] = {
        {"extension box cancelled", std::nullopt, QStringLiteral("/tmp"), 0, QStringLiteral("old")},
        {"extension emptied", QString(), QStringLiteral("/tmp"), 0, QStringLiteral("old")},
        {"folder dialog cancelled", QStringLiteral("htm"), QString(), 1, QStringLiteral("htm")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.SaveSetting(QStringLiteral("Extension"), QStringLiteral("old"));
        settings.SaveSetting(QStringLiteral("LastFolder"), QStringLiteral("/last"));
        fakes.folders.prompts.clear();
        fakes.input.answers = {c.extension};
        fakes.folders.answers = {c.folder};

        command.PushButton3_Click();
        fakes.folders.answers.clear();

        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(fakes.folders.prompts.size(), c.folderDialogs);
        EXPECT_EQ(settings.GetSetting(QStringLiteral("Extension"), QString()), c.savedExtension);
        EXPECT_EQ(settings.GetSetting(QStringLiteral("LastFolder"), QString()), QStringLiteral("/last"));
        EXPECT_TRUE(pointerValues.isEmpty());
        EXPECT_TRUE(fakes.messages.shown.isEmpty());
    }
}

// The command does not skip files already in the list; each run appends them again.
TEST_F(AddFolder, RunningTwiceAddsEveryFileTwice)
{
    tree.file(QStringLiteral("F/a.htm"));
    fakes.input.answers = {QStringLiteral("htm"), QStringLiteral("htm")};
    fakes.folders.answers = {tree.path(QStringLiteral("F")), tree.path(QStringLiteral("F"))};
    command.PushButton3_Click();
    command.PushButton3_Click();
    EXPECT_EQ(entries(), QStringList({tree.path(QStringLiteral("F/a.htm")), tree.path(QStringLiteral("F/a.htm"))}));
}

// A trailing slash on the chosen folder must not double the separator in the added paths.
TEST_F(AddFolder, ChosenFolderWithTrailingSeparatorGivesSingleSeparators)
{
    tree.file(QStringLiteral("F/Sub/a.htm"));
    fakes.input.answers = {QStringLiteral("htm")};
    fakes.folders.answers = {tree.path(QStringLiteral("F")) + u'/'};
    command.PushButton3_Click();
    EXPECT_EQ(entries(), QStringList({tree.path(QStringLiteral("F/Sub/a.htm"))}));
}

// A folder name of 5000 characters cannot be listed. The message names the folder with a slash
// added and ends with the place in PushButton3_Click and the folder again, and the hourglass is
// still turned off.
TEST_F(AddFolder, ReportsAFolderThatCannotBeListedWithItsNameAndGoesOn)
{
    const QString tooLong = tree.root() + u'/' + QString(5000, u'x');
    fakes.input.answers = {QStringLiteral("htm")};
    fakes.folders.answers = {tooLong};

    command.PushButton3_Click();

    ASSERT_EQ(fakes.messages.shown.size(), 1);
    const QString text = fakes.messages.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The folder ") + tooLong + u'/')) << qPrintable(text.left(100));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nin Weldpage2021/08/31.Form1.PushButton3_Click at line 122\r\r"
                                             "Please email screenshot of this message to support@folioweld.org\r\nname: ")
        + tooLong + QStringLiteral("\r\nf(x): ")))
        << qPrintable(text.right(200));
    EXPECT_EQ(pointerValues, QList<int>({app::MousePointer::Hourglass, app::MousePointer::Default}));
}

} // namespace
