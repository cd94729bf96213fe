/*
 * Checks the output-folder box Text1 and its browse button through the Form1 fixture. It covers
 * the first-start default taken from the desktop folder, the storing of every typed change under
 * the Text1 setting and its return after restart, and the folder dialog starting from
 * LastFolderDot or from the typed folder. It also covers dropped folders and a settings file that
 * cannot be written, where values must live on in memory and only one message may appear. The last
 * test drives the real Qt folder dialog behind BrowseForFolder, with a timer that answers it once
 * it is open.
 */
#include "app/shell/browseforfolder.h"
#include "form1fixture.h"
#include "join/outputfolder.h"
#include "platform/qt/qtservices.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

using namespace folioweld;

namespace {

// Adds helpers that assert no message box was shown and that replace Text1's content by typing.
class OutputFolder : public fixtures::Form1Fixture
{
protected:
    void expectNoBox() { EXPECT_TRUE(fakes.messages.shown.isEmpty()) << fakes.messages.texts().join(u'|').toStdString(); }
    // Selects all with Ctrl+A and deletes it, so the typed text replaces whatever start-up put in
    // the box.
    void typeIntoText1(const QString &text)
    {
        QTest::keyClick(text1(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text1(), Qt::Key_Backspace);
        for (const QChar c : text) { // any letter, as a keyboard layout would type it
            QTest::sendKeyEvent(QTest::Click, text1(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
};

} // namespace

// On a first start with nothing stored, Text1 takes the desktop folder plus a slash and writes it
// to the settings at once; LastFolderDot stays unset because nothing has been browsed yet.
TEST_F(OutputFolder, FirstStartShowsTheDesktopFolderWithATrailingSlashAndStoresIt)
{
    fakes.desktop.desktop = QStringLiteral("/home/tester/Desktop");
    start();
    EXPECT_EQ(text1()->text(), QStringLiteral("/home/tester/Desktop/"));
    EXPECT_EQ(setting("Text1"), QStringLiteral("/home/tester/Desktop/"));
    EXPECT_EQ(setting("LastFolderDot"), QStringLiteral("<missing>"));
    expectNoBox();
}

TEST_F(OutputFolder, TypedTextComesBackExactlyAfterARestart)
{
    const char *typed[] = {"/srv/out", "not a folder \\ \"q\" ü", ""}; // empty stays empty: the default is for a missing key
    // Each text is typed, must reach both the setting and outputFolder() at once, and must come
    // back unchanged after restart; the second string mixes a backslash, quotes and a non-ASCII
    // letter.
    for (const char *text : typed) {
        SCOPED_TRACE(text);
        start();
        typeIntoText1(QString::fromUtf8(text));
        EXPECT_EQ(setting("Text1"), QString::fromUtf8(text)); // written on every change
        EXPECT_EQ(window->outputFolder().text(), QString::fromUtf8(text));
        restart();
        EXPECT_EQ(text1()->text(), QString::fromUtf8(text));
    }
    expectNoBox();
}

// With no known desktop folder, start-up reports it from Form_Load and leaves Text1 empty even
// though a value was stored; the stored value itself is not overwritten.
TEST_F(OutputFolder, UnknownDesktopIsReportedAtLine132AndLeavesTheBoxEmpty)
{
    storeSetting("Text1", QStringLiteral("/srv/stored/"));
    fakes.desktop.desktop = std::nullopt;
    start();
    ASSERT_EQ(fakes.messages.shown.size(), 1);
    EXPECT_TRUE(fakes.messages.shown[0].text.contains(QStringLiteral("\r\nin Weldpage2021/08/31.Form1.Form_Load at line 132\r\r")))
        << fakes.messages.shown[0].text.toStdString();
    EXPECT_TRUE(text1()->text().isEmpty());
    EXPECT_EQ(setting("Text1"), QStringLiteral("/srv/stored/"));
}

// One slash is added to the answer, while the root "/" already ends in one and stays as it is.
// LastFolderDot keeps the answer without the added slash, so the second dialog starts there, while
// the first starts from an empty folder.
TEST_F(OutputFolder, BrowseButtonPutsThePickedFolderWithOneTrailingSlash)
{
    start();
    fakes.folders.answers = {QStringLiteral("/srv/Reports"), QStringLiteral("/")};
    click("PushButton12");
    EXPECT_EQ(text1()->text(), QStringLiteral("/srv/Reports/"));
    EXPECT_EQ(setting("LastFolderDot"), QStringLiteral("/srv/Reports"));
    EXPECT_EQ(setting("Text1"), QStringLiteral("/srv/Reports/"));

    click("PushButton12"); // the root already ends with its separator
    EXPECT_EQ(text1()->text(), QStringLiteral("/"));
    EXPECT_EQ(setting("LastFolderDot"), QStringLiteral("/"));

    EXPECT_EQ(fakes.folders.prompts, QStringList({QStringLiteral("Please select folder:"), QStringLiteral("Please select folder:")}));
    EXPECT_EQ(fakes.folders.initialFolders, QStringList({QString(), QStringLiteral("/srv/Reports")}));
    expectNoBox();
}

// With no queued answer the dialog counts as cancelled, and the typed text, Text1 and
// LastFolderDot all stay as they were.
TEST_F(OutputFolder, CancellingTheBrowseDialogChangesNothing)
{
    storeSetting("LastFolderDot", QStringLiteral("/srv/a"));
    start();
    typeIntoText1(QStringLiteral("/srv/typed/"));
    click("PushButton12");
    EXPECT_EQ(fakes.folders.initialFolders, QStringList(QStringLiteral("/srv/a")));
    EXPECT_EQ(text1()->text(), QStringLiteral("/srv/typed/"));
    EXPECT_EQ(setting("Text1"), QStringLiteral("/srv/typed/"));
    EXPECT_EQ(setting("LastFolderDot"), QStringLiteral("/srv/a"));
    expectNoBox();
}

// A typed folder that exists, even with a doubled slash, becomes the dialog's start in its cleaned
// form; a folder that does not exist falls back to LastFolderDot.
TEST_F(OutputFolder, BrowseStartsAtTheOutputFolderWhenTheBoxNamesOne)
{
    storeSetting("LastFolderDot", QStringLiteral("/srv/a"));
    start();
    typeIntoText1(programFolder.path() + QStringLiteral("//"));
    click("PushButton12");
    typeIntoText1(programFolder.filePath(QStringLiteral("missing/")));
    click("PushButton12");
    EXPECT_EQ(fakes.folders.initialFolders, QStringList({programFolder.path(), QStringLiteral("/srv/a")}));
    expectNoBox();
}

// A folder dragged from the file manager names itself, not its file:// address.
TEST_F(OutputFolder, FolderDroppedOnTheBoxGivesItsPlainPath)
{
    start();
    QFile file(programFolder.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Sends a drag-enter and then a drop with the same data to Text1, and returns whether Text1
    // accepted the drag-enter.
    const auto drop = [&](const QUrl &url) {
        QMimeData data;
        data.setUrls({url});
        data.setText(url.toString()); // as file managers send it
        const QPoint at = text1()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(text1(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(text1(), &drop);
        return enter.isAccepted();
    };
    // A local folder is accepted and written as its plain path plus a slash; a file and a web
    // address are both refused and leave the text as it was.
    EXPECT_TRUE(drop(QUrl::fromLocalFile(programFolder.path())));
    EXPECT_EQ(text1()->text(), programFolder.path() + u'/');
    EXPECT_EQ(setting("Text1"), programFolder.path() + u'/');

    EXPECT_FALSE(drop(QUrl::fromLocalFile(file.fileName())));
    EXPECT_FALSE(drop(QUrl(QStringLiteral("https://example.org/folder/"))));
    EXPECT_EQ(text1()->text(), programFolder.path() + u'/');
    expectNoBox();
}

// Points the settings file below an ordinary file, so it can never be created, then runs start-up,
// typing and two extension prompts; only the first failed write may be reported.
TEST_F(OutputFolder, StoreThatCannotBeWrittenIsReportedOnceAndTheValuesLiveOnInMemory)
{
    QFile blocker(programFolder.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    fakes.settingsLocation.file = blocker.fileName() + QStringLiteral("/Kestrelco.ini");
    fakes.desktop.desktop = QStringLiteral("/home/tester/Desktop");
    start();
    EXPECT_EQ(text1()->text(), QStringLiteral("/home/tester/Desktop/"));
    typeIntoText1(QStringLiteral("/srv/out"));
    // The first extension box answers txt and the second is cancelled; the second must still be
    // offered txt, which is kept in memory although it was never saved.
    fakes.input.answers = {QStringLiteral("txt"), std::nullopt};
    fakes.folders.answers = {programFolder.path()};
    click("PushButton3");
    click("PushButton3"); // the extension typed before is offered again

    // The first write of the start-up, the recording of the samples, is the one reported.
    const QStringList boxes = fakes.messages.texts();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The settings file ") + fakes.settingsLocation.file + QStringLiteral(" cannot be written.")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Form_Load at line 110")));
    EXPECT_EQ(text1()->text(), QStringLiteral("/srv/out"));
    // htm is offered first because nothing is stored yet, and txt on the second prompt shows the
    // typed extension survived without the file.
    EXPECT_EQ(fakes.input.initials, QStringList({QStringLiteral("htm"), QStringLiteral("txt")}));
}

// Browsing after a restart over an unwritable store still fills Text1 and passes the picked folder
// to the next dialog as its start.
TEST_F(OutputFolder, BrowseGoesOnAndRemembersThePickedFolderWhenTheStoreCannotBeWritten)
{
    start();
    QFile blocker(programFolder.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    fakes.settingsLocation.file = blocker.fileName() + QStringLiteral("/Kestrelco.ini");
    restart(); // over a store that cannot be written, which start-up has reported
    // Drops start-up's report, so only messages from browsing are counted.
    fakes.messages.shown.clear();
    fakes.folders.answers = {QStringLiteral("/srv/Reports")};
    click("PushButton12");
    EXPECT_EQ(text1()->text(), QStringLiteral("/srv/Reports/"));
    click("PushButton12");
    EXPECT_EQ(fakes.folders.initialFolders.value(1), QStringLiteral("/srv/Reports"));
    expectNoBox();
}

// Runs the real Qt dialog: a zero-time timer fires inside the dialog's modal loop and checks that
// it is a folders-only dialog titled with the prompt and opened at the given folder. It then
// accepts a nested non-ASCII folder or rejects the dialog.
TEST(QtFolderDialog, OffersFoldersFromTheRememberedOneAndAnswersItsFullPath)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Reports 2024/ü")));
    const QString picked = root.filePath(QStringLiteral("Reports 2024/ü"));
    platform::QtServices qt;
    const auto answer = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Please select folder:"));
            EXPECT_EQ(dialog->directory().absolutePath(), root.path());
            if (accept) {
                dialog->selectFile(picked);
                // QFileDialog declares its own accept as protected, so the call goes through
                // QDialog; since accept is virtual, the file dialog's version still runs.
                static_cast<QDialog *>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        return app::BrowseForFolder(qt.services().folders, QStringLiteral("Please select folder:"), root.path());
    };
    EXPECT_EQ(answer(true), picked);
    // A rejected dialog answers with an empty string.
    EXPECT_EQ(answer(false), QString());
}
