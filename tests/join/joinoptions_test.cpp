/*
 * These tests run join::JoinCommand over small pages written into a temporary folder. Each
 * compares the joined.html written to out/ with the expected markup, for JoinOptions' choices:
 * rebased links, kept and scoped styles, unique ids, table of contents, page breaks and markers.
 * The fixture's join builds a FileList and constructs JoinOptions from the flags, the output
 * folder and that list, but only when a choice is given. It passes the command callbacks that
 * return the folder and the options, then reads the result back. Pages are numbered from 1 in list
 * order, which gives the folioweld-page-N wrappers and fwN- prefixes in the expectations.
 */
#include "../app/shell/fakecontext.h"
#include "filelist/filelist.h"
#include "join/engine/dom.h"
#include "join/engine/htmldocument.h"
#include "join/engine/linkedstylesheet.h"
#include "join/joincommand.h"
#include "join/joinoptions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "../testfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace folioweld;
using Chosen = join::JoinOptions::Chosen;

namespace {

// Small pages in several folders, joined into out/ beside them.
class JoinOptionsTest : public ::testing::Test, public fixtures::FakeContext
{
protected:
    // images/page.html holds URLs in many attributes and in CSS, plus URLs that must stay as they
    // are. styles/ holds head, body and linked sheets. ids/ holds pages sharing the ids "intro"
    // and "old". cross/ holds pages linking to each other.
    JoinOptionsTest()
    {
        write("images/page.html",
            "<html><head><title>Pictures</title></head><body style=\"background:url(bg.png)\">"
            "<img src=\"pics/a.png\" srcset=\"pics/a.png 1x, pics/a@2x.png 2x\">"
            "<picture><source srcset=\"pics/b.webp\"><img src=\"./pics/b.png\"></picture>"
            "<video poster=\"media/p.jpg\" src=\"media/v.webm\"></video><object data=\"media/o.svg\"></object>"
            "<form action=\"cgi/go\"><button formaction=\"cgi/other\">b</button></form>"
            "<table background=\"pics/t.png\"><tbody><tr><td>t</td></tr></tbody></table>"
            "<p style=\"background-image: url('pics/c.png')\">c</p>"
            "<a href=\"http://example.org/x.png\">w</a><a href=\"//cdn.example.org/x.png\">n</a><a href=\"/usr/share/x.png\">r</a>"
            "<img src=\"data:image/gif;base64,R0lGOD\"><a href=\"mailto:me@example.org\">m</a><a href=\"#top\">t</a>"
            "<a href=\"notes/my file.html?x=1#part\">f</a><img src=\"pics\\win.png\"><a href=\"\">e</a></body></html>");
        write("images/deep/inner.html", "<img src=\"../pics/a.png\"><a href=\"../page.html\">up</a>");
        write("styles/red.html",
            "<html><head><style>body { color: red } h1, .note > p { margin: 0 }\n"
            "@media print { html p { color: black } }\n"
            "@font-face { font-family: F; src: url(fonts/f.woff) }\n"
            "@keyframes spin { from { opacity: 0 } to { opacity: 1 } }</style>"
            "<link rel=\"stylesheet\" href=\"css/site.css\"><link rel=\"icon\" href=\"i.ico\"></head>"
            "<body class=\"red\" lang=\"en\"><h1>Red</h1><style>p { color: maroon }</style><p>r</p><img src=\"r.png\"></body></html>");
        write("styles/blue.html",
            "<html><head><style media=\"screen\">body{color:blue}</style><link rel=\"stylesheet\" href=\"css/site.css\"></head>"
            "<body><h1>Blue</h1></body></html>");
        write("ids/a.html",
            "<h2 id=\"intro\">A</h2><p id=\"only-a\">a</p><a href=\"#intro\">to intro</a><label for=\"intro\">l</label>"
            "<a name=\"old\">x</a><a href=\"#old\">o</a><span aria-labelledby=\"intro only-a\">s</span>");
        write("ids/b.html", "<h2 id=\"intro\">B</h2><a href=\"#intro\">to intro</a><a href=\"#nowhere\">n</a><a name=\"old\">y</a>");
        write("cross/index.html",
            "<html><head><title>Index</title></head><body><h1 id=\"top\">Index</h1><a href=\"chapter.html\">chapter</a>"
            "<a href=\"chapter.html#sec\">section</a><a href=\"missing.html#x\">missing</a><a href=\"chapter.html?v=2\">query</a>"
            "<img src=\"chapter.html\"></body></html>");
        write("cross/chapter.html",
            "<html><head><title>Chapter</title></head><body><h1 id=\"top\">Chapter</h1><h2 id=\"sec\">Section</h2>"
            "<a href=\"index.html#top\">index</a><a href=\"./chapter.html#top\">self</a></body></html>");
        // out/ must exist before any join, since every run writes out/joined.html there.
        QDir(root.path()).mkdir(QStringLiteral("out"));
    }

    void write(const char *name, const QByteArray &content) { fixtures::writeTestFile(root.filePath(QLatin1String(name)), content); }

    // The result of joining the files (relative to the fixture) with the
    // options, or of the plain join without shaping.
    QString join(const QStringList &names, std::optional<Chosen> chosen)
    {
        filelist::FileList list;
        for (const QString &name : names) {
            list.Add(root.filePath(name));
        }
        const QString outputFolder = root.filePath(QStringLiteral("out/"));
        std::optional<join::JoinOptions> options;
        if (chosen) {
            options.emplace(*chosen, outputFolder, list);
        }
        // The callbacks capture by reference, so options must outlive the run. With no choice, the
        // callback returns null and the command does the plain join.
        join::JoinCommand command(
            context, list, [&] { return outputFolder; }, [&] { return options ? &*options : nullptr; });
        // Done is the only outcome these tests expect. Anything else is recorded but still leads
        // to reading the file.
        EXPECT_EQ(command.run().PushButton2_Click(), join::JoinOutcome::Done);
        return result();
    }

    QString result() const
    {
        QFile file(root.filePath(QStringLiteral("out/joined.html")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // After a byte-order mark, the rest is read as UTF-16 code units; 10 bytes, for example,
        // give 4 units. Otherwise each byte is taken as Latin-1.
        if (bytes.startsWith("\xFF\xFE")) { // Unicode, as the storage writes it
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        }
        return QString::fromLatin1(bytes);
    }

    QString rootPath() const { return root.path(); }

    QTemporaryDir root;
};

// The plain join's frame: an empty head and the pages' bodies one after another.
const QString s_head = QStringLiteral("<html><head></head><body>");
const QString s_end = QStringLiteral("</body></html>");
// Kept styles begin with the rule that makes each page's wrapper hold its fixed parts.
const QString s_keptHead = QStringLiteral("<html><head><style>.folioweld-page { transform: translate(0, 0) }</style>");

} // namespace

TEST_F(JoinOptionsTest, RebasedLinksPointFromTheOutputFolderAndLeaveOthersAlone)
{
    // out/ is a sibling of images/, so "pics/a.png" becomes "../images/pics/a.png". The deep
    // page's "../pics/a.png" reaches the same file. Spaces become %20, backslashes become slashes,
    // "./" goes away, and style url() values are rewritten too. Web, network, root, data, mailto,
    // fragment and empty references stay. Rebasing alone adds no page wrappers.
    const QString result = join({QStringLiteral("images/page.html"), QStringLiteral("images/deep/inner.html")}, Chosen{.rebaseLinks = true});
    EXPECT_EQ(result,
        s_head
            + u"<img src=\"../images/pics/a.png\" srcset=\"../images/pics/a.png 1x, ../images/pics/a@2x.png 2x\">"
              "<picture><source srcset=\"../images/pics/b.webp\"><img src=\"../images/pics/b.png\"></picture>"
              "<video poster=\"../images/media/p.jpg\" src=\"../images/media/v.webm\"></video><object data=\"../images/media/o.svg\"></object>"
              "<form action=\"../images/cgi/go\"><button formaction=\"../images/cgi/other\">b</button></form>"
              "<table background=\"../images/pics/t.png\"><tbody><tr><td>t</td></tr></tbody></table>"
              "<p style=\"background-image: url('../images/pics/c.png')\">c</p>"
              "<a href=\"http://example.org/x.png\">w</a><a href=\"//cdn.example.org/x.png\">n</a><a href=\"/usr/share/x.png\">r</a>"
              "<img src=\"data:image/gif;base64,R0lGOD\"><a href=\"mailto:me@example.org\">m</a><a href=\"#top\">t</a>"
              "<a href=\"../images/notes/my%20file.html?x=1#part\">f</a><img src=\"../images/pics/win.png\"><a href=\"\">e</a>"
              "<img src=\"../images/pics/a.png\"><a href=\"../images/page.html\">up</a>"_qs
            + s_end);
}

TEST_F(JoinOptionsTest, RebasingIntoTheInputFolderKeepsTheLinksAsWritten)
{
    const QString page = root.filePath(QStringLiteral("images/page.html"));
    filelist::FileList list;
    list.Add(page);
    const QString outputFolder = root.filePath(QStringLiteral("images"));
    join::JoinOptions options(Chosen{.rebaseLinks = true}, outputFolder, list);
    join::JoinCommand command(
        context, list, [&] { return outputFolder; }, [&] { return &options; });
    ASSERT_EQ(command.run().PushButton2_Click(), join::JoinOutcome::Done);
    QFile file(root.filePath(QStringLiteral("images/joined.html")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read as Latin-1 without checking for a byte-order mark. Only ASCII substrings are looked
    // for.
    const QString result = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(result.contains(u"<img src=\"pics/a.png\" srcset=\"pics/a.png 1x, pics/a@2x.png 2x\">"_qs)) << result.toStdString();
    EXPECT_TRUE(result.contains(u"<img src=\"pics/b.png\">"_qs)); // "./" is dropped: the same file
}

TEST_F(JoinOptionsTest, KeptStylesAreScopedToTheirPageInTheHead)
{
    // Each selector gains the "#folioweld-page-N " scope. body becomes the wrapper itself, and
    // "html p" loses html. @font-face URLs are rebased and @keyframes is left alone. The body's
    // <style> moves to the head, and the icon link is dropped. The body's class and lang go onto
    // the wrapper after "folioweld-page".
    const QString result = join({QStringLiteral("styles/red.html"), QStringLiteral("styles/blue.html")}, Chosen{.keepStyles = true});
    EXPECT_EQ(result,
        s_keptHead
            + u"<style>#folioweld-page-1 { color: red } #folioweld-page-1 h1, #folioweld-page-1 .note > p { margin: 0 }\n"
              "@media print { #folioweld-page-1 p { color: black } }\n"
              "@font-face { font-family: F; src: url(../styles/fonts/f.woff) }\n"
              "@keyframes spin { from { opacity: 0 } to { opacity: 1 } }</style>"
              "<link rel=\"stylesheet\" href=\"../styles/css/site.css\">"
              "<style>#folioweld-page-1 p { color: maroon }</style>"
              "<style media=\"screen\">#folioweld-page-2{color:blue}</style>"
              "</head><body>"
              "<div class=\"folioweld-page red\" id=\"folioweld-page-1\" lang=\"en\"><h1>Red</h1><p>r</p><img src=\"r.png\"></div>"
              "<div class=\"folioweld-page\" id=\"folioweld-page-2\"><h1>Blue</h1></div>"_qs
            + s_end);
}

TEST_F(JoinOptionsTest, KeptSheetsFindTheirFilesAndTheMarkupIsRebasedOnlyOnRequest)
{
    // The sheets move to the result, so their URLs follow; the markup's URLs are --rebase-links' part.
    const QString kept = join({QStringLiteral("styles/red.html")}, Chosen{.keepStyles = true});
    EXPECT_TRUE(kept.contains(u"src: url(../styles/fonts/f.woff)"_qs)) << kept.toStdString();
    EXPECT_TRUE(kept.contains(u"<link rel=\"stylesheet\" href=\"../styles/css/site.css\">"_qs));
    EXPECT_TRUE(kept.contains(u"<img src=\"r.png\">"_qs));
    EXPECT_FALSE(kept.contains(u"i.ico"_qs)); // only style sheets are carried
    const QString both = join({QStringLiteral("styles/red.html")}, Chosen{.rebaseLinks = true, .keepStyles = true});
    EXPECT_TRUE(both.contains(u"<img src=\"../styles/r.png\">"_qs)) << both.toStdString();
    EXPECT_TRUE(both.contains(u"src: url(../styles/fonts/f.woff)"_qs));
}

TEST_F(JoinOptionsTest, SharedIdsGetAPrefixPerPageAndTheirLinksFollow)
{
    // a.html is listed twice: each copy's links lead to its own ids.
    const QString result = join({QStringLiteral("ids/a.html"), QStringLiteral("ids/b.html"), QStringLiteral("ids/a.html")}, Chosen{.uniqueIds = true});
    EXPECT_EQ(result,
        s_head
            + u"<div class=\"folioweld-page\" id=\"folioweld-page-1\"><h2 id=\"fw1-intro\">A</h2><p id=\"fw1-only-a\">a</p>"
              "<a href=\"#fw1-intro\">to intro</a><label for=\"fw1-intro\">l</label><a name=\"fw1-old\">x</a><a href=\"#fw1-old\">o</a>"
              "<span aria-labelledby=\"fw1-intro fw1-only-a\">s</span></div>"
              "<div class=\"folioweld-page\" id=\"folioweld-page-2\"><h2 id=\"fw2-intro\">B</h2><a href=\"#fw2-intro\">to intro</a>"
              "<a href=\"#nowhere\">n</a><a name=\"fw2-old\">y</a></div>"
              "<div class=\"folioweld-page\" id=\"folioweld-page-3\"><h2 id=\"fw3-intro\">A</h2><p id=\"fw3-only-a\">a</p>"
              "<a href=\"#fw3-intro\">to intro</a><label for=\"fw3-intro\">l</label><a name=\"fw3-old\">x</a><a href=\"#fw3-old\">o</a>"
              "<span aria-labelledby=\"fw3-intro fw3-only-a\">s</span></div>"_qs
            + s_end);
}

TEST_F(JoinOptionsTest, KeptStylesFollowRenamedIds)
{
    write("styles/ids.html",
        "<html><head><style>#intro, #solo { color: red } svg { fill: url(#intro) }</style></head>"
        "<body style=\"background: url(#intro)\"><h2 id=\"intro\">S</h2><p id=\"solo\">s</p></body></html>");
    // url(#intro) in both the sheet and the style attribute follows the renamed id. "solo" appears
    // in one page only and keeps its name.
    const QString result = join({QStringLiteral("styles/ids.html"), QStringLiteral("ids/b.html")}, Chosen{.keepStyles = true, .uniqueIds = true});
    EXPECT_TRUE(result.startsWith(s_keptHead
        + u"<style>#folioweld-page-1 #fw1-intro, #folioweld-page-1 #solo { color: red } "
          "#folioweld-page-1 svg { fill: url(#fw1-intro) }</style></head><body>"
          "<div class=\"folioweld-page\" id=\"folioweld-page-1\" style=\"background: url(#fw1-intro)\">"
          "<h2 id=\"fw1-intro\">S</h2><p id=\"solo\">s</p></div>"_qs))
        << result.toStdString();
}

TEST_F(JoinOptionsTest, LinkedLocalSheetsAreInlinedAndScopedForEachPage)
{
    // The sheets sit in another folder than the pages, within the folder that
    // holds every input; their URLs and imports are relative to their own files.
    write("site/theme/main.css",
        "@charset \"utf-8\";\n@import \"parts/base.css\";\n@import url(https://example.org/web.css);\n"
        "@import url('print.css') print;\n@import 'missing.css';\n"
        "body { background: url(img/bg.png) } h1 { color: teal }\n");
    write("site/theme/parts/base.css", "@import \"../main.css\";\np { font: 1em url(../fonts/f.woff) } #intro { margin: 0 }");
    write("site/theme/print.css", "h1 { color: black }");
    write("site/pages/one.html",
        "<html><head><link rel=\"stylesheet\" href=\"../theme/main.css\" media=\"screen, print\">"
        "<link rel=\"stylesheet\" href=\"https://example.org/site.css\">"
        "<link rel=\"stylesheet\" href=\"nowhere.css\"></head>"
        "<body><h1 id=\"intro\">One</h1></body></html>");
    write("site/pages/two.html",
        "<html><head><link rel=\"stylesheet\" href=\"../theme/main.css\"><link rel=\"stylesheet\" href=\"https://example.org/site.css\">"
        "<link rel=\"alternate stylesheet\" href=\"../theme/print.css\" title=\"Print\"></head>"
        "<body><h1 id=\"intro\">Two</h1></body></html>");
    write("site/index.html", "<p>i</p>");
    // Each import becomes its own <style>, placed before the rules of the sheet that imports it,
    // and each carries the link's media. A print-media import is wrapped in @media print. The
    // @charset line does not come through. A web link and a sheet that cannot be found stay as
    // links, rebased. The alternate sheet stays a link.
    const QString result = join({QStringLiteral("site/pages/one.html"), QStringLiteral("site/pages/two.html"), QStringLiteral("site/index.html")},
        Chosen{.keepStyles = true, .uniqueIds = true});
    // Each page gets the sheet and its imports in the order they apply: the
    // cycle back to main.css is dropped, the web import and the missing one stay.
    const QString sheetOfPage = u"<style%1>%2 p { font: 1em url(../site/theme/fonts/f.woff) } %2 #fw%3-intro { margin: 0 }</style>"
                                "<style%1>@import url(https://example.org/web.css);\n</style>"
                                "<style%1>@media print {%2 h1 { color: black }}</style>"
                                "<style%1>@import '../site/theme/missing.css';\n"
                                "%2 { background: url(../site/theme/img/bg.png) } %2 h1 { color: teal }\n</style>"_qs;
    EXPECT_EQ(result,
        s_keptHead + sheetOfPage.arg(u" media=\"screen, print\""_qs, u"#folioweld-page-1"_qs, u"1"_qs)
            + u"<link rel=\"stylesheet\" href=\"https://example.org/site.css\">"
              "<link rel=\"stylesheet\" href=\"../site/pages/nowhere.css\">"_qs
            + sheetOfPage.arg(QString(), u"#folioweld-page-2"_qs, u"2"_qs)
            + u"<link rel=\"alternate stylesheet\" href=\"../site/theme/print.css\" title=\"Print\">"
              "</head><body>"
              "<div class=\"folioweld-page\" id=\"folioweld-page-1\"><h1 id=\"fw1-intro\">One</h1></div>"
              "<div class=\"folioweld-page\" id=\"folioweld-page-2\"><h1 id=\"fw2-intro\">Two</h1></div>"
              "<div class=\"folioweld-page\" id=\"folioweld-page-3\"><p>i</p></div>"_qs
            + s_end);
}

TEST_F(JoinOptionsTest, LinkedSheetsByFileUrlAndImportsDeeperThanTheLimit)
{
    // sheet0.css imports sheet1.css, which imports sheet2.css, ... up to sheet11.css.
    const int last = join::s_maximumImportDepth + 3;
    // Sheet i imports sheet i+1 and holds the rule .s<i>. The last sheet imports nothing.
    for (int i = 0; i < last; ++i) {
        write(QStringLiteral("deep/sheet%1.css").arg(i).toUtf8().constData(), QStringLiteral("@import \"sheet%1.css\";\n.s%2 {}").arg(i + 1).arg(i).toUtf8());
    }
    write(QStringLiteral("deep/sheet%1.css").arg(last).toUtf8().constData(), QStringLiteral(".s%1 {}").arg(last).toUtf8());
    // The link reaches sheet0.css by a file URL and is inlined. The second link starts at the root
    // and stays as written.
    const QString fileUrl = QUrl::fromLocalFile(root.filePath(QStringLiteral("deep/sheet0.css"))).toString();
    write("deep/page.html", "<link rel=\"stylesheet\" href=\"" + fileUrl.toUtf8() + "\"><link rel=\"stylesheet\" href=\"/deep/sheet0.css\"><p>p</p>");
    const QString result = join({QStringLiteral("deep/page.html")}, Chosen{.keepStyles = true});
    QString expected = s_keptHead;
    const int deepest = join::s_maximumImportDepth; // the link's sheet is level 0
    // The sheet at the depth limit is the first style written, and its import of the next sheet
    // stays an @import, rebased. The shallower sheets follow, down to sheet0. No sheet beyond the
    // limit is read.
    expected += QStringLiteral("<style>@import \"../deep/sheet%1.css\";\n#folioweld-page-1 .s%2 {}</style>").arg(deepest + 1).arg(deepest);
    for (int i = deepest - 1; i >= 0; --i) {
        expected += QStringLiteral("<style>#folioweld-page-1 .s%1 {}</style>").arg(i);
    }
    expected += u"<link rel=\"stylesheet\" href=\"/deep/sheet0.css\"></head>"_qs; // a path from the root stays as it is
    EXPECT_TRUE(result.startsWith(expected)) << result.toStdString();
}

TEST_F(JoinOptionsTest, KeptStylesReadOnlyCssFilesInsideTheInputsFolder)
{
    write("secret/key.css", ".secret-css { }");
    write("secret/passwords.txt", "secret-text");
    write("site/a/page.html",
        "<link rel=\"stylesheet\" href=\"../../secret/key.css\"><link rel=\"stylesheet\" href=\"../notes.txt\">"
        "<link rel=\"stylesheet\" href=\"leak.css\"><link rel=\"stylesheet\" href=\"file:///proc/self/environ\">"
        "<link rel=\"stylesheet\" href=\"pipe.css\"><link rel=\"stylesheet\" href=\"../own.css\"><p>a</p>");
    write("site/b/page.html", "<p>b</p>");
    write("site/notes.txt", "notes-text");
    write("site/own.css", "@import \"../secret/key.css\";\n.own { }");
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("secret/passwords.txt")), root.filePath(QStringLiteral("site/a/leak.css"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("site/a/pipe.css"))).constData(), 0644), 0);

    // The inputs' common folder is site/: only its own sheet is read, and the sheet it imports from outside stays an import.
    const QString result = join({QStringLiteral("site/a/page.html"), QStringLiteral("site/b/page.html")}, Chosen{.keepStyles = true});
    EXPECT_EQ(result.left(result.indexOf(u"</head>"_qs)),
        s_keptHead
            + u"<link rel=\"stylesheet\" href=\"../secret/key.css\"><link rel=\"stylesheet\" href=\"../site/notes.txt\">"
              "<link rel=\"stylesheet\" href=\"../site/a/leak.css\"><link rel=\"stylesheet\" href=\"file:///proc/self/environ\">"
              "<link rel=\"stylesheet\" href=\"../site/a/pipe.css\"><style>@import \"../secret/key.css\";\n#folioweld-page-1 .own { }</style>"_qs);
}

TEST_F(JoinOptionsTest, KeptStylesKeepTheFolderOfTheListAsTheRunStarted)
{
    write("secret/key.css", ".secret-css { }");
    write("site/page.html", "<link rel=\"stylesheet\" href=\"../secret/key.css\"><p>a</p>");
    filelist::FileList window; // the window's list, which stays open to edits while a run goes on
    window.Add(root.filePath(QStringLiteral("site/page.html")));
    const QString outputFolder = root.filePath(QStringLiteral("out/"));
    // The options are built while window lists only site/page.html. Adding a file from secret/
    // afterwards does not widen the folder they read sheets from, so key.css stays out.
    join::JoinOptions options(Chosen{.keepStyles = true}, outputFolder, window);
    filelist::FileList taken; // the list as the run took it
    taken.Add(window.Text(1));
    window.Add(root.filePath(QStringLiteral("secret/added-meanwhile.html")));

    join::JoinCommand command(
        context, taken, [&] { return outputFolder; }, [&] { return &options; });
    EXPECT_EQ(command.run().PushButton2_Click(), join::JoinOutcome::Done);
    EXPECT_FALSE(result().contains(u".secret-css"_qs)) << result().toStdString();
}

TEST_F(JoinOptionsTest, LinkedSheetsCannotEndTheirStyleElement)
{
    // The sheet's text holds markup that would end the <style> element, in two letter cases. It
    // also holds the two noncharacters around a digit.
    write("styles/css/site.css",
        "p::after { content: \"</style><script>alert(1)</script>\" } /* </STYLE> */ q { color: \uFDD0"
        "0\uFDD1 }");
    const QString result = join({QStringLiteral("styles/blue.html")}, Chosen{.keepStyles = true});
    // Every "</" before "style", in any case, is written as "<\/", so the element cannot close
    // early. The opening noncharacter becomes U+FFFD, and the closing one is kept.
    EXPECT_TRUE(result.contains(u"<style>#folioweld-page-1 p::after { content: \"<\\/style><script>alert(1)</script>\" } /* <\\/STYLE> */ "
                                "#folioweld-page-1 q { color: \uFFFD"
                                "0\uFDD1 }</style>"_qs))
        << result.toStdString();
    EXPECT_EQ(result.count(u"</style>"_qs), 3); // the wrappers' rule, the page's own <style> and the sheet's
}

TEST_F(JoinOptionsTest, BodyColoursGoOnTheWrapperBeneathThePageRules)
{
    // :where gives the wrapper's rule no specificity, so the page's own body rule still wins.
    // "#0012345678" is split into 0012/3456/7800 after padding to twelve digits, and the first two
    // digits of each part give #003478. The 26-digit value is padded to 27 and split into nines.
    // Each part keeps its last eight digits, and the first two of each give #23ab45.
    struct Case {
        const char *name;
        const char *body;
        const char *rule; // empty: none
    } const cases[] = {
        {"both", "<body bgcolor=\"#fc0\" text=\"Navy\">", ":where(#folioweld-page-1) { background-color: #ffcc00; color: navy; }"},
        {"hex without #", "<body bgcolor=\"ffffff\">", ":where(#folioweld-page-1) { background-color: #ffffff; }"},
        {"any text is a colour", "<body text=\"chucknorris\">", ":where(#folioweld-page-1) { color: #c00000; }"},
        {"leading zeros and two digits", "<body bgcolor=\"#0012345678\">", ":where(#folioweld-page-1) { background-color: #003478; }"},
        {"long values keep their last eight digits", "<body bgcolor=\"1234567890abcdef1234567890\">",
            ":where(#folioweld-page-1) { background-color: #23ab45; }"},
        {"transparent is none", "<body bgcolor=\"transparent\" text=\" \">", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("colours/page.html", QByteArray("<html><head><style>body { color: red }</style></head>") + c.body + "<p>x</p></body></html>");
        const QString result = join({QStringLiteral("colours/page.html")}, Chosen{.keepStyles = true});
        // An empty rule string means no colour rule is expected at all.
        const QString rule = *c.rule ? u"<style>"_qs + QString::fromUtf8(c.rule) + u"</style>"_qs : QString();
        EXPECT_EQ(result,
            s_keptHead + rule
                + u"<style>#folioweld-page-1 { color: red }</style></head><body><div class=\"folioweld-page\" id=\"folioweld-page-1\"><p>x</p></div>"_qs
                + s_end);
    }
}

// The first field of the joined page to take the focus is the first page's;
// a later page's would scroll the result away from its start.
TEST_F(JoinOptionsTest, UniqueIdsKeepAutofocusOnTheFirstPageOnly)
{
    write("focus/one.html", "<input name=\"q\" autofocus>");
    write("focus/two.html", "<textarea autofocus=\"autofocus\"></textarea><button AUTOFOCUS id=\"go\">go</button>");
    const QStringList pages{QStringLiteral("focus/one.html"), QStringLiteral("focus/two.html")};
    // With uniqueIds, only the first page keeps autofocus, and the second page's two attributes
    // are removed.
    EXPECT_EQ(join(pages, Chosen{.uniqueIds = true}),
        s_head
            + u"<div class=\"folioweld-page\" id=\"folioweld-page-1\"><input name=\"q\" autofocus=\"\"></div>"
              "<div class=\"folioweld-page\" id=\"folioweld-page-2\"><textarea></textarea><button id=\"go\">go</button></div>"_qs
            + s_end);
    // Without uniqueIds, all three autofocus attributes stay.
    EXPECT_EQ(join(pages, Chosen{.rebaseLinks = true}).count(u" autofocus="_qs), 3);
}

TEST_F(JoinOptionsTest, IdsOfOnePageOnlyKeepTheirNames)
{
    // Each id here appears in only one of the pages, so none of them is prefixed, and links to
    // them stay as written.
    const QString result = join({QStringLiteral("ids/a.html"), QStringLiteral("cross/chapter.html")}, Chosen{.uniqueIds = true});
    EXPECT_TRUE(result.contains(u"<h2 id=\"intro\">A</h2><p id=\"only-a\">a</p><a href=\"#intro\">"_qs)) << result.toStdString();
    EXPECT_TRUE(result.contains(u"<h2 id=\"sec\">Section</h2>"_qs));
}

TEST_F(JoinOptionsTest, LinksBetweenJoinedPagesStayInThePage)
{
    // A link to a joined page becomes a link to its wrapper. With a fragment, it points at that
    // page's id as renamed, or at the plain id when that id appears in one page only. Links to a
    // missing page, links with a query, and the image stay ordinary rebased URLs.
    const QString result = join({QStringLiteral("cross/index.html"), QStringLiteral("cross/chapter.html")}, Chosen{.rebaseLinks = true, .uniqueIds = true});
    EXPECT_EQ(result,
        s_head
            + u"<div class=\"folioweld-page\" id=\"folioweld-page-1\"><h1 id=\"fw1-top\">Index</h1>"
              "<a href=\"#folioweld-page-2\">chapter</a><a href=\"#sec\">section</a>"
              "<a href=\"../cross/missing.html#x\">missing</a><a href=\"../cross/chapter.html?v=2\">query</a>"
              "<img src=\"../cross/chapter.html\"></div>"
              "<div class=\"folioweld-page\" id=\"folioweld-page-2\"><h1 id=\"fw2-top\">Chapter</h1><h2 id=\"sec\">Section</h2>"
              "<a href=\"#fw1-top\">index</a><a href=\"#fw2-top\">self</a></div>"_qs
            + s_end);
}

TEST_F(JoinOptionsTest, LinksToPagesNotJoinedStayAsWrittenWithoutRebasing)
{
    // Without rebaseLinks, links to pages that are not in the list keep their text.
    const QString result = join({QStringLiteral("cross/index.html")}, Chosen{.uniqueIds = true});
    EXPECT_TRUE(result.contains(u"<a href=\"chapter.html\">chapter</a><a href=\"chapter.html#sec\">section</a>"_qs)) << result.toStdString();
}

TEST_F(JoinOptionsTest, TableOfContentsPageBreaksAndMarkers)
{
    // The table of contents lists each page by its title, or by its file name when it has none,
    // and forces a page break after itself. A marker comment naming the file and its place in the
    // list goes before each wrapper. Pages after the first break before themselves. Ids are not
    // prefixed.
    const QString result = join({QStringLiteral("cross/index.html"), QStringLiteral("ids/b.html")}, Chosen{.toc = true, .pageBreaks = true, .markers = true});
    const QString index = root.filePath(QStringLiteral("cross/index.html"));
    const QString b = root.filePath(QStringLiteral("ids/b.html"));
    EXPECT_EQ(result,
        s_head
            + u"<nav class=\"folioweld-toc\" style=\"break-after: page\"><ol>"
              "<li><a href=\"#folioweld-page-1\">Index</a></li><li><a href=\"#folioweld-page-2\">b.html</a></li></ol></nav>"
              "<!-- folioweld file 1 of 2: "_qs
            + index
            + u" --><div class=\"folioweld-page\" id=\"folioweld-page-1\"><h1 id=\"top\">Index</h1><a href=\"chapter.html\">chapter</a>"
              "<a href=\"chapter.html#sec\">section</a><a href=\"missing.html#x\">missing</a><a href=\"chapter.html?v=2\">query</a>"
              "<img src=\"chapter.html\"></div><!-- folioweld file 2 of 2: "_qs
            + b
            + u" --><div class=\"folioweld-page\" id=\"folioweld-page-2\" style=\"break-before: page\"><h2 id=\"intro\">B</h2>"
              "<a href=\"#intro\">to intro</a><a href=\"#nowhere\">n</a><a name=\"old\">y</a></div>"_qs
            + s_end);
}

TEST_F(JoinOptionsTest, MarkersAloneAddOnlyTheComment)
{
    // Markers alone add the comment but no wrapper.
    const QString result = join({QStringLiteral("ids/b.html")}, Chosen{.markers = true});
    EXPECT_EQ(result,
        s_head + join::JoinOptions::markerComment(root.filePath(QStringLiteral("ids/b.html")), 1, 1)
            + u"<h2 id=\"intro\">B</h2><a href=\"#intro\">to intro</a><a href=\"#nowhere\">n</a><a name=\"old\">y</a>"_qs + s_end);
}

TEST_F(JoinOptionsTest, NoOptionChosenGivesThePlainJoin)
{
    const QStringList files{QStringLiteral("images/page.html"), QStringLiteral("styles/red.html"), QStringLiteral("cross/index.html")};
    // An options object with every flag off must write the same file as running without options.
    EXPECT_EQ(join(files, Chosen{}), join(files, std::nullopt));
}

TEST_F(JoinOptionsTest, TextThatLooksLikeAPlaceholderIsNotReplaced)
{
    // The options mark what finish() fills in with noncharacters; a page that
    // holds them itself must not have its text taken for one.
    write("odd.html",
        "<html><head><title>x</title></head><body><p id=\"a\">\xEF\xB7\x90"
        "0\xEF\xB7\x91</p></body></html>");
    // Two copies make the id shared, and the table of contents adds more text to fill in. The
    // expected line shows the page's own opening mark replaced by U+FFFD and its text otherwise
    // kept.
    const QString result = join({QStringLiteral("odd.html"), QStringLiteral("odd.html")}, Chosen{.uniqueIds = true, .toc = true});
    EXPECT_TRUE(result.contains(u"<p id=\"fw1-a\">\uFFFD0\uFDD1</p>"_qs)) << result.toStdString();
}

TEST(JoinOptionsMarker, DoubleHyphensInANameCannotEndTheComment)
{
    // Each "-" that follows another "-" is written as %2D, and "%" is written as %25. This way,
    // "---" becomes "-%2D%2D", and no "--" can appear in the name.
    struct Case {
        const char *name;
        QString path;
        QString comment;
    } const cases[] = {
        {"plain", u"/in/a.html"_qs, u"<!-- folioweld file 2 of 3: /in/a.html -->"_qs},
        {"double hyphen", u"/in/a--b.html"_qs, u"<!-- folioweld file 2 of 3: /in/a-%2Db.html -->"_qs},
        {"comment end", u"/in/x-->y.html"_qs, u"<!-- folioweld file 2 of 3: /in/x-%2D>y.html -->"_qs},
        {"run of hyphens", u"/in/---"_qs, u"<!-- folioweld file 2 of 3: /in/-%2D%2D -->"_qs},
        {"percent", u"/in/100%.html"_qs, u"<!-- folioweld file 2 of 3: /in/100%25.html -->"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString comment = join::JoinOptions::markerComment(c.path, 2, 3);
        EXPECT_EQ(comment, c.comment);
        // The search starts at index 4, past the opening "<!--". The first "--" found must
        // therefore be the closing one.
        EXPECT_EQ(comment.indexOf(u"--"_qs, 4), comment.size() - 3); // only the closing "-->"
    }
}

namespace {

// The elements of each name in a page, <template> contents left aside.
int elementsNamed(const QString &page, std::string_view name)
{
    // Parses the joined result again. The walk follows only firstChild and nextSibling, so
    // template contents are never visited.
    auto document = join::HtmlDocument::parse(page.toUtf8());
    const engine::Document &tree = document->tree();
    int count = 0;
    std::vector<const engine::Node *> pending{tree.root()};
    while (!pending.empty()) {
        const engine::Node *node = pending.back();
        pending.pop_back();
        if (node->type == engine::Node::Type::Element && tree.localName(node) == name) {
            ++count;
        }
        for (const engine::Node *child = node->firstChild; child; child = child->nextSibling) {
            pending.push_back(child);
        }
    }
    return count;
}

} // namespace

// Text of the raw-text and escapable raw-text elements that looks like markup
// (an end tag of another name, the element's own end tag as references) stays
// text through the plain join and every option: no live <img> comes out.
TEST_F(JoinOptionsTest, RawTextStaysTextThroughEveryOption)
{
    // The raw-text and escapable raw-text elements, together with plaintext.
    const char *names[] = {"style", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext", "textarea", "title", "script"};
    // The plain join, then each of the six positional flags alone, then all six together.
    const std::optional<Chosen> choices[] = {std::nullopt, Chosen{true, false, false, false, false, false}, Chosen{false, true, false, false, false, false},
        Chosen{false, false, true, false, false, false}, Chosen{false, false, false, true, false, false}, Chosen{false, false, false, false, true, false},
        Chosen{false, false, false, false, false, true}, Chosen{true, true, true, true, true, true}};
    for (const char *name : names) {
        const QByteArray tag(name);
        // The text holds an end tag of another element, the element's own end tag written as
        // character references, and an img tag written as character references.
        const QByteArray text = "p{}</b>&lt;/" + tag + "&gt;&lt;img src=x onerror=alert(2)&gt;";
        // Each element is tried in the body and in the head, and the two pages are joined
        // together.
        write("raw/body.html", "<html><head><title>t</title></head><body><" + tag + ">" + text + "</" + tag + "><p id=after>after</p></body></html>");
        write("raw/head.html", "<html><head><" + tag + ">" + text + "</" + tag + "></head><body><p>b</p></body></html>");
        for (const std::optional<Chosen> &chosen : choices) {
            SCOPED_TRACE(std::string(name) + (chosen ? " with options" : " plain") + (chosen && chosen->rebaseLinks ? " rebase" : "")
                + (chosen && chosen->keepStyles ? " keep-styles" : "") + (chosen && chosen->uniqueIds ? " unique-ids" : "")
                + (chosen && chosen->toc ? " toc" : "") + (chosen && chosen->pageBreaks ? " page-breaks" : "") + (chosen && chosen->markers ? " markers" : ""));
            const QString result = join({QStringLiteral("raw/body.html"), QStringLiteral("raw/head.html")}, chosen);
            // No img element may appear, the element itself must survive, and the img markup must
            // still be present as text.
            EXPECT_EQ(elementsNamed(result, "img"), 0) << result.toStdString();
            EXPECT_GE(elementsNamed(result, name), 1) << result.toStdString();
            EXPECT_TRUE(result.contains(u"onerror=alert(2)"_qs)) << result.toStdString();
        }
    }
}
