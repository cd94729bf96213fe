/*
 * Tests how files and folders dropped from outside reach the file list. canDrop and
 * isDroppedFolder are checked as plain functions over tables of cases. The Drop fixture builds a
 * real temporary tree with FolderTree and binds a DroppedFiles to the fake context and a FileList.
 * After each drop the tests read back the list entries, the boxes the fakes recorded, the mouse
 * pointer and the settings. A drop runs either whole through ListView1_OLEDragDrop from mime data,
 * or through addDroppedPaths with a WalkReport that the test owns.
 */
#include "filelist/droppedfiles.h"

#include "../permissions.h"
#include "commandfixture.h"
#include "foldertree.h"

#include "filelist/walkreport.h"

#include <QDir>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace folioweld;
using filelist::testing::FolderTree;
using filelist::testing::texts;

namespace {

// Builds mime data carrying only URLs. It is held by unique_ptr so a test can pass it by reference
// and keep it alive until the drop returns.
std::unique_ptr<QMimeData> mimeWithUrls(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

TEST(DropData, IsAcceptedOnlyWithLocalFiles)
{
    // Only URLs that are local files make the data acceptable. One local file among web addresses
    // is enough, and text that merely looks like a path is not.
    struct Case {
        const char *name;
        std::function<void(QMimeData &)> fill;
        bool accepted;
    };
    const Case cases[] = {
        {"plain text", [](QMimeData &data) { data.setText(QStringLiteral("/etc/hosts")); }, false},
        {"an image", [](QMimeData &data) { data.setData(QStringLiteral("image/png"), "png"); }, false},
        {"a web address", [](QMimeData &data) { data.setUrls({QUrl(QStringLiteral("https://example.org/a.htm"))}); }, false},
        {"nothing", [](QMimeData &) {}, false},
        {"a local file", [](QMimeData &data) { data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.htm"))}); }, true},
        {"a web address and a local file",
            [](QMimeData &data) {
                data.setUrls({QUrl(QStringLiteral("https://example.org/")), QUrl::fromLocalFile(QStringLiteral("/tmp/a.htm"))});
            },
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        EXPECT_EQ(filelist::DroppedFiles::canDrop(data), c.accepted);
    }
}

class Drop : public filelist::testing::CommandFixture
{
protected:
    // The base CommandFixture is constructed before these members, so context and list already
    // exist when dropped binds to them.
    filelist::DroppedFiles dropped{context, list};
    FolderTree tree;
    filelist::WalkReport report;
};

TEST_F(Drop, AddsFilesUnchangedAndWalksFoldersInTheSourceOrder)
{
    const QString first = tree.file(QStringLiteral("first.txt"));
    tree.file(QStringLiteral("Folder/b.htm"));
    tree.file(QStringLiteral("Folder/A.png"));
    tree.file(QStringLiteral("Folder/~lock.htm"));
    tree.file(QStringLiteral("Folder/.hidden"));
    tree.file(QStringLiteral("Folder/Sub/c.doc"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("Folder/Sub/fifo"))).constData(), 0644), 0);
    tree.link(QStringLiteral("/dev/null"), QStringLiteral("Folder/device"));
    const QString tilde = tree.file(QStringLiteral("~dropped.htm"));
    const QString dotFolder = tree.folder(QStringLiteral(".config"));
    tree.file(QStringLiteral(".config/inside.htm"));
    const QString gone = tree.path(QStringLiteral("gone.htm"));
    const QString second = tree.path(QStringLiteral("Second"));
    tree.file(QStringLiteral("Second/z.htm"));
    const std::unique_ptr<QMimeData> data = mimeWithUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(tree.path(QStringLiteral("Folder"))),
        QUrl::fromLocalFile(tilde), QUrl::fromLocalFile(dotFolder), QUrl::fromLocalFile(gone), QUrl::fromLocalFile(second), QUrl::fromLocalFile(first)});

    dropped.ListView1_OLEDragDrop(*data);

    const QString folder = tree.path(QStringLiteral("Folder"));
    // The first file is kept. Folder is expanded into its files in case-insensitive name order,
    // with .hidden first. ~lock.htm, the fifo and the device link are left out, and the files of
    // Sub follow those of Folder. The dropped ~dropped.htm, the dot folder, the missing gone.htm
    // and a second copy of first are all kept as given.
    EXPECT_EQ(entries(),
        QStringList({first, folder + QStringLiteral("/.hidden"), folder + QStringLiteral("/A.png"), folder + QStringLiteral("/b.htm"),
            folder + QStringLiteral("/Sub/c.doc"), tilde, dotFolder, gone, second + QStringLiteral("/z.htm"), first}));
    // After a clean drop no box is shown, the pointer is back to default and LastFolder is still
    // not written.
    EXPECT_TRUE(fakes.messages.shown.isEmpty());
    EXPECT_EQ(pointer.value(), app::MousePointer::Default);
    EXPECT_EQ(settings.GetSetting(QStringLiteral("LastFolder"), QStringLiteral("unset")), QStringLiteral("unset"));
}

TEST_F(Drop, FolderGivenWithTrailingSeparatorGivesSingleSeparators)
{
    tree.file(QStringLiteral("F/Sub/a.htm"));
    // The path already ends in '/', yet the entry has a single separator before Sub.
    dropped.addDroppedPaths({tree.path(QStringLiteral("F")) + u'/'}, report);
    EXPECT_EQ(entries(), QStringList({tree.path(QStringLiteral("F/Sub/a.htm"))}));
}

TEST_F(Drop, AFolderThatCannotBeListedEndsTheDropWithTheBox)
{
    const QString folder = tree.folder(QStringLiteral("F"));
    tree.file(QStringLiteral("F/a.htm"));
    const QString later = tree.file(QStringLiteral("later.htm"));
    // While the walk yields, the folder turns into a link to itself.
    QTimer::singleShot(0, [&] {
        // The timer only fires when the walk yields to the event loop, so the folder changes in
        // the middle of the drop.
        QDir(folder).removeRecursively();
        // A link naming itself cannot be followed, so listing the folder fails instead of finding
        // it gone.
        QFile::link(folder, folder);
    });

    dropped.ListView1_OLEDragDrop(*mimeWithUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(later)}));

    // The failure ends the whole drop: later.htm, dropped after the folder, is not added either,
    // and the list stays empty.
    EXPECT_EQ(list.Count(), 0);
    ASSERT_EQ(fakes.messages.shown.size(), 2); // the error box, then what the walk could not read
    // Both boxes name the folder with a trailing separator.
    EXPECT_TRUE(fakes.messages.shown[0].text.startsWith(QStringLiteral("The folder ") + folder + QStringLiteral("/ cannot be read: ")));
    // The error box also names the drop handler in which the failure was caught.
    EXPECT_TRUE(fakes.messages.shown[0].text.contains(QStringLiteral("\r\nin Weldpage2021/08/31.Form1.ListView1_OLEDragDrop at line 0\r\r")));
    EXPECT_TRUE(fakes.messages.shown[1].text.contains(u'\n' + QStringLiteral("The folder ") + folder + QStringLiteral("/ cannot be read: ")));
}

TEST_F(Drop, TellsInOneBoxWhatItCannotNameOrRead)
{
    const QString kept = tree.file(QStringLiteral("Folder/kept.htm"));
    tree.file(QStringLiteral("Folder/Locked/hidden.htm"));
    const QByteArray folderBytes = QFile::encodeName(tree.path(QStringLiteral("Folder")));
    // creat makes names whose bytes are not UTF-8, which cannot be made through QString paths.
    ASSERT_GE(::creat((folderBytes + "/caf\xe9.htm").constData(), 0644), 0);
    ASSERT_GE(::creat((QFile::encodeName(tree.root()) + "/na\xefve.htm").constData(), 0644), 0);
    ::chmod((folderBytes + "/Locked").constData(), 0);
    // The URL is built from encoded bytes, so its file name keeps the raw byte rather than a UTF-8
    // form of it.
    const QUrl notUtf8 = QUrl::fromEncoded(QUrl::fromLocalFile(tree.root()).toEncoded() + "/na%EFve.htm");

    {
        // The permission fixture is held only for the drop, and Locked gets its bits back right
        // after it.
        const fixtures::PermissionBitsApply bits;
        dropped.ListView1_OLEDragDrop(*mimeWithUrls({notUtf8, QUrl::fromLocalFile(tree.path(QStringLiteral("Folder")))}));
    }
    ::chmod((folderBytes + "/Locked").constData(), 0755);

    // Only kept.htm survives: both names that are not UTF-8 and everything under Locked are left
    // out.
    EXPECT_EQ(entries(), QStringList({kept}));
    ASSERT_EQ(fakes.messages.shown.size(), 1);
    const QString folder = tree.path(QStringLiteral("Folder"));
    // All three problems share one box, in the order they were met. The dropped root file comes
    // first, then Locked from the walk of Folder, then the file name in Folder. Bytes that are not
    // UTF-8 are written as escapes.
    EXPECT_EQ(fakes.messages.shown[0].text,
        QStringLiteral("These were left out, because Folioweld cannot name or read them:\n"
                       "The name %1/na\\xEFve.htm is not valid UTF-8, so it cannot be opened by its name.\n"
                       "The folder %2/Locked/ cannot be read: Permission denied.\n"
                       "The name %2/caf\\xE9.htm is not valid UTF-8, so it cannot be opened by its name.")
            .arg(tree.root(), folder));
}

TEST_F(Drop, AnEmptyFolderAddsNothing)
{
    // An empty folder adds no entry and shows no box.
    dropped.addDroppedPaths({tree.folder(QStringLiteral("Empty"))}, report);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(fakes.messages.shown.isEmpty());
}

TEST(DroppedFolder, IsADirectoryWhoseNameDoesNotStartWithADot)
{
    FolderTree tree;
    tree.folder(QStringLiteral("plain"));
    tree.folder(QStringLiteral(".dot"));
    tree.file(QStringLiteral("file"));
    tree.link(tree.path(QStringLiteral("plain")), QStringLiteral("link"));
    struct Case {
        const char *name;
        QString path;
        bool folder;
    };
    const Case cases[] = {
        {"folder", tree.path(QStringLiteral("plain")), true},
        {"folder with separator", tree.path(QStringLiteral("plain/")), true},
        {"link to a folder", tree.path(QStringLiteral("link")), true},
        {"dot-folder", tree.path(QStringLiteral(".dot")), false},
        {"dot-folder with separator", tree.path(QStringLiteral(".dot")) + u'/', false},
        {"file", tree.path(QStringLiteral("file")), false},
        {"missing", tree.path(QStringLiteral("missing")), false},
        {"root", QStringLiteral("/"), true},
    };
    // Links to folders are followed and a trailing separator is accepted. A leading dot in the
    // last name excludes a folder, and '/' counts as a folder.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filelist::DroppedFiles::isDroppedFolder(c.path), c.folder);
    }
}

} // namespace
