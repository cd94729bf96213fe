// The headless command, run as users run it: the real executable in a process.
#include "headlessfixture.h"

namespace {

// Each test starts in the fixture's own temporary folder, with an empty out/ and these three
// pages: two at the top of in/ and one in its subfolder.
class HeadlessTest : public folioweld::fixtures::HeadlessFixture
{
protected:
    HeadlessTest()
    {
        // a.html is a whole document with a head and a title, while b and c are bare fragments, so
        // the tests join both kinds into one body.
        write(QStringLiteral("in/a.html"), "<html><head><title>A</title></head><body><p>a</p></body></html>");
        write(QStringLiteral("in/sub/c.htm"), "<p>c</p>");
        write(QStringLiteral("in/b.html"), "<p>b</p>");
    }
};

} // namespace

TEST_F(HeadlessTest, JoinsFilesAndWalksFoldersLikeADrop)
{
    // b.html is named on its own and is also reached again through the folder in, so it appears
    // twice in the result. The out/ with a trailing slash names the same folder as out does in the
    // other tests.
    const Run run = folioweld({QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out/"), QStringLiteral("in/b.html"), QStringLiteral("in")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Done.\n"));
    // The explicit b comes first, then the walked folder gives a and b, then sub/c; the title of a
    // is not carried into the head.
    EXPECT_EQ(joined(), QByteArray("<html><head></head><body><p>b</p><p>a</p><p>b</p><p>c</p></body></html>"));
}

TEST_F(HeadlessTest, PrintListShowsTheOrderAndJoinsNothing)
{
    // The list mixes a CRLF line ending with a blank line; the expected output shows neither adds
    // a stray entry.
    write(QStringLiteral("list.txt"), "in/sub/c.htm\r\n\nin/a.html\n");
    const Run run =
        folioweld({QStringLiteral("--join"), QStringLiteral("--print-list"), QStringLiteral("--list"), QStringLiteral("list.txt"), QStringLiteral("in")});
    EXPECT_EQ(run.status, 0);
    // The folder's three files come first and the listed ones after them, even though --list
    // stands before in on the command line.
    EXPECT_EQ(run.out.split(u'\n', Qt::SkipEmptyParts),
        QStringList({QStringLiteral("in/a.html"), QStringLiteral("in/b.html"), QStringLiteral("in/sub/c.htm"), QStringLiteral("in/sub/c.htm"),
            QStringLiteral("in/a.html")}));
    // With --print-list no result is written, so out/joined.html is absent and joined() returns
    // nothing.
    EXPECT_TRUE(joined().isEmpty());
}

TEST_F(HeadlessTest, ExitStatusTellsWhatHappened)
{
    // Status 2 marks a command that never starts a join: no items, a missing or unnamed output
    // folder, an unknown option, an unreadable list, or the result file among the inputs. Status 1
    // marks a join whose result cannot be written. Each message goes to standard error.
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
    // A user's file sits at the result path; the final check shows that no failing case overwrote
    // it.
    write(QStringLiteral("out/joined.html"), "the user's file");
    // All cases run in the same folder, and none may print anything on standard output, not even
    // Done.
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
    // Status 3 means some items were left out while the others still formed a result.
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("folioweld: 1 item was not joined; the result holds the others.\n"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("in/gone.html"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("at line 202")));
    // Only b.html's fragment remains, and the run reports the missing file without stopping.
    EXPECT_EQ(joined(), QByteArray("<html><head></head><body><p>b</p></body></html>"));
}

TEST_F(HeadlessTest, WordProcessorPagesAreJoinedThroughTheWordProcessor)
{
    // Only a.htm carries the ProgId meta, yet the whole folder is joined the same way, with a
    // page-break br between the pages.
    write(QStringLiteral("word/a.htm"), "<html><head><meta name=ProgId content=Word.Document></head><body><p>A</p></body></html>");
    write(QStringLiteral("word/b.htm"), "<p>B</p>");
    const Run run = folioweld({QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("word")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(joined().contains("<body><p>A</p><br clear=\"all\" style=\"page-break-before:always\"><p>B</p></body>")) << joined().toStdString();
}

TEST_F(HeadlessTest, BadItemsAreNamedWithTheirRealCauseAndTheExitStatusCountsThem)
{
    // Each script makes its own items, with bytes that only a shell can name, and
    // runs folioweld as "$F"; permission bits deny root nothing, so it runs without that power.
    struct Case {
        const char *name;
        const char *script;
        int status;
        QStringList messages; // each on standard error
    } const cases[] = {
        {"names with ? * < > | and quotes are ordinary", "mkdir -p 'q/what?*<>|\"' && printf '<p>q</p>' > 'q/what?*<>|\"/q.html' && \"$F\" --join -o out q", 0,
            {}},
        {"a walked file whose name is not UTF-8", "mkdir w && printf '<p>w</p>' > \"w/caf$(printf '\\351').html\" && \"$F\" --join -o out in/b.html w", 3,
            {QStringLiteral("These were left out, because Folioweld cannot name or read them:"),
                QStringLiteral("The name w/caf\\xE9.html is not valid UTF-8, so it cannot be opened by its name."),
                QStringLiteral("folioweld: 1 item was not joined; the result holds the others.")}},
        {"an argument that is not UTF-8", "printf '<p>n</p>' > \"caf$(printf '\\351').html\" && \"$F\" --join -o out \"caf$(printf '\\351').html\" in/b.html",
            3, {QStringLiteral("The name caf\\xE9.html is not valid UTF-8, so it cannot be opened by its name.")}},
        {"a listed name with a NUL", "printf 'in/b.html\\na\\000b.html\\n' > list && \"$F\" --join -o out --list list", 3,
            {QStringLiteral("The name a\\x00b.html holds a NUL character, which no file name can hold.")}},
        {"a subfolder that cannot be read",
            "mkdir -p locked/in && printf '<p>l</p>' > locked/in/l.html && chmod 0 locked/in && \"$F\" --join -o out in/b.html locked", 3,
            {QStringLiteral("The folder locked/in/ cannot be read: Permission denied."),
                QStringLiteral("folioweld: 1 item was not joined; the result holds the others.")}},
        {"a file in a folder that cannot be searched",
            "mkdir shut && printf '<p>s</p>' > shut/s.html && chmod 0666 shut && \"$F\" --join -o out in/b.html shut/s.html", 3,
            {QStringLiteral("The file shut/s.html cannot be loaded: a folder on its path cannot be searched (Permission denied).")}},
        {"two missing files", "\"$F\" --join -o out gone.html in/b.html also-gone.html", 3,
            {QStringLiteral("The file gone.html cannot be loaded: it does not exist."),
                QStringLiteral("folioweld: 2 items were not joined; the result holds the others.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary folder with out/, in/ and a copy of b.html, so files
        // one script makes cannot affect another case.
        const QTemporaryDir caseDir;
        QDir(caseDir.path()).mkpath(QStringLiteral("out"));
        QDir(caseDir.path()).mkpath(QStringLiteral("in"));
        QFile::copy(dir.filePath(QStringLiteral("in/b.html")), caseDir.filePath(QStringLiteral("in/b.html")));
        // The script itself makes the names with printf, so bytes that are not valid UTF-8 reach
        // the file system unchanged.
        const Run run = inShell(caseDir.path(), QString::fromUtf8(c.script));
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        for (const QString &message : c.messages) {
            // Each expected message must end a line, so a match in the middle of a longer line
            // does not count.
            EXPECT_TRUE(run.err.contains(message + u'\n')) << message.toStdString() << "\nnot in:\n" << run.err.toStdString();
        }
        // A clean run must also leave standard error empty.
        if (c.status == 0) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
        // Done. is printed even when items were left out, because a result was still written.
        EXPECT_EQ(run.out, QStringLiteral("Done.\n"));
        // Gives the owner full rights on everything again, including folders a script locked with
        // chmod 0, so that the QTemporaryDir can remove the folder when caseDir goes out of scope.
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+rwx"), caseDir.path()});
    }
}
