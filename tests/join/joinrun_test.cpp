#include "../app/shell/fakecontext.h"
#include "../testfiles.h"
#include "filelist/filelist.h"
#include "join/engine/webbrowser.h"
#include "join/htmlwordprocessor.h"
#include "join/joinrun.h"
#include "join/textstorage.h"
#include "join/wordsteps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

const QString s_blankPageStart = QStringLiteral("<html><head></head><body>");
const QString s_blankPageEnd = QStringLiteral("</body></html>");

class NoWordProcessor final : public platform::WordProcessor
{
public:
    std::unique_ptr<platform::WordApplication> create() override { throw app::Failure(QStringLiteral("No word processor is installed.")); }
};

class JoinRunTest : public ::testing::Test, public fixtures::FakeContext
{
protected:
    JoinRunTest() { outputFolder = output.path() + u'/'; }

    QString writeInput(const QString &name, const QByteArray &content) { return fixtures::writeTestFile(input.filePath(name), content); }
    QString addInput(const QString &name, const QByteArray &content)
    {
        const QString path = writeInput(name, content);
        list.Add(path);
        return path;
    }
    QByteArray result() const
    {
        QFile file(resultPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString resultPath() const { return output.filePath(QStringLiteral("joined.html")); }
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
    void useWordProcessor(platform::WordProcessor &processor) { wordProcessor = &processor; }
    join::JoinOutcome startJoining()
    {
        join::WordSteps steps(*wordProcessor, pointer);
        join::JoinRun run(context, {list, [this] { return outputFolder; }, browser1, browser2, storage, steps});
        QObject::connect(&run, &join::JoinRun::progressValueChanged, [this](double value) { progressValues.append(value); });
        QObject::connect(&run, &join::JoinRun::progressTextChanged, [this](const QString &text) { progressTexts.append(text); });
        if (whileRunning) {
            QObject::connect(&run, &join::JoinRun::progressTextChanged, [this, &run] { whileRunning(run); });
        }
        return run.PushButton2_Click();
    }

    filelist::FileList list;
    join::WebBrowser browser1;
    join::WebBrowser browser2;
    join::TextStorage storage{errorBox};
    join::HtmlWordProcessor htmlWordProcessor{fakes.clipboard};
    platform::WordProcessor *wordProcessor = &htmlWordProcessor;
    QTemporaryDir input;
    QTemporaryDir output;
    QString outputFolder;
    QList<double> progressValues;
    QStringList progressTexts;
    std::function<void(join::JoinRun &)> whileRunning;
};

} // namespace

TEST_F(JoinRunTest, EmptyListSaysNoFilesAddedAndChangesNothingElse)
{
    EXPECT_EQ(startJoining(), join::JoinOutcome::NoFilesAdded);
    EXPECT_EQ(informations(), QStringList({QStringLiteral("No files added.")}));
    EXPECT_TRUE(errorBoxes().isEmpty());
    EXPECT_TRUE(progressValues.isEmpty());
    EXPECT_EQ(pointer.value(), 0);
}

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

TEST_F(JoinRunTest, FilesAreJoinedInListOrderWithNothingBetweenUnderTheBlankPagesHead)
{
    addInput(QStringLiteral("a.html"), "<html><head><title>A</title><style>p{}</style></head><body><p>first</p>\n</body></html>");
    addInput(QStringLiteral("b b.htm"), "<p>second<img src=\"pics/x.png\">");
    addInput(QStringLiteral("c.html"), "<table><tr><td>third</table>");
    writeInput(QStringLiteral("../") + QFileInfo(resultPath()).fileName(), "stale");
    QFile stale(resultPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("an old result that is much longer than the new one will be ........................................");
    stale.close();

    outputFolder = output.path() + QStringLiteral("//"); // a doubled separator is collapsed
    EXPECT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(QString::fromLatin1(result()),
        s_blankPageStart
            + QStringLiteral("<p>first</p>\n<p>second<img src=\"pics/x.png\"></p>"
                             "<table><tbody><tr><td>third</td></tr></tbody></table>")
            + s_blankPageEnd);
    EXPECT_EQ(informations(), QStringList({QStringLiteral("Done.")}));
    EXPECT_TRUE(errorBoxes().isEmpty()) << errorBoxes().join(u'\n').toStdString();
    ASSERT_EQ(progressValues.size(), 4);
    EXPECT_DOUBLE_EQ(progressValues[0], 100.0 / 3);
    EXPECT_DOUBLE_EQ(progressValues[2], 100.0);
    EXPECT_EQ(progressValues[3], 0.0);
    EXPECT_EQ(progressTexts,
        QStringList({QStringLiteral("Processing: a.html"), QStringLiteral("Processing: b b.htm"), QStringLiteral("Processing: c.html"),
            QStringLiteral("Progress Bar")}));
    EXPECT_EQ(pointer.value(), 0);
}

TEST_F(JoinRunTest, ResultIsAnsiUnlessACharacterNeedsUnicode)
{
    addInput(QStringLiteral("a.html"), "<p>caf\xc3\xa9</p>");
    ASSERT_EQ(startJoining(), join::JoinOutcome::Done);
    EXPECT_EQ(result(), QByteArray("<html><head></head><body><p>caf\xe9</p></body></html>"));

    addInput(QStringLiteral("b.html"), "<p>\xe2\x80\x93 \xe4\xb8\xad</p>"); // an en dash and a Chinese letter
    ASSERT_EQ(startJoining(), join::JoinOutcome::Done);
    const QByteArray unicode = result();
    ASSERT_TRUE(unicode.startsWith("\xff\xfe"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(unicode.constData() + 2), (unicode.size() - 2) / 2),
        s_blankPageStart + QStringLiteral("<p>café</p><p>\u2013 \u4e2d</p>") + s_blankPageEnd);
}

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
    EXPECT_TRUE(boxes[0].contains(missing) && boxes[0].contains(QStringLiteral("PushButton2_Click at line 202"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(binary) && boxes[1].contains(QStringLiteral("PushButton2_Click at line 214"))) << boxes[1].toStdString();
}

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

TEST_F(JoinRunTest, ResultThatCannotBeWrittenSaysCanNotJoinAndLeavesNoFile)
{
    addInput(QStringLiteral("a.html"), "<p>a</p>");
    ASSERT_TRUE(QDir(output.path()).mkdir(QStringLiteral("joined.html"))); // a folder stands in the way
    EXPECT_EQ(startJoining(), join::JoinOutcome::CannotJoin);
    EXPECT_EQ(informations(), QStringList({QStringLiteral("Can not join.")}));
    EXPECT_FALSE(errorBoxes().isEmpty());
    EXPECT_EQ(QDir(output.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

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

TEST_F(JoinRunTest, FailedRunStillRemovesTheOldResult)
{
    NoWordProcessor none;
    useWordProcessor(none);
    addInput(QStringLiteral("a.htm"), "<meta name=progid content=word.document><p>a");
    QFile old(resultPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    EXPECT_EQ(startJoining(), join::JoinOutcome::CannotJoin);
    EXPECT_FALSE(QFileInfo::exists(resultPath()));
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("No word processor is installed.\r\n")) && boxes[0].contains(QStringLiteral("at line 144")));
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("at line 150")));
}

TEST_F(JoinRunTest, AFileWhoseWordCheckFailsIsNotTakenForTheWordProcessors)
{
    // A folder in the list cannot be read, so its check fails at line 124;
    // the run must not go through the word processor on its account.
    NoWordProcessor none;
    useWordProcessor(none);
    list.Add(input.path() + u'/');
    addInput(QStringLiteral("a.htm"), "<p>a");

    startJoining();
    const QStringList boxes = errorBoxes();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("at line 124"))) << boxes[0].toStdString();
    for (const QString &box : boxes) {
        EXPECT_FALSE(box.contains(QStringLiteral("at line 144"))) << box.toStdString();
    }
    EXPECT_TRUE(result().contains("<p>a</p>"));
}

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
