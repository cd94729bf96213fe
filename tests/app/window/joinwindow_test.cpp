// "Start Joining", "Add All HTML File(s) In Folder", "Load Sample/Example Files"
// and drops, driven through the real Form1.
#include "form1fixture.h"
#include "tests/testfiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>

using namespace folioweld;

namespace {

class Form1Commands : public fixtures::Form1Fixture
{
protected:
    Form1Commands()
    {
        start();
        text1()->setText(output.path() + u'/');
        fakes.messages.shown.clear();
    }
    QString write(const QString &name, const QByteArray &content) { return fixtures::writeTestFile(input.filePath(name), content); }
    QByteArray joined()
    {
        QFile file(output.filePath(QStringLiteral("joined.html")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QProgressBar *progressBar() { return control<QProgressBar>("ProgressBar1"); }
    // Sends a drag that enters the list and, when it is accepted, drops there.
    bool dropOnList(QMimeData &data)
    {
        const QPoint at = list()->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &drop);
        return true;
    }

    QTemporaryDir input;
    QTemporaryDir output;
};

} // namespace

TEST_F(Form1Commands, StartJoiningJoinsTheListShowingProgressAndSaysDone)
{
    fill({write(QStringLiteral("one.html"), "<p>1</p>"), write(QStringLiteral("two.htm"), "<p>2</p>")});
    text1()->setText(output.path() + QStringLiteral("//"));
    QStringList progress;
    QObject::connect(progressBar(), &QProgressBar::valueChanged, [&](int value) {
        progress.append(QString::number(value) + u' ' + progressBar()->format());
        EXPECT_EQ(window->mousePointer(), value == 0 ? 0 : 11);
    });
    fakes.messages.whileShown = [&] { progress.append(QStringLiteral("box")); };

    click("PushButton2");
    EXPECT_EQ(joined(), QByteArray("<html><head></head><body><p>1</p><p>2</p></body></html>"));
    EXPECT_EQ(fakes.messages.texts(), QStringList({QStringLiteral("Done.")}));
    // Each value shows with the text of the file before it (the text follows the value).
    EXPECT_EQ(progress,
        QStringList(
            {QStringLiteral("50 Progress Bar"), QStringLiteral("100 Processing: one.html"), QStringLiteral("0 Processing: two.htm"), QStringLiteral("box")}));
    EXPECT_EQ(progressBar()->format(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(window->mousePointer(), 0);
}

TEST_F(Form1Commands, StartJoiningTurnsAwayASecondClickAndKeepsListEditsAwayWhileBusy)
{
    fill({write(QStringLiteral("a.html"), "<p>a</p>"), write(QStringLiteral("b.html"), "<p>b</p>")});
    bool clickedAgain = false;
    QObject::connect(progressBar(), &QProgressBar::valueChanged, [&] {
        if (!clickedAgain) {
            clickedAgain = true;
            click("PushButton2"); // while the run yields
            click("PushButton7"); // Clear List does nothing in the busy state
        }
    });
    click("PushButton2");
    EXPECT_TRUE(clickedAgain);
    EXPECT_EQ(fakes.messages.texts(), QStringList({QStringLiteral("Done.")}));
    EXPECT_EQ(window->fileList().Count(), 2);
    EXPECT_EQ(joined(), QByteArray("<html><head></head><body><p>a</p><p>b</p></body></html>"));
}

TEST_F(Form1Commands, EmptyListOrMissingFolderEndsTheRunEarly)
{
    click("PushButton2");
    fill({write(QStringLiteral("a.html"), "<p>a</p>")});
    text1()->setText(input.filePath(QStringLiteral("a.html")));
    click("PushButton2");
    EXPECT_EQ(fakes.messages.texts(), QStringList({QStringLiteral("No files added."), QStringLiteral("Folder does not exist. Please select another folder.")}));
    EXPECT_EQ(progressBar()->format(), QStringLiteral("Progress Bar"));
}

TEST_F(Form1Commands, AddAllInFolderWalksTheChosenFolderUnderTheHourglass)
{
    write(QStringLiteral("tree/b.html"), "b");
    write(QStringLiteral("tree/a.htm"), "a");
    write(QStringLiteral("tree/~temp.htm"), "skipped");
    write(QStringLiteral("tree/notes.txt"), "other extension");
    write(QStringLiteral("tree/Sub/c.HTML"), "c");
    fakes.input.answers = {QStringLiteral("htm")};
    fakes.folders.answers = {input.filePath(QStringLiteral("tree"))};
    int busyEntries = 0;
    QObject::connect(&window->fileList(), &QAbstractItemModel::rowsInserted, [&] { busyEntries += window->mousePointer() == 11; });

    click("PushButton3");
    const QString tree = input.filePath(QStringLiteral("tree/"));
    EXPECT_EQ(entries(), QStringList({tree + QStringLiteral("a.htm"), tree + QStringLiteral("b.html"), tree + QStringLiteral("Sub/c.HTML")}));
    EXPECT_EQ(busyEntries, 3);
    EXPECT_EQ(window->mousePointer(), 0);
    EXPECT_EQ(setting("Extension"), QStringLiteral("htm"));
    EXPECT_EQ(setting("LastFolder"), input.filePath(QStringLiteral("tree")));
    EXPECT_TRUE(fakes.messages.shown.isEmpty());
}

TEST_F(Form1Commands, DropAddsFilesAsTheyAreAndFoldersWalkedInTheSourcesOrder)
{
    const QString loose = write(QStringLiteral("loose.pdf"), "any type");
    write(QStringLiteral("folder/x.html"), "x");
    write(QStringLiteral("folder/deep/y.txt"), "y");
    const QString missing = input.filePath(QStringLiteral("vanished.html"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(loose), QUrl::fromLocalFile(input.filePath(QStringLiteral("folder"))), QUrl::fromLocalFile(missing)});

    ASSERT_TRUE(dropOnList(files));
    EXPECT_EQ(entries(), QStringList({loose, input.filePath(QStringLiteral("folder/x.html")), input.filePath(QStringLiteral("folder/deep/y.txt")), missing}));

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    EXPECT_FALSE(dropOnList(text));
    EXPECT_EQ(window->fileList().Count(), 4);
    EXPECT_EQ(window->mousePointer(), 0); // a drop shows no busy state
}

TEST_F(Form1Commands, SamplesAreRecordedAtFirstStartAndLoadedOnce)
{
    QDir(programFolder.path()).mkdir(QStringLiteral("Samples"));
    QFile::copy(QStringLiteral(FOLIOWELD_SOURCE_DIR "/resources/Samples/03-table.htm"), programFolder.filePath(QStringLiteral("Samples/03-table.htm")));
    QFile::copy(
        QStringLiteral(FOLIOWELD_SOURCE_DIR "/resources/Samples/01-styled-page.htm"), programFolder.filePath(QStringLiteral("Samples/01-styled-page.htm")));
    restart(); // the first start over a store without "Snapshot" was before the samples existed
    EXPECT_NE(setting("Snapshot"), QString());

    fakes.messages.answers = {platform::MessageAnswer::No, platform::MessageAnswer::Yes};
    click("PushButton8");
    click("PushButton8");
    const QString samples = programFolder.filePath(QStringLiteral("Samples/"));
    EXPECT_EQ(entries(), QStringList({samples + QStringLiteral("01-styled-page.htm"), samples + QStringLiteral("03-table.htm")}));
    ASSERT_EQ(fakes.messages.shown.size(), 2);
    EXPECT_EQ(fakes.messages.shown[1].buttons, platform::MessageButtons::YesNo);
    ASSERT_EQ(fakes.desktop.opened.size(), 1);
    EXPECT_EQ(fakes.desktop.opened[0].toLocalFile(), programFolder.filePath(QStringLiteral("Samples/")));
}
