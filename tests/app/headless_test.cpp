// The headless command, run as users run it: the real executable in a process.
#include "headlessfixture.h"

namespace {

class HeadlessTest : public folioweld::fixtures::HeadlessFixture
{
protected:
    HeadlessTest()
    {
        write(QStringLiteral("in/a.html"), "<html><head><title>A</title></head><body><p>a</p></body></html>");
        write(QStringLiteral("in/sub/c.htm"), "<p>c</p>");
        write(QStringLiteral("in/b.html"), "<p>b</p>");
    }
};

} // namespace

TEST_F(HeadlessTest, JoinsFilesAndWalksFoldersLikeADrop)
{
    const Run run = folioweld({QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out/"), QStringLiteral("in/b.html"), QStringLiteral("in")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Done.\n"));
    EXPECT_EQ(joined(), QByteArray("<html><head></head><body><p>b</p><p>a</p><p>b</p><p>c</p></body></html>"));
}

TEST_F(HeadlessTest, PrintListShowsTheOrderAndJoinsNothing)
{
    write(QStringLiteral("list.txt"), "in/sub/c.htm\r\n\nin/a.html\n");
    const Run run =
        folioweld({QStringLiteral("--join"), QStringLiteral("--print-list"), QStringLiteral("--list"), QStringLiteral("list.txt"), QStringLiteral("in")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.split(u'\n', Qt::SkipEmptyParts),
        QStringList({QStringLiteral("in/a.html"), QStringLiteral("in/b.html"), QStringLiteral("in/sub/c.htm"), QStringLiteral("in/sub/c.htm"),
            QStringLiteral("in/a.html")}));
    EXPECT_TRUE(joined().isEmpty());
}

TEST_F(HeadlessTest, ExitStatusTellsWhatHappened)
{
    struct Case {
        const char *name;
        QStringList arguments;
        int status;
        const char *message;
    } const cases[] = {
        {"no files", {QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out")}, 2, "No files added."},
        {"missing folder", {QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("nowhere"), QStringLiteral("in/a.html")}, 2,
            "Folder does not exist. Please select another folder."},
        {"no output folder", {QStringLiteral("--join"), QStringLiteral("in/a.html")}, 2, "-o FOLDER"},
        {"unknown option", {QStringLiteral("--join"), QStringLiteral("--frobnicate")}, 2, "frobnicate"},
        {"unreadable list", {QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("--list"), QStringLiteral("nolist")}, 2,
            "nolist"},
        {"result cannot be written", {QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("blocked"), QStringLiteral("in/a.html")}, 1,
            "Can not join."},
        {"the result among the items",
            {QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("in/a.html"), QStringLiteral("out")}, 2,
            "out/joined.html, the file that the join writes its result to"},
    };
    QDir(dir.path()).mkpath(QStringLiteral("blocked/joined.html")); // a folder where the result should go
    write(QStringLiteral("out/joined.html"), "the user's file");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = folioweld(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_EQ(joined(), QByteArray("the user's file"));
}

TEST_F(HeadlessTest, MissingFileIsNamedOnStandardErrorAndTheRestIsJoined)
{
    const Run run =
        folioweld({QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("in/gone.html"), QStringLiteral("in/b.html")});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("in/gone.html"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("at line 202")));
    EXPECT_EQ(joined(), QByteArray("<html><head></head><body><p>b</p></body></html>"));
}

TEST_F(HeadlessTest, WordProcessorPagesAreJoinedThroughTheWordProcessor)
{
    write(QStringLiteral("word/a.htm"), "<html><head><meta name=ProgId content=Word.Document></head><body><p>A</p></body></html>");
    write(QStringLiteral("word/b.htm"), "<p>B</p>");
    const Run run = folioweld({QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("word")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(joined().contains("<body><p>A</p><br clear=\"all\" style=\"page-break-before:always\"><p>B</p></body>")) << joined().toStdString();
}
