/*
 * Exercises the join run end to end. Each test writes files into a temporary input folder and adds
 * them to a file list, runs JoinRun through startJoining, and then checks several things: the
 * joined file in a temporary output folder, the message boxes recorded by the fake context, the
 * progress signals and the pointer. The JoinRunTest fixture owns every collaborator the run needs:
 * two web browsers, text storage, word steps and a shaping hook. startJoining rebuilds the run on
 * each call, so one test may join several times over the same folders. Hooks let a test act in the
 * middle of a run: whileRunning fires on each progress text, pageLoader replaces how browser2
 * loads a page, and setBeforeRename runs just before the result takes its name. A few free tests
 * call repairAboutSources and IsWordDocument directly.
 */
#include "../app/shell/fakecontext.h"
#include "../failingallocation.h"
#include "../testfiles.h"
#include "filelist/filelist.h"
#include "join/engine/htmlloader.h"
#include "join/engine/webbrowser.h"
#include "join/htmlwordprocessor.h"
#include "join/joincommand.h"
#include "join/joinrun.h"
#include "join/joinshaping.h"
#include "join/textstorage.h"
#include "join/wordsteps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <mutex>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

// The markup that wraps every result made on the engine's path; tests compare whole results
// against this start, the joined bodies and the end below.
const QString s_blankPageStart = QStringLiteral("<html><head></head><body>");
const QString s_blankPageEnd = QStringLiteral("</body></html>");
// Taken from the engine's own constants, so the expectations follow them rather than repeating
// their text.
const QByteArray s_wordMarker = join::s_wordMarker;
const QByteArray s_pageBreak = join::s_pageBreakMarkup;

// Reads a file whole. A file that cannot be opened yields a marker text instead of an empty array,
// so an expectation on the old content fails visibly rather than matching nothing.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A word processor whose create always throws app::Failure with the given message; tests install
// it to make the word processor's path fail when that path is actually taken.
class NoWordProcessor final : public platform::WordProcessor
{
public:
    std::unique_ptr<platform::WordApplication> create() override { throw app::Failure(QStringLiteral("No word processor is installed.")); }
};

// Also derives from fixtures::FakeContext, whose inherited members (context, fakes, pointer,
// errorBox) the run reports through and the tests inspect.
class JoinRunTest : public ::testing::Test, public fixtures::FakeContext
{
protected:
    // The folder is kept with a trailing separator; the run reads it through a lambda at each
    // call, so a test may change outputFolder before startJoining.
    JoinRunTest() { outputFolder = output.path() + u'/'; }

    // Writes a file into the input folder without putting it in the list, for decoys and files
    // listed by other means.
    QString writeInput(const QString &name, const QByteArray &content) { return fixtures::writeTestFile(input.filePath(name), content); }
    // Writes the file and appends it to the list; the list's order is the order in which the run
    // joins.
    QString addInput(const QString &name, const QByteArray &content)
    {
        const QString path = writeInput(name, content);
        list.Add(path);
        return path;
    }
    // Yields an empty array when no result file can be opened.
    QByteArray result() const
    {
        QFile file(resultPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString resultPath() const { return output.filePath(QStringLiteral("joined.html")); }
    // Keeps only the boxes titled as application errors, in the order they were shown, so tests
    // can match each failing file to its box by index.
    QStringList errorBoxes() const
    {
        QStringList boxes;
        for (const auto &box : fakes.messages.shown) {
            if (box.title == QLatin1String("Application Error")) {
                boxes.append(box.text);
            }
        }
        return boxes;
    }
    // Boxes with no title are the run's plain outcome messages, such as Done. or No files added.
    QStringList informations() const
    {
        QStringList texts;
        for (const auto &box : fakes.messages.shown) {
            if (box.title.isEmpty()) {
                texts.append(box.text);
            }
        }
        return texts;
    }
    // Only the pointer is kept: the processor must outlive every later startJoining call of the
    // test.
    void useWordProcessor(platform::WordProcessor &processor) { wordProcessor = &processor; }
    // Builds new WordSteps and a new JoinRun on every call from the fixture's long-lived members,
    // and then returns the outcome of a single click.
    join::JoinOutcome startJoining()
    {
        join::WordSteps steps(*wordProcessor, pointer);
        join::JoinRun run(context, {list, [this] { return outputFolder; }, browser1, browser2, storage, steps, shaping});
        // The recorders are connected before the hook, and Qt calls slots in connection order, so
        // progressTexts already holds the current text when whileRunning sees it.
        QObject::connect(&run, &join::JoinRun::progressValueChanged, [this](double value) { progressValues.append(value); });
        QObject::connect(&run, &join::JoinRun::progressTextChanged, [this](const QString &text) { progressTexts.append(text); });
        if (whileRunning) {
            // The run is captured by reference so that a hook can click it again, or look at it,
            // while the first click is still running.
            QObject::connect(&run, &join::JoinRun::progressTextChanged, [this, &run] { whileRunning(run); });
        }
        return run.PushButton2_Click();
    }

    // Tests that join several times in one case clear it themselves, because addInput only
    // appends.
    filelist::FileList list;
    // How browser2 loads each file: the engine's own way unless a test says otherwise.
    join::WebBrowser::PageLoader pageLoader = [](join::OpenedPage &page, const std::atomic_bool *cancelled) { return join::loadPage(page, cancelled); };
    join::WebBrowser browser1;
    // The loader goes through the pageLoader member at each load rather than copying it, so a test
    // that assigns pageLoader after construction still changes how every page is loaded.
    join::WebBrowser browser2{nullptr, [this](join::OpenedPage &page, const std::atomic_bool *cancelled) { return pageLoader(page, cancelled); }};
    // Write failures of the result are reported through the inherited errorBox.
    join::TextStorage storage{errorBox};
    join::HtmlWordProcessor htmlWordProcessor;
    // The HTML word processor is the default; useWordProcessor replaces it for a single test.
    platform::WordProcessor *wordProcessor = &htmlWordProcessor;
    QTemporaryDir input;
    QTemporaryDir output;
    QString outputFolder;
    QList<double> progressValues;
    QStringList progressTexts;
    // When set, runs each time the run reports a progress text, with the running JoinRun.
    std::function<void(join::JoinRun &)> whileRunning;
    // Left empty unless a test supplies a shaping; the comparison test returns its reference from
    // it, or nullptr for the run's own way.
    std::function<join::JoinShaping *()> shaping;
};

// The whole result held in the result document and saved at once, as the
// join did before it wrote the result as it grew: the reference of the
// result written as it grows.
class WholePageJoin final : public join::JoinShaping
{
public:
    // Takes the body's inner markup of each loaded page as it is and ignores the file name and the
    // two numbers.
    QString pageMarkup(const QString &, int, int, join::HtmlDocument &page) override { return page.body().InnerHTML(); }
    QString finish(QString html) override { return html; }
};

// The worker threads that load pages ahead, while it lives.
class JoinWorkers
{
public:
    // The worker count is read from the environment, so the object must stay alive across
    // startJoining. The destructor unsets the variable rather than restoring an earlier value.
    explicit JoinWorkers(const char *count) { qputenv("FOLIOWELD_JOIN_WORKERS", count); }
    ~JoinWorkers() { qunsetenv("FOLIOWELD_JOIN_WORKERS"); }
};

} // namespace

// An empty list ends the click at once, with one information box and no progress; the pointer
// keeps its value.
TEST_F(JoinRunTest, EmptyListSaysNoFilesAddedAndChangesNothingElse)
{
    EXPECT_EQ(startJoining(), join::JoinOutcome::NoFilesAdded);
    EXPECT_EQ(informations(), QStringList({QStringLiteral("No files added.")}));
    EXPECT_TRUE(errorBoxes().isEmpty());
    EXPECT_TRUE(progressValues.isEmpty());
    EXPECT_EQ(pointer.value(), 0);
}

// Three kinds of folder that are no folder: an empty text, a regular file, and a path inside the
// input folder that does not exist. The boxes are cleared on each pass so that each pass expects
// exactly one box.
TEST_F(JoinRunTest, OutputFolderThatIsNoFolderIsRefused)
{
    addInput(QStringLiteral("a.html"), "<p>a");
    const QString aFile = writeInput(QStringLiteral("plain.txt"), "x");
    for (const QString &folder : {QString(), aFile, input.filePath(QStringLiteral("missing/"))}) {
        SCOPED_TRACE(folder.toStdString());
        fakes.messages.shown.clear();
        outputFolder = folder;
        EXPECT_EQ(startJoining(), join::JoinOutcome::FolderMissing);
        EXPECT_EQ(informations(), QStringList({QStringLiteral("Folder does not exist. Please select another folder.")}));
        EXPECT_EQ(pointer.value(), 0); // the early ends leave the pointer alone
    }
}

// Three files in different shapes: a whole page with head, title and style, a bare fragment with
// an unclosed paragraph and a file name with a space, and a table with no closing tags.
TEST_F(JoinRunTest, FilesAreJoinedInListOrderWithNothingBetweenUnderTheBlankPagesHead)
{
    addInput(QStringLiteral("a.html"), "<html><head><title>A</title><style>p{}</style></head><body><p>first</p>\n</body></html>");
    addInput(QStringLiteral("b b.htm"), "<p>second<img src=\"pics/x.png\">");
    addInput(QStringLiteral("c.html"), "<table><tr><td>third</table>");
    // A file of the result's name beside the input folder, outside the output folder, must not be
    // taken for the result or touched.
    writeInput(QStringLiteral("../") + QFileInfo(resultPath()).fileName(), "stale");
    // An old result longer than the new one: the expected bytes show that no tail of it survives.
    QFile stale(resultPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("an old result that is much longer than the new one will be ........................................");
    stale.close();

    outputFolder = output.path() + QStringLiteral("//"); // a doubled separator is collapsed
    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    // Only each page's body markup is kept, as the engine re-serialises it. The head of a.html is
    // dropped, the paragraph of b b.htm is closed and the table gains its tbody and closing tags.
    // Nothing is put between files.
    EXPECT_EQ(QString::fromLatin1(result()),
        s_blankPageStart
            + QStringLiteral("<p>first</p>\n<p>second<img src=\"pics/x.png\"></p>"
                             "<table><tbody><tr><td>third</td></tr></tbody></table>")
            + s_blankPageEnd);
    EXPECT_EQ(informations(), QStringList({QStringLiteral("Done.")}));
    EXPECT_TRUE(errorBoxes().isEmpty()) << errorBoxes().join(u'\n').toStdString();
    // One value per file and then a reset. With three files the values run 100/3 (33.33), 200/3
    // (66.67), 100, and then 0 as the bar is reset and its caption becomes Progress Bar.
    ASSERT_EQ(progressValues.size(), 4);
    EXPECT_DOUBLE_EQ(progressValues[0], 100.0 / 3);
    EXPECT_DOUBLE_EQ(progressValues[2], 100.0);
    EXPECT_EQ(progressValues[3], 0.0);
    EXPECT_EQ(progressTexts,
        QStringList({QStringLiteral("Processing: a.html"), QStringLiteral("Processing: b b.htm"), QStringLiteral("Processing: c.html"),
            QStringLiteral("Progress Bar")}));
    EXPECT_EQ(pointer.value(), 0);
}

// The first run holds one file whose text fits in a single byte per character, so the result is
// single-byte.
TEST_F(JoinRunTest, ResultIsAnsiUnlessACharacterNeedsUnicode)
{
    addInput(QStringLiteral("a.html"), "<p>caf\xc3\xa9</p>");
    ASSERT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(result(), QByteArray("<html><head></head><body><p>caf\xe9</p></body></html>"));

    // The list is not cleared: the second run joins both files, and the new characters turn the
    // whole result into Unicode.
    addInput(QStringLiteral("b.html"), "<p>\xe2\x80\x93 \xe4\xb8\xad</p>"); // an en dash and a Chinese letter
    ASSERT_EQ(startJoining(), join::JoinOutcome::Done);
    const QByteArray unicode = result();
    // The result then starts with the little-endian UTF-16 byte order mark, and the rest is read
    // as 16-bit units: (size - 2) / 2 of them.
    ASSERT_TRUE(unicode.startsWith("\xff\xfe"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(unicode.constData() + 2), (unicode.size() - 2) / 2),
        s_blankPageStart + QStringLiteral("<p>café</p><p>\u2013 \u4e2d</p>") + s_blankPageEnd);
}

// A missing file and a binary one sit between two good files. Each gets its own box naming its
// path, and the good files are joined as if the failed ones were absent.
TEST_F(JoinRunTest, FileThatFailsToLoadIsNamedAndTheOthersAreJoined)
{
    addInput(QStringLiteral("a.html"), "<p>a</p>");
    const QString missing = input.filePath(QStringLiteral("gone.html"));
    list.Add(missing);
    const QString binary = addInput(QStringLiteral("blob.dat"), QByteArray("\x00\x01\x02\x03PK\x00\x00", 8));
    addInput(QStringLiteral("c.html"), "<p>c</p>");

    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(result(), s_blankPageStart.toLatin1() + "<p>a</p><p>c</p>" + s_blankPageEnd.toLatin1());
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
    // The two failures are reported from different steps of PushButton2_Click: the missing file
    // from the one that opens it, the binary from a later one.
    EXPECT_TRUE(boxes[0].contains(missing) && boxes[0].contains(QStringLiteral("PushButton2_Click at line 202"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(binary) && boxes[1].contains(QStringLiteral("PushButton2_Click at line 214"))) << boxes[1].toStdString();
}

// The hook clicks again only on the first progress text. That click is refused with TurnedAway and
// no box, and the first click goes on to finish with a single Done.
TEST_F(JoinRunTest, SecondClickWhileARunYieldsIsTurnedAway)
{
    addInput(QStringLiteral("a.html"), "<p>a</p>");
    addInput(QStringLiteral("b.html"), "<p>b</p>");
    QList<join::JoinOutcome> secondClicks;
    whileRunning = [&](join::JoinRun &run) {
        if (secondClicks.isEmpty()) {
            secondClicks.append(run.PushButton2_Click());
        }
    };
    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(secondClicks, QList<join::JoinOutcome>({join::JoinOutcome::TurnedAway}));
    EXPECT_EQ(informations(), QStringList({QStringLiteral("Done.")}));
}

// A folder named as the result cannot be replaced by a file. The run ends with CannotJoin, and no
// regular file, hidden temporaries included, is left in the output folder.
TEST_F(JoinRunTest, ResultThatCannotBeWrittenSaysCanNotJoinAndLeavesNoFile)
{
    addInput(QStringLiteral("a.html"), "<p>a</p>");
    ASSERT_TRUE(QDir(output.path()).mkdir(QStringLiteral("joined.html"))); // a folder stands in the way
    EXPECT_EQ(startJoining(), join::JoinOutcome::CannotJoin);
    EXPECT_EQ(informations(), QStringList({QStringLiteral("Can not join.")}));
    EXPECT_FALSE(errorBoxes().isEmpty());
    EXPECT_EQ(QDir(output.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// On the word processor's path, the result gets a UTF-8 meta tag and keeps the first file's style.
// A page break follows the first file's body and no other, even when the first file is the only
// one.
TEST_F(JoinRunTest, WordProcessorPathJoinsEveryFileWithABreakAfterTheFirst)
{
    const QByteArray marked = "<html><head><META NAME=ProgId CONTENT=Word.Document><style>p.x{color:red}</style></head><body>";
    struct Case {
        const char *name;
        int files;
        const char *expectedBody;
    } const cases[] = {
        {"one file ends with a break", 1, "<p>A</p><br clear=\"all\" style=\"page-break-before:always\">"},
        {"two files", 2, "<p>A</p><br clear=\"all\" style=\"page-break-before:always\"><p>B</p>"},
        {"four files", 4, "<p>A</p><br clear=\"all\" style=\"page-break-before:always\"><p>B</p><p>C</p><p>D</p>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears both the list and the boxes, because the cases share one fixture.
        list.Clear();
        fakes.messages.shown.clear();
        for (int i = 0; i < c.files; ++i) {
            const char letter = char('A' + i);
            // Only the first file is the word processor's; the others are joined its way too.
            addInput(QStringLiteral("%1.htm").arg(QLatin1Char(letter)), (i == 0 ? marked : QByteArray()) + "<p>" + letter + "</p>");
        }
        EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
        EXPECT_TRUE(errorBoxes().isEmpty()) << errorBoxes().join(u'\n').toStdString();
        const QByteArray page = result();
        EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
        EXPECT_TRUE(page.contains("<style>p.x{color:red}</style>"));
        EXPECT_TRUE(page.contains(QByteArray("<body>") + c.expectedBody + "</body>")) << page.toStdString() << errorBoxes().join(u'\n').toStdString();
    }
}

// The marker written in lower case still sends the run down the word processor's path, where
// create throws. The old result must keep its bytes.
TEST_F(JoinRunTest, FailedRunLeavesThePreviousResultAsItWas)
{
    NoWordProcessor none;
    useWordProcessor(none);
    addInput(QStringLiteral("a.htm"), "<meta name=progid content=word.document><p>a");
    fixtures::writeTestFile(resultPath(), "old");

    EXPECT_EQ(startJoining(), join::JoinOutcome::CannotJoin);
    EXPECT_EQ(bytesOf(resultPath()), QByteArray("old"));
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString(); // nothing was copied, so nothing is pasted
    // The box text begins with the Failure's message and a CRLF, followed by where it was raised;
    // no second box appears for a paste.
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("No word processor is installed.\r\n")) && boxes[0].contains(QStringLiteral("at line 144")));
}

// Within the scope of the size limit, the result of over 20000 bytes cannot be written. The old
// result stays, and both boxes give the system's own reason and the result's path rather than an
// unknown error.
TEST_F(JoinRunTest, FailedWriteKeepsThePreviousResultAndNamesTheRealCause)
{
    fixtures::writeTestFile(resultPath(), "the previous result");
    addInput(QStringLiteral("a.html"), "<p>" + QByteArray(20000, 'x') + "</p>");
    join::JoinOutcome outcome;
    {
        fixtures::FileSizeLimit full(4096);
        outcome = startJoining();
    }
    EXPECT_EQ(outcome, join::JoinOutcome::CannotJoin);
    EXPECT_EQ(bytesOf(resultPath()), QByteArray("the previous result"));
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
    for (const QString &box : boxes) {
        EXPECT_TRUE(box.contains(resultPath()) && box.contains(QStringLiteral("File too large"))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("Unknown error"))) << box.toStdString();
    }
    // Only joined.html remains, so the temporary file made for the failed write has been removed.
    EXPECT_EQ(QDir(output.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("joined.html")}));
}

// Under the size limit, the large middle file's step cannot be saved. That step alone is reported,
// and the page saved by the step before it is kept whole: W, the break, then C3 from the later
// step.
TEST_F(JoinRunTest, WordProcessorStepThatCannotBeSavedLeavesThePreviousPageWhole)
{
    addInput(QStringLiteral("w.html"), s_wordMarker + "<p>W</p>");
    const QString big = addInput(QStringLiteral("b.html"), "<p>" + QByteArray(20000, 'x') + "</p>");
    addInput(QStringLiteral("c.html"), "<p>C3</p>");
    join::JoinOutcome outcome;
    {
        fixtures::FileSizeLimit full(4096);
        outcome = startJoining();
    }
    EXPECT_EQ(outcome, join::JoinOutcome::Done); // this run saved the pages of w.html and c.html
    EXPECT_TRUE(result().contains("<body><p>W</p>" + s_pageBreak + "<p>C3</p></body></html>")) << result().toStdString();
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(resultPath()) && boxes[0].contains(QStringLiteral("File too large")) && boxes[0].contains(QStringLiteral("at line 156")))
        << boxes[0].toStdString();
}

// If the folder were taken for a word processor's file, create would throw and the run would end
// with CannotJoin. Done with the engine's markup shows that it was not taken for one.
TEST_F(JoinRunTest, AFileWhoseWordCheckFailsIsNotTakenForTheWordProcessors)
{
    // A folder in the list cannot be read: the run must not go through the
    // word processor on its account, and the step that loads it names it once.
    NoWordProcessor none;
    useWordProcessor(none);
    const QString folder = input.path() + u'/';
    list.Add(folder);
    addInput(QStringLiteral("a.htm"), "<p>a");

    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(result(), s_blankPageStart.toLatin1() + "<p>a</p>" + s_blankPageEnd.toLatin1());
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(folder) && boxes[0].contains(QStringLiteral("at line 202"))) << boxes[0].toStdString();
}

// Four entries the engine refuses, on a run that takes the word processor's path because w.html is
// marked: a named pipe, a folder, a marked file over the maximum page size, and PNG bytes under an
// .html name. Each is refused with its own reason, in list order, and nothing is pasted for it.
TEST_F(JoinRunTest, WordProcessorRefusesWhatTheEngineRefusesAndPastesNothingForIt)
{
    addInput(QStringLiteral("w.html"), s_wordMarker + "<p>W</p>");
    addInput(QStringLiteral("a.html"), "<p>A1</p>");
    const QString fifo = input.filePath(QStringLiteral("f.html"));
    // A named pipe would block a plain read; the expected box shows it is refused as not a regular
    // file instead of being opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    list.Add(fifo);
    const QString folder = input.filePath(QStringLiteral("d.html"));
    ASSERT_TRUE(QDir().mkpath(folder));
    list.Add(folder);
    const QString huge = addInput(QStringLiteral("huge.html"), s_wordMarker + "<p>H</p>");
    ASSERT_TRUE(QFile::resize(huge, join::s_maximumPageSize + 1)); // a hole: large without filling the disk
    const QString png = addInput(QStringLiteral("png.html"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    addInput(QStringLiteral("c.html"), "<p>C3</p>");

    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_TRUE(result().contains("<body><p>W</p>" + s_pageBreak + "<p>A1</p><p>C3</p></body>")) << result().toStdString();
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 4) << boxes.join(u'\n').toStdString();
    const struct {
        QString path;
        const char *reason;
    } refused[] = {{fifo, "not a regular file"}, {folder, "folder"}, {huge, "larger than 32 MB"}, {png, "binary data (a PNG image)"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(
            boxes[i].contains(refused[i].path) && boxes[i].contains(QLatin1String(refused[i].reason)) && boxes[i].contains(QStringLiteral("at line 144")))
            << boxes[i].toStdString();
    }
}

// JoinCommand builds the run with its own collaborators rather than the fixture's, so this checks
// the word processor path as the program wires it. The folder listed first yields nothing in the
// result.
TEST_F(JoinRunTest, WordProcessorCopiesThroughAClipboardOfItsOwn)
{
    const QString folder = input.filePath(QStringLiteral("d.html"));
    ASSERT_TRUE(QDir().mkpath(folder));
    list.Add(folder); // cannot be copied, so nothing is pasted for it
    addInput(QStringLiteral("w.html"), s_wordMarker + "<p>W</p>");

    join::JoinCommand command(context, list, [this] { return outputFolder; });
    EXPECT_EQ(command.run().PushButton2_Click(), join::JoinOutcome::Done);
    EXPECT_TRUE(result().contains("<body><p>W</p>" + s_pageBreak + "</body>")) << result().toStdString();
}

// The result is listed twice over, through a path with a dot segment and through a symbolic link
// to it. Either way the run stops before any progress, with one information box naming the
// result's real path, and the file keeps its bytes.
TEST_F(JoinRunTest, ResultFileInTheListStopsTheRunAndIsLeftAsItIs)
{
    fixtures::writeTestFile(resultPath(), "<p>the user's file</p>");
    const QString link = input.filePath(QStringLiteral("link.html"));
    ASSERT_TRUE(QFile::link(resultPath(), link));
    for (const QString &entry : {output.path() + QStringLiteral("/./joined.html"), link}) {
        SCOPED_TRACE(entry.toStdString());
        list.Clear();
        fakes.messages.shown.clear();
        addInput(QStringLiteral("a.html"), "<p>A1</p>");
        list.Add(entry);

        EXPECT_EQ(startJoining(), join::JoinOutcome::ResultInList);
        EXPECT_EQ(bytesOf(resultPath()), QByteArray("<p>the user's file</p>"));
        ASSERT_EQ(informations().size(), 1);
        EXPECT_TRUE(informations()[0].contains(resultPath())) << informations()[0].toStdString();
        EXPECT_TRUE(errorBoxes().isEmpty());
        EXPECT_TRUE(progressValues.isEmpty());
        EXPECT_EQ(pointer.value(), 0);
    }
}

// A link to an unrelated file is planted at the result's name, either during the run or in the
// instant before the rename. The linked file must never change, and a finished result must be a
// regular file rather than a link.
TEST_F(JoinRunTest, ResultReplacesALinkAtItsNameAndNeverWritesThroughIt)
{
    const QString victim = writeInput(QStringLiteral("victim.conf"), "PRECIOUS\n");
    const auto plantLink = [&] {
        QFile::remove(resultPath());
        QFile::link(victim, resultPath());
    };
    struct Case {
        const char *name;
        bool word;
        // Chooses when the link is planted: during the run, through whileRunning, or else through
        // the beforeRename hooks.
        bool whileRunning; // else between the temporary file's creation and its rename
        join::JoinOutcome outcome;
    } const cases[] = {
        {"engine, link planted during the run", false, true, join::JoinOutcome::Done},
        {"engine, link planted just before the rename", false, false, join::JoinOutcome::Done},
        // The result is not read through the link to add the second page.
        {"word processor, link planted during the run", true, true, join::JoinOutcome::CannotJoin},
        {"word processor, link planted just before the rename", true, false, join::JoinOutcome::Done},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        progressTexts.clear();
        QFile::remove(resultPath());
        addInput(QStringLiteral("a.html"), (c.word ? s_wordMarker : QByteArray()) + "<p>A1</p>");
        addInput(QStringLiteral("b.html"), "<p>B2</p>");
        whileRunning = [&](join::JoinRun &) {
            // The recorder has already appended the current text, so a count of two means the
            // second file's turn has just begun and the first is done.
            if (c.whileRunning && progressTexts.size() == 2) { // once the first file is done
                plantLink();
            }
        };
        const auto beforeRename = [&](const QString &) {
            if (!c.whileRunning) {
                plantLink();
            }
        };
        // Both writers get the hook: the storage on the engine's path and the HTML word processor
        // on its own.
        storage.setBeforeRename(beforeRename);
        htmlWordProcessor.setBeforeRename(beforeRename);

        EXPECT_EQ(startJoining(), c.outcome);
        EXPECT_EQ(bytesOf(victim), QByteArray("PRECIOUS\n"));
        if (c.outcome == join::JoinOutcome::Done) {
            EXPECT_FALSE(QFileInfo(resultPath()).isSymLink());
            EXPECT_TRUE(result().contains("<p>B2</p>")) << result().toStdString();
        }
    }
}

// The stuck loader returns only when it sees its cancel flag. The run must stop it once its own
// wait runs out, report it, and still join the pages on either side.
TEST_F(JoinRunTest, EachLoadWaitsOnABudgetOfItsOwnAndIsStoppedWhenItIsSpent)
{
    // A page that loads until it is cancelled, as a pathological one would.
    std::atomic_bool stuckLoadEnded = false;
    pageLoader = [&](join::OpenedPage &page, const std::atomic_bool *cancelled) -> std::unique_ptr<join::HtmlDocument> {
        if (!page.path.endsWith(QLatin1String("stuck.html"))) {
            return join::loadPage(page, cancelled);
        }
        while (!cancelled->load()) {
            QThread::msleep(1);
        }
        stuckLoadEnded = true;
        return nullptr;
    };
    addInput(QStringLiteral("a.html"), "<p>A1</p>");
    const QString stuck = addInput(QStringLiteral("stuck.html"), "<p>never</p>");
    addInput(QStringLiteral("c.html"), "<p>C3</p>");
    bool endedWhenReported = false;
    // Checked at the moment each box is shown: the box for stuck.html must appear only after the
    // stuck load has really ended, not while it still runs.
    fakes.messages.whileShown = [&] { endedWhenReported = endedWhenReported || (fakes.messages.shown.last().text.contains(stuck) && stuckLoadEnded); };
    QTimer busy; // pending events all the time, so that the waits' passes go quickly
    busy.start(0);

    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(result(), s_blankPageStart.toLatin1() + "<p>A1</p><p>C3</p>" + s_blankPageEnd.toLatin1());
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(stuck) && boxes[0].contains(QStringLiteral("did not finish loading in time"))) << boxes[0].toStdString();
    EXPECT_TRUE(endedWhenReported);
}

// A bad_alloc thrown by the loader is caught for that page alone: it becomes a box saying not
// enough memory, and the following page is still joined.
TEST_F(JoinRunTest, PageThatRunsOutOfMemoryIsNamedAndTheRunGoesOn)
{
    pageLoader = [](join::OpenedPage &page, const std::atomic_bool *cancelled) -> std::unique_ptr<join::HtmlDocument> {
        if (page.path.endsWith(QLatin1String("huge.html"))) {
            throw std::bad_alloc();
        }
        return join::loadPage(page, cancelled);
    };
    addInput(QStringLiteral("a.html"), "<p>A1</p>");
    const QString huge = addInput(QStringLiteral("huge.html"), "<b></b>");
    addInput(QStringLiteral("c.html"), "<p>C3</p>");

    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(result(), s_blankPageStart.toLatin1() + "<p>A1</p><p>C3</p>" + s_blankPageEnd.toLatin1());
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(huge) && boxes[0].contains(QStringLiteral("not enough memory"))) << boxes[0].toStdString();
}

// The marked file is larger than a page may be, so it is refused before the word processor's path
// is chosen. The result is the engine's, and the box comes from the same step as a file that
// cannot be opened.
TEST_F(JoinRunTest, MarkedFileLargerThanAPageIsRefusedBeforeItIsRead)
{
    const QString huge = addInput(QStringLiteral("huge.html"), s_wordMarker + "<p>H</p>");
    ASSERT_TRUE(QFile::resize(huge, join::s_maximumPageSize + 1));
    addInput(QStringLiteral("a.html"), "<p>A1</p>");

    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(result(), s_blankPageStart.toLatin1() + "<p>A1</p>" + s_blankPageEnd.toLatin1());
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(huge) && boxes[0].contains(QStringLiteral("larger than 32 MB")) && boxes[0].contains(QStringLiteral("at line 202")))
        << boxes[0].toStdString();
}

// Each case puts the leading bytes of a known binary format under a text-like name. Each is
// refused, and its box names the path and the kind found, in list order after a.html.
TEST_F(JoinRunTest, BinaryFileUnderATextNameIsRefusedAsBinary)
{
    const struct {
        const char *name;
        QByteArray bytes;
        const char *kind;
    } cases[] = {
        {"png.html", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "a PNG image"},
        {"jpeg.txt", QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), "a JPEG image"},
        {"gif.htm", "GIF89a\x01\0\x01\0", "a GIF image"},
        {"pdf.html", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj", "a PDF document"},
        {"elf.txt",
            QByteArray("\x7F"
                       "ELF\x02\x01\x01\0",
                8),
            "an ELF program"},
        {"zip.html", QByteArray("PK\x03\x04\x14\0\0\0", 8), "a ZIP archive"},
        {"gzip.txt", QByteArray("\x1F\x8B\x08\0\0\0\0\0", 8), "gzip data"},
    };
    addInput(QStringLiteral("a.html"), "<p>A1</p>");
    for (const auto &c : cases) {
        addInput(QLatin1String(c.name), c.bytes);
    }

    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(result(), s_blankPageStart.toLatin1() + "<p>A1</p>" + s_blankPageEnd.toLatin1()); // ANSI: nothing of the binaries
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), int(std::size(cases))) << boxes.join(u'\n').toStdString();
    for (int i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(boxes[i].contains(input.filePath(QLatin1String(cases[i].name))) && boxes[i].contains(QLatin1String(cases[i].kind)))
            << boxes[i].toStdString();
    }
}

// Only src attributes with double quotes lose the prefix, matched in any letter case, and the
// attribute name is written back as src. An href, single quotes or a value without quotes are left
// as they are. In the last case the text is outside any tag, yet both occurrences lose the prefix.
TEST(RepairAboutSources, RemovesTheEnginesPrefixFromDoubleQuotedSourcesOnly)
{
    struct Case {
        const char *html;
        const char *expected;
    } const cases[] = {
        {R"(<img src="about:pics/x.png">)", R"(<img src="pics/x.png">)"},
        {R"(<IMG SRC="ABOUT:a.png"><img Src="About:b.png">)", R"(<IMG src="a.png"><img src="b.png">)"},
        {R"(<a href="about:x">)", R"(<a href="about:x">)"},
        {R"(<img src='about:x'><img src=about:y>)", R"(<img src='about:x'><img src=about:y>)"},
        {R"(src="about:src="about:x)", R"(src="src="x)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(join::repairAboutSources(QString::fromUtf8(c.html)), QString::fromUtf8(c.expected)) << c.html;
    }
}

// Only the exact unquoted marker text counts, in any letter case; the quoted form and UTF-16 text
// do not. The 40-character marker starts 20 bytes before the 64 KiB mark, so it straddles 65536
// and must still be found. An empty file, and a missing one, are not marked.
TEST(IsWordDocument, FindsTheMarkerInAnyLetterCaseButNotInUtf16)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray content;
        bool marked;
    } const cases[] = {
        {"as written", "<meta name=ProgId content=Word.Document>", true},
        {"capitals", "<HTML><META NAME=PROGID CONTENT=WORD.DOCUMENT>", true},
        {"lower case", "x<meta name=progid content=word.document>", true},
        {"quoted attributes are another text", "<meta name=\"ProgId\" content=\"Word.Document\">", false},
        {"utf-16", QByteArray("\xff\xfe<\0m\0e\0t\0a\0", 12), false},
        {"across the pieces it is read in", QByteArray(64 * 1024 - 20, 'x') + "<meta name=ProgId content=Word.Document>", true},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath(QStringLiteral("page.htm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        EXPECT_EQ(join::IsWordDocument(file.fileName()), c.marked);
    }
    EXPECT_FALSE(join::IsWordDocument(dir.filePath(QStringLiteral("missing.htm"))));
}

// Within the allocation limit of 4 MiB, parsing an 8 MiB page fails for lack of memory. It is
// reported from the same step as the binary file earlier, and the pages on either side are joined.
TEST_F(JoinRunTest, PageWhoseParseRunsOutOfMemoryIsNamedAtItsLoadingStepAndTheRunGoesOn)
{
    addInput(QStringLiteral("a.html"), "<p>a</p>");
    const QString large = addInput(QStringLiteral("large.html"), "<p>" + QByteArray(8 * 1024 * 1024, 'x'));
    addInput(QStringLiteral("c.html"), "<p>c</p>");

    fixtures::FailingAllocations failing(4 * 1024 * 1024);
    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(result(), s_blankPageStart.toLatin1() + "<p>a</p><p>c</p>" + s_blankPageEnd.toLatin1());
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(large) && boxes[0].contains(QStringLiteral("not enough memory"))
        && boxes[0].contains(QStringLiteral("PushButton2_Click at line 214")))
        << boxes[0].toStdString();
}

// Joins a hard mix in one list: several encodings, plain text, a missing file, a binary file, an
// about: source split across two files, a page of about 1.5 MB and a late character that makes the
// result Unicode. It does so once with WholePageJoin and one worker as the reference, and then
// with 1, 2 and 4 workers writing as they go. Every run must give the same bytes, boxes and
// progress.
TEST_F(JoinRunTest, PagesLoadedAheadAndWrittenAsTheyComeGiveTheWholePagesResultByteForByte)
{
    addInput(QStringLiteral("ascii.html"), "<p>plain <img src=\"pics/a.png\"></p>");
    addInput(QStringLiteral("latin.html"), "<meta charset=windows-1252><p>caf\xe9 &amp; cr\xe8me</p>");
    addInput(QStringLiteral("utf16.html"), QByteArray("\xff\xfe<\0p\0>\0\xe9\0<\0/\0p\0>\0", 18));
    addInput(QStringLiteral("notes.txt"), "a < b & c\n");
    list.Add(input.filePath(QStringLiteral("gone.html")));
    addInput(QStringLiteral("blob.dat"), QByteArray("\x00\x01\x02PK", 5));
    // A spoiled source of the engine's kind, and one made of two pages' text.
    addInput(QStringLiteral("spoiled.html"), "<img src=\"about:pics/b.png\"><p>x</p>src=\"ab");
    addInput(QStringLiteral("rest.html"), "out:c.png\" <p>y</p>");
    QByteArray lines;
    for (int line = 0; line < 300000; ++line) {
        lines += "line\n";
    }
    addInput(QStringLiteral("big.html"), "<pre>" + lines + "</pre>");
    // Everything written before this page was single-byte and must be rewritten as UTF-16 once
    // this character arrives.
    addInput(QStringLiteral("dash.html"), "<p>\xe2\x80\x93</p>"); // Unicode from here on: what was written is widened
    addInput(QStringLiteral("last.html"), "<table><tr><td>end</table>");

    struct Run {
        QByteArray result;
        QStringList boxes;
        QStringList progress;
    };
    // The JoinWorkers object lives for the whole run; a nullptr shaping lets the run use its own
    // way.
    const auto join = [&](const char *workers, join::JoinShaping *reference) {
        const JoinWorkers threads(workers);
        shaping = [reference] { return reference; };
        fakes.messages.shown.clear();
        progressTexts.clear();
        EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
        return Run{result(), errorBoxes(), progressTexts};
    };
    WholePageJoin wholePage;
    const Run reference = join("1", &wholePage);
    ASSERT_TRUE(reference.result.startsWith("\xff\xfe"));
    // The reference must itself show the Unicode result and exactly the two boxes for the missing
    // and binary files, or the comparisons below would prove little.
    ASSERT_EQ(reference.boxes.size(), 2) << reference.boxes.join(u'\n').toStdString();
    for (const char *workers : {"1", "2", "4"}) {
        SCOPED_TRACE(workers);
        const Run run = join(workers, nullptr);
        EXPECT_TRUE(run.result == reference.result) << run.result.size() << " bytes against " << reference.result.size();
        EXPECT_EQ(run.boxes, reference.boxes);
        EXPECT_EQ(run.progress, reference.progress);
        // At least one page was loaded ahead, and never more than the lookahead's page limit.
        EXPECT_GE(browser2.mostPagesAhead(), 1);
        EXPECT_LE(browser2.mostPagesAhead(), join::PageLookahead::Limits().pages);
    }
}

TEST_F(JoinRunTest, FileChangedAfterItWasLoadedAheadIsReadAgainAtItsTurn)
{
    std::mutex mutex;
    QStringList loads;
    // Loads happen on worker threads, so the record of names is guarded by a mutex.
    pageLoader = [&](join::OpenedPage &page, const std::atomic_bool *cancelled) {
        {
            const std::lock_guard lock(mutex);
            loads.append(QFileInfo(page.path).fileName());
        }
        return join::loadPage(page, cancelled);
    };
    const auto loadsOf = [&](const char *name) {
        const std::lock_guard lock(mutex);
        return loads.count(QLatin1String(name));
    };
    addInput(QStringLiteral("a.html"), "<p>A</p>");
    const QString b = addInput(QStringLiteral("b.html"), "<p>B as it was</p>");
    addInput(QStringLiteral("c.html"), "<p>C</p>");
    whileRunning = [&](join::JoinRun &) {
        // During a's turn, the hook waits until b has been loaded ahead once and then rewrites it.
        // At b's turn the run must notice the change and load b again (two loads), while c,
        // unchanged, is loaded once.
        if (progressTexts.size() == 1) { // a's turn: b is loaded ahead meanwhile, then changed
            ASSERT_TRUE(QTest::qWaitFor([&] { return loadsOf("b.html") == 1; }));
            fixtures::writeTestFile(b, "<p>B as it is now</p>");
        }
    };

    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(result(), s_blankPageStart.toLatin1() + "<p>A</p><p>B as it is now</p><p>C</p>" + s_blankPageEnd.toLatin1());
    EXPECT_EQ(loadsOf("b.html"), 2);
    EXPECT_EQ(loadsOf("c.html"), 1);
}

// At each file's turn the output folder is listed, hidden entries included. It must stay empty
// until the end, when only joined.html appears.
TEST_F(JoinRunTest, NothingOfTheResultStandsInTheOutputFolderBeforeItIsComplete)
{
    // A program that ends during the join (the window closed) leaves no part of the result behind.
    addInput(QStringLiteral("a.html"), "<p>A</p>");
    addInput(QStringLiteral("b.html"), "<p>B</p>");
    QStringList entriesWhileJoining;
    whileRunning = [&](join::JoinRun &) {
        // The reset's Progress Bar text comes after the result is in place, so only the Processing
        // texts are checked.
        if (progressTexts.last().startsWith(QLatin1String("Processing: "))) {
            entriesWhileJoining += QDir(output.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        }
    };
    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(entriesWhileJoining, QStringList());
    EXPECT_EQ(QDir(output.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({QStringLiteral("joined.html")}));
}
