// "Start Joining", "Add All HTML File(s) In Folder", "Load Sample/Example Files"
// and drops, driven through the real Form1.
#include "../../testfiles.h"
#include "app/window/splitbutton.h"
#include "form1fixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>

using namespace folioweld;

namespace {

// Each test gets a started window whose output folder text points into a fresh temporary folder,
// with its input files written to a second temporary folder, so a run's joined.html never mixes
// with its sources.
class Form1Commands : public fixtures::Form1Fixture
{
protected:
    Form1Commands()
    {
        // start() must come before text1(), because control() searches the children of the window
        // that start() creates.
        start();
        text1()->setText(output.path() + u'/');
        // Boxes shown while the window starts are cleared so each test's message assertions count
        // only the boxes its own clicks cause.
        fakes.messages.shown.clear();
    }
    // Returns the written file's full path, which the tests pass to fill() and compare with
    // entries(); paths such as tree/Sub/c.HTML show that subfolders are created as needed.
    QString write(const QString &name, const QByteArray &content) { return fixtures::writeTestFile(input.filePath(name), content); }
    QByteArray joined()
    {
        QFile file(output.filePath(QStringLiteral("joined.html")));
        // A run that wrote nothing yields an empty array, so the comparison fails instead of the
        // test stopping at the open.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QProgressBar *progressBar() { return control<QProgressBar>("ProgressBar1"); }
    // Sends a drag that enters the list and, when it is accepted, drops there.
    bool dropOnList(QMimeData &data)
    {
        const QPoint at = list()->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &enter);
        // A refused enter sends no drop, which lets a test check that plain text is turned away
        // without it ever reaching the list.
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
    // Records each value with the bar's text at that moment, and checks the pointer is 11 for
    // every nonzero value and 0 once the bar is reset to 0.
    QObject::connect(progressBar(), &QProgressBar::valueChanged, [&](int value) {
        progress.append(QString::number(value) + u' ' + progressBar()->format());
        EXPECT_EQ(window->mousePointer(), value == 0 ? 0 : 11);
    });
    // Appending "box" when the message appears proves the Done box comes after the bar's reset to
    // 0, not before.
    fakes.messages.whileShown = [&] { progress.append(QStringLiteral("box")); };

    // With two files the bar goes 50, then 100, then back to 0; the text read at each step is
    // still the previous file's, so "Processing: two.htm" first shows beside the 0.
    click("PushButton2");
    EXPECT_EQ(joined(), QByteArray("<html><head></head><body><p>1</p><p>2</p></body></html>"));
    EXPECT_EQ(fakes.messages.texts(), QStringList({QStringLiteral("Done.")}));
    // Each value shows with the text of the file before it (the text follows the value).
    EXPECT_EQ(progress,
        QStringList(
            {QStringLiteral("50 Progress Bar"), QStringLiteral("100 Processing: one.html"), QStringLiteral("0 Processing: two.htm"), QStringLiteral("box")}));
    // After the run the bar's text and the pointer are both back to their idle values.
    EXPECT_EQ(progressBar()->format(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(window->mousePointer(), 0);
}

TEST_F(Form1Commands, StartJoiningTurnsAwayASecondClickAndKeepsListEditsAwayWhileBusy)
{
    fill({write(QStringLiteral("a.html"), "<p>a</p>"), write(QStringLiteral("b.html"), "<p>b</p>")});
    bool clickedAgain = false;
    // The guard makes the nested clicks happen once; without it every value change inside the
    // second click would click again.
    QObject::connect(progressBar(), &QProgressBar::valueChanged, [&] {
        if (!clickedAgain) {
            clickedAgain = true;
            click("PushButton2"); // while the run yields
            click("PushButton7"); // Clear List does nothing in the busy state
        }
    });
    click("PushButton2");
    EXPECT_TRUE(clickedAgain);
    // One "Done." box, two entries kept and each file joined once show the second Start Joining
    // and the Clear List were both ignored.
    EXPECT_EQ(fakes.messages.texts(), QStringList({QStringLiteral("Done.")}));
    EXPECT_EQ(window->fileList().Count(), 2);
    EXPECT_EQ(joined(), QByteArray("<html><head></head><body><p>a</p><p>b</p></body></html>"));
}

// Carrying entries and adding files stay open while a run yields; the run
// joins the list as it stood at the click, each file once.
TEST_F(Form1Commands, EditsDuringARunChangeTheListButNotTheRun)
{
    fill({write(QStringLiteral("a.html"), "<p>a</p>"), write(QStringLiteral("b.html"), "<p>b</p>"), write(QStringLiteral("c.html"), "<p>c</p>")});
    const QString late = write(QStringLiteral("late.html"), "<p>late</p>");
    bool edited = false;
    // At the first progress value the list is edited mid-run: entry 1 is carried to 3 and
    // late.html is dropped.
    QObject::connect(progressBar(), &QProgressBar::valueChanged, [&] {
        if (edited) {
            return;
        }
        edited = true;
        QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, pointOn(1));
        QTest::mouseMove(list()->viewport(), pointOn(3));
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, pointOn(3));
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(late)});
        // An ASSERT inside the lambda ends only the lambda; the run goes on and the later ASSERT
        // on edited still reports.
        ASSERT_TRUE(dropOnList(files));
    });
    click("PushButton2");
    ASSERT_TRUE(edited);
    // The join keeps a, b, c in the order at the click, while the list afterwards shows the
    // carry's exchange and the dropped file appended.
    EXPECT_EQ(joined(), QByteArray("<html><head></head><body><p>a</p><p>b</p><p>c</p></body></html>"));
    EXPECT_EQ(fakes.messages.texts(), QStringList({QStringLiteral("Done.")}));
    EXPECT_EQ(entries(),
        QStringList({input.filePath(QStringLiteral("c.html")), input.filePath(QStringLiteral("b.html")), input.filePath(QStringLiteral("a.html")), late}));
}

TEST_F(Form1Commands, DoneBoxLeadsToTheResultOrItsFolder)
{
    fill({write(QStringLiteral("a.html"), "<p>a</p>")});
    const QUrl result = QUrl::fromLocalFile(output.filePath(QStringLiteral("joined.html")));
    const QUrl folder = QUrl::fromLocalFile(output.path());
    const struct {
        const char *name;
        platform::MessageAnswer answer;
        QList<QUrl> opened;
    } cases[] = {
        {"OK", platform::MessageAnswer::Ok, {}},
        {"Open", platform::MessageAnswer::Open, {result}},
        {"Show in Folder", platform::MessageAnswer::ShowInFolder, {folder}},
    };
    // Each case answers the Done box differently: OK opens nothing, Open opens joined.html and
    // Show in Folder opens the output folder.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fakes.messages.shown.clear();
        fakes.desktop.opened.clear();
        // One queued answer per case, used by the single box that run shows.
        fakes.messages.answers = {c.answer};
        click("PushButton2");
        ASSERT_EQ(fakes.messages.shown.size(), 1);
        EXPECT_EQ(fakes.messages.shown[0].text, QStringLiteral("Done."));
        EXPECT_EQ(fakes.messages.shown[0].buttons, platform::MessageButtons::OkOpenShowInFolder);
        EXPECT_EQ(fakes.desktop.opened, c.opened);
    }

    // A browser that cannot be started is reported; the run said "Done." and stays done.
    fakes.messages.shown.clear();
    // The second box is the error report naming the click handler, shown after "Done." because the
    // open fails only once the run has ended.
    fakes.desktop.openFails = true;
    fakes.messages.answers = {platform::MessageAnswer::Open};
    click("PushButton2");
    ASSERT_EQ(fakes.messages.shown.size(), 2) << fakes.messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(fakes.messages.shown[1].text.contains(QStringLiteral("PushButton2_Click at line 244")));
}

// Three boxes as ever; from the fourth on the user may leave the rest of the
// run's failures to one box at its end, each file with its reason.
TEST_F(Form1Commands, FailuresAfterTheThirdCanBeReportedTogetherAtTheEnd)
{
    // Six missing files come before one good file, so the run fails six times and still has
    // something to join.
    QStringList missing;
    for (int i = 1; i <= 6; ++i) {
        missing.append(input.filePath(QStringLiteral("missing-%1.html").arg(i)));
    }
    fill(missing);
    fill({write(QStringLiteral("good.html"), "<p>good</p>")});
    // The queued answer ReportRestAtEnd asks that further failures wait until the run ends.
    fakes.messages.answers = {platform::MessageAnswer::ReportRestAtEnd};
    click("PushButton2");

    const QList<platform::FakeMessageBox::Shown> &shown = fakes.messages.shown;
    ASSERT_EQ(shown.size(), 6) << fakes.messages.texts().join(u'|').toStdString();
    // Four separate error boxes: the first three offer only OK, and from the fourth on they also
    // offer to report the rest at the end.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].title, QStringLiteral("Application Error"));
        EXPECT_TRUE(shown[i].text.contains(missing[i]));
        EXPECT_EQ(shown[i].buttons, i < 3 ? platform::MessageButtons::Ok : platform::MessageButtons::OkReportRestAtEnd);
    }
    // value() is used so a gathered text with too few lines yields empty strings and a failed
    // check, not an out-of-range access.
    const QStringList gathered = shown[4].text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(gathered.first(), QStringLiteral("These failures of the run were left to the end:"));
    // A heading, a second line, then one line each for missing-5 and missing-6.
    EXPECT_EQ(gathered.size(), 4) << shown[4].text.toStdString();
    EXPECT_TRUE(gathered.value(2).contains(missing[4])) << shown[4].text.toStdString();
    EXPECT_TRUE(gathered.value(3).contains(missing[5])) << shown[4].text.toStdString();
    EXPECT_EQ(shown[4].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(shown[5].text, QStringLiteral("Done."));
    EXPECT_TRUE(joined().contains("<p>good</p>"));

    // The next run starts counting again, and a run that is not asked keeps showing each box.
    fakes.messages.shown.clear();
    click("PushButton2");
    // shown refers to the fake's own list, so it sees the cleared and refilled boxes; without an
    // answer all six failures show one by one plus Done.
    ASSERT_EQ(shown.size(), 7);
    EXPECT_EQ(shown[2].buttons, platform::MessageButtons::Ok);
    // The third box is OK only again and the sixth still offers ReportRestAtEnd, so the count of
    // failures starts over with each run.
    EXPECT_EQ(shown[5].buttons, platform::MessageButtons::OkReportRestAtEnd);
    EXPECT_EQ(shown[6].text, QStringLiteral("Done."));
}

TEST_F(Form1Commands, JoinOptionsFromTheButtonsMenuReachTheJoinAndOutliveARestart)
{
    fill({write(QStringLiteral("a.html"), "<html><head><style>p { color: red }</style></head><body><p>a</p></body></html>"),
        write(QStringLiteral("b.html"), "<p>b</p>")});
    click("PushButton2");
    const QByteArray plain = joined();
    // The plain join is kept to compare against once every option is switched off again.
    ASSERT_EQ(plain, QByteArray("<html><head></head><body><p>a</p><p>b</p></body></html>"));

    // The arrow opens the menu and joins nothing; so does Alt+Down.
    auto *startJoining = control<app::SplitButton>("PushButton2");
    fakes.messages.shown.clear();
    // A click on the arrow part opens the menu and starts no run, so no box appears.
    QTest::mouseClick(startJoining, Qt::LeftButton, {}, startJoining->arrowRect().center());
    auto *menu = window->findChild<QMenu *>(QStringLiteral("joinOptions"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(fakes.messages.shown.isEmpty());
    menu->hide();
    startJoining->setFocus();
    QTest::keyClick(startJoining, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(menu->isVisible());
    // Alt+Down on the focused button opens the same menu, which holds six actions.
    EXPECT_EQ(menu->actions().size(), 6);
    menu->findChild<QAction *>(QStringLiteral("keep-styles"))->trigger();
    menu->findChild<QAction *>(QStringLiteral("markers"))->trigger();
    menu->hide();
    // Each triggered option is stored at once as one space-separated JoinOptions value.
    EXPECT_EQ(setting("JoinOptions"), QStringLiteral("keep-styles markers"));

    click("PushButton2");
    const QByteArray shaped = joined();
    // With keep-styles and markers on, each file gets a marker comment and a page id, and a file's
    // style is scoped to its own page.
    for (const char *piece : {"<!-- folioweld file 1 of 2: ", "<style>#folioweld-page-1 p { color: red }</style>", "id=\"folioweld-page-2\""}) {
        EXPECT_TRUE(shaped.contains(piece)) << piece << "\n" << shaped.toStdString();
    }

    restart();
    // The restarted window has a new menu, so the old pointer cannot be reused; its checked states
    // come from the settings the fixture keeps across restarts.
    menu = window->findChild<QMenu *>(QStringLiteral("joinOptions"));
    EXPECT_TRUE(menu->findChild<QAction *>(QStringLiteral("keep-styles"))->isChecked());
    EXPECT_FALSE(menu->findChild<QAction *>(QStringLiteral("toc"))->isChecked());
    // The new window starts with an empty list; the input files written earlier are still there to
    // list again.
    fill({input.filePath(QStringLiteral("a.html")), input.filePath(QStringLiteral("b.html"))});
    click("PushButton2");
    EXPECT_EQ(joined(), shaped);

    // All off again is the plain join, byte for byte.
    menu->findChild<QAction *>(QStringLiteral("keep-styles"))->trigger();
    menu->findChild<QAction *>(QStringLiteral("markers"))->trigger();
    // Both options off store an empty JoinOptions value.
    EXPECT_EQ(setting("JoinOptions"), QString());
    click("PushButton2");
    EXPECT_EQ(joined(), plain);
}

TEST_F(Form1Commands, EmptyListOrMissingFolderEndsTheRunEarly)
{
    // An empty list ends the run with "No files added." before any folder is checked.
    click("PushButton2");
    fill({write(QStringLiteral("a.html"), "<p>a</p>")});
    // An existing file path is not a folder, so the run stops with the folder message and the bar
    // keeps its idle text.
    text1()->setText(input.filePath(QStringLiteral("a.html")));
    click("PushButton2");
    EXPECT_EQ(fakes.messages.texts(), QStringList({QStringLiteral("No files added."), QStringLiteral("Folder does not exist. Please select another folder.")}));
    EXPECT_EQ(progressBar()->format(), QStringLiteral("Progress Bar"));
}

TEST_F(Form1Commands, AddAllInFolderWalksTheChosenFolderUnderTheHourglass)
{
    // The tree mixes names the walk should take, a name starting with "~", a .txt file and a
    // subfolder with an upper-case extension.
    write(QStringLiteral("tree/b.html"), "b");
    write(QStringLiteral("tree/a.htm"), "a");
    write(QStringLiteral("tree/~temp.htm"), "skipped");
    write(QStringLiteral("tree/notes.txt"), "other extension");
    write(QStringLiteral("tree/Sub/c.HTML"), "c");
    // The answers fill the extension prompt and the folder chooser that Add All shows in turn.
    fakes.input.answers = {QStringLiteral("htm")};
    fakes.folders.answers = {input.filePath(QStringLiteral("tree"))};
    int busyEntries = 0;
    // Counts entries added while the pointer is 11; all three must be, so the busy pointer lasts
    // the whole walk.
    QObject::connect(&window->fileList(), &QAbstractItemModel::rowsInserted, [&] { busyEntries += window->mousePointer() == 11; });

    click("PushButton3");
    const QString tree = input.filePath(QStringLiteral("tree/"));
    // "htm" matches .htm and .html in any case, "~temp.htm" and notes.txt are skipped, and the
    // subfolder's file follows the top folder's files.
    EXPECT_EQ(entries(), QStringList({tree + QStringLiteral("a.htm"), tree + QStringLiteral("b.html"), tree + QStringLiteral("Sub/c.HTML")}));
    EXPECT_EQ(busyEntries, 3);
    EXPECT_EQ(window->mousePointer(), 0);
    // The typed extension and the chosen folder are both stored for next time.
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
    // A file of any type, a folder and a path that no longer exists, in that order.
    files.setUrls({QUrl::fromLocalFile(loose), QUrl::fromLocalFile(input.filePath(QStringLiteral("folder"))), QUrl::fromLocalFile(missing)});

    ASSERT_TRUE(dropOnList(files));
    // The loose file and the missing path are listed as given, and the folder is walked in place,
    // taking y.txt too since no extension applies to drops.
    EXPECT_EQ(entries(), QStringList({loose, input.filePath(QStringLiteral("folder/x.html")), input.filePath(QStringLiteral("folder/deep/y.txt")), missing}));

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    // Data carrying only text is refused at the enter, so the list keeps its four entries.
    EXPECT_FALSE(dropOnList(text));
    EXPECT_EQ(window->fileList().Count(), 4);
    EXPECT_EQ(window->mousePointer(), 0); // a drop shows no busy state
}

TEST_F(Form1Commands, SamplesAreRecordedAtFirstStartAndLoadedOnce)
{
    // The samples are created only after the fixture's first start, so that start recorded no
    // samples.
    QDir(programFolder.path()).mkdir(QStringLiteral("Samples"));
    QFile::copy(QStringLiteral(FOLIOWELD_SOURCE_DIR "/resources/Samples/03-table.htm"), programFolder.filePath(QStringLiteral("Samples/03-table.htm")));
    QFile::copy(
        QStringLiteral(FOLIOWELD_SOURCE_DIR "/resources/Samples/01-styled-page.htm"), programFolder.filePath(QStringLiteral("Samples/01-styled-page.htm")));
    // The restart records a Snapshot, shown by the setting no longer being empty.
    restart(); // the first start over a store without "Snapshot" was before the samples existed
    EXPECT_NE(setting("Snapshot"), QString());

    // Two clicks of Load Sample/Example Files: the first box is answered No, the second, a Yes/No
    // box, Yes.
    fakes.messages.answers = {platform::MessageAnswer::No, platform::MessageAnswer::Yes};
    click("PushButton8");
    click("PushButton8");
    const QString samples = programFolder.filePath(QStringLiteral("Samples/"));
    // Both samples are listed once, in name order, though 03-table.htm was copied first, and the
    // Samples folder is opened once.
    EXPECT_EQ(entries(), QStringList({samples + QStringLiteral("01-styled-page.htm"), samples + QStringLiteral("03-table.htm")}));
    ASSERT_EQ(fakes.messages.shown.size(), 2);
    EXPECT_EQ(fakes.messages.shown[1].buttons, platform::MessageButtons::YesNo);
    ASSERT_EQ(fakes.desktop.opened.size(), 1);
    EXPECT_EQ(fakes.desktop.opened[0].toLocalFile(), programFolder.filePath(QStringLiteral("Samples/")));
}
