// The headless command's join options, run as users run them: the real
// executable, and the result opened in a real browser when chromium is there.
#include "headlessfixture.h"
#include "tests/chromium.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Every join option: the help must list each one, and the all-options runs pass them all.
const QStringList s_allOptions{QStringLiteral("--rebase-links"), QStringLiteral("--keep-styles"), QStringLiteral("--unique-ids"), QStringLiteral("--toc"),
    QStringLiteral("--page-breaks"), QStringLiteral("--markers")};

// Bitwise CRC-32 as PNG chunks carry it: start from all ones, fold in each byte, shift one bit per
// inner step, and invert at the end.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
            // constant is XORed in only on a set bit.
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

// A small PNG of one colour.
QByteArray png(int width, int height)
{
    // One chunk: the length of the data alone as a big-endian 32-bit value, then the type and the
    // data, then the CRC of type plus data.
    auto chunk = [](const QByteArray &type, const QByteArray &data) {
        QByteArray out;
        QDataStream(&out, QIODevice::WriteOnly) << quint32(data.size());
        const QByteArray body = type + data;
        out += body;
        QByteArray crc;
        QDataStream(&crc, QIODevice::WriteOnly) << crc32Of(body);
        return out + crc;
    };
    QByteArray header;
    // Width and height as big-endian 32-bit values, followed by five one-byte header fields.
    QDataStream(&header, QIODevice::WriteOnly) << quint32(width) << quint32(height) << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        // Each row is a leading zero byte followed by the same three-byte pixel repeated width
        // times, so an 8 by 8 image has 8 rows of 25 bytes.
        raw += '\0' + QByteArray("\xC0\x30\x30").repeated(width);
    }
    const QByteArray packed = qCompress(raw).mid(4); // a zlib stream after Qt's length
    // The signature comes first, then the header chunk, the data chunk and an empty end chunk.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", QByteArray());
}

// Two pages in sibling folders. Red has a doctype, a title, its own heading style, a picture in a
// subfolder, a link to blue's anchor and one to its own. Blue colours its heading differently,
// draws red's picture as a CSS background and links to red's file.
class HeadlessOptionsTest : public folioweld::fixtures::HeadlessFixture
{
protected:
    HeadlessOptionsTest()
    {
        write(QStringLiteral("in/red/page.html"),
            "<!DOCTYPE html><html><head><title>Red page</title><style>h1 { color: rgb(200, 0, 0) }</style></head>"
            "<body><h1 id=\"top\">Red</h1><img id=\"picture\" src=\"pics/dot.png\" width=\"8\" height=\"8\">"
            "<a id=\"to-blue\" href=\"../blue/page.html#top\">blue</a><a id=\"to-own-top\" href=\"#top\">top</a></body></html>");
        write(QStringLiteral("in/red/pics/dot.png"), png(8, 8));
        write(QStringLiteral("in/blue/page.html"),
            "<html><head><title>Blue page</title><style>h1 { color: rgb(0, 0, 200) }</style></head>"
            "<body><h1 id=\"top\">Blue</h1><div style=\"width: 8px; height: 8px; background: url(../red/pics/dot.png)\"></div>"
            "<a id=\"to-red\" href=\"../red/page.html\">red</a></body></html>");
    }
    Run joinWith(const QStringList &options)
    {
        // The options sit between -o and the two files, and red is always joined before blue.
        return folioweld(QStringList{QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out/")} + options
            + QStringList{QStringLiteral("in/red/page.html"), QStringLiteral("in/blue/page.html")});
    }
};

} // namespace

TEST_F(HeadlessOptionsTest, HelpNamesEveryOption)
{
    const Run run = folioweld({QStringLiteral("--help")});
    EXPECT_EQ(run.status, 0);
    for (const QString &option : s_allOptions) {
        // The two leading spaces and the trailing space keep an option from matching as part of a
        // longer word.
        EXPECT_TRUE(run.out.contains(u"  "_qs + option + u' ')) << option.toStdString();
    }
}

TEST_F(HeadlessOptionsTest, OptionsShapeTheResultAndTheirAbsenceDoesNot)
{
    ASSERT_EQ(joinWith({}).status, 0);
    const QByteArray plain = joined();
    // Without options, the first page's body is kept as it was: no doctype, an empty head, and the
    // ids and picture path untouched.
    EXPECT_TRUE(plain.startsWith("<html><head></head><body><h1 id=\"top\">Red</h1><img id=\"picture\" src=\"pics/dot.png\""));

    const Run run = joinWith(s_allOptions);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Done.\n"));
    const QByteArray shaped = joined();
    // With every option the result has styles scoped to a page wrapper, a contents nav, a comment
    // naming each file, prefixed ids, picture paths and CSS urls rebased on out/, a link to
    // another page's anchor rewritten to its prefixed id, contents links to the wrappers, and a
    // page break.
    for (const char *piece : {"<style>#folioweld-page-1 h1 { color: rgb(200, 0, 0) }</style>", "<nav class=\"folioweld-toc\"",
             "<!-- folioweld file 1 of 2: in/red/page.html -->", "<h1 id=\"fw1-top\">Red</h1>", "src=\"../in/red/pics/dot.png\"", "href=\"#fw2-top\"",
             "href=\"#folioweld-page-1\"", "url(../in/red/pics/dot.png)", "style=\"break-before: page\""}) {
        EXPECT_TRUE(shaped.contains(piece)) << piece << "\n" << shaped.toStdString();
    }
}

TEST_F(HeadlessOptionsTest, OptionsCombineWithAFolderItemAndTheList)
{
    write(QStringLiteral("list.txt"), "in/red/page.html\n");
    // The folder's blue page comes before the listed red page, so blue is page 1 and red is page
    // 2, and blue's link to red's file becomes a link to red's wrapper.
    const Run run = folioweld({QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("--unique-ids"), QStringLiteral("--toc"),
        QStringLiteral("--list"), QStringLiteral("list.txt"), QStringLiteral("in/blue")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray result = joined();
    EXPECT_TRUE(result.contains("<li><a href=\"#folioweld-page-1\">Blue page</a></li><li><a href=\"#folioweld-page-2\">Red page</a></li>"))
        << result.toStdString();
    EXPECT_TRUE(result.contains("<a id=\"to-red\" href=\"#folioweld-page-2\">red</a>"));
}

// Opens the result in chromium with a checking script added to a copy of it
// (the result itself has none): which pictures loaded, which in-page links
// lead to an element, the colour each page's heading got and the background
// of each page's wrapper.
class JoinedPageInBrowser : public HeadlessOptionsTest
{
protected:
    QJsonObject renderedFacts()
    {
        // Records, for each image keyed by id or src, whether it loaded; for each in-page link
        // keyed by id or href, whether its decoded target id exists; each h1's computed colour in
        // order; and each page wrapper's computed background.
        return factsOf("const facts = {images: {}, anchors: {}, colours: []};"
                       "for (const image of document.images) facts.images[image.id || image.getAttribute('src')] = image.complete && image.naturalWidth > 0;"
                       "for (const link of document.querySelectorAll('a[href^=\"#\"]'))"
                       "  facts.anchors[link.id || link.getAttribute('href')] = !!document.getElementById(decodeURIComponent(link.hash.slice(1)));"
                       "for (const heading of document.querySelectorAll('h1')) facts.colours.push(getComputedStyle(heading).color);"
                       "facts.backgrounds = [...document.querySelectorAll('.folioweld-page')].map(page => getComputedStyle(page).backgroundColor);");
    }
    // The object named facts that gather builds once the page has loaded and settled.
    QJsonObject factsOf(const char *gather)
    {
        QByteArray page = joined();
        // The script waits for load and then another 100 ms before writing the facts as JSON into
        // a pre at the end of the body, where the dumped DOM shows them.
        page += QByteArray("<script>addEventListener('load', () => setTimeout(() => {") + gather
            + "  const out = document.createElement('pre'); out.id = 'facts'; out.textContent = JSON.stringify(facts);"
              "  document.body.append(out);"
              "}, 100));</script>";
        // The copy is written beside the result in out/, so its relative paths resolve from the
        // same folder as joined.html.
        QFile check(dir.filePath(QStringLiteral("out/check.html")));
        EXPECT_TRUE(check.open(QIODevice::WriteOnly));
        check.write(page);
        check.close();
        // The virtual time budget lets the page's load event and timer run before the DOM is
        // dumped.
        const QByteArray output = folioweld::fixtures::runChromium(
            {QStringLiteral("--virtual-time-budget=5000"), QStringLiteral("--dump-dom"), QUrl::fromLocalFile(check.fileName()).toString()});
        const QString dom = QString::fromUtf8(output);
        const QRegularExpressionMatch facts = QRegularExpression(QStringLiteral("<pre id=\"facts\">(.*)</pre>")).match(dom);
        EXPECT_TRUE(facts.hasMatch()) << dom.left(2000).toStdString();
        // &quot; and &amp; are turned back before parsing, with &amp; last, so that text which was
        // literally &quot; comes out unchanged.
        return QJsonDocument::fromJson(facts.captured(1).replace(u"&quot;"_qs, u"\""_qs).replace(u"&amp;"_qs, u"&"_qs).toUtf8()).object();
    }
    // The number of pages chromium prints the result on.
    int printedPages()
    {
        const QString pdf = dir.filePath(QStringLiteral("out/joined.pdf"));
        // Prints without header and footer, so only the result's own content decides how many
        // pages there are.
        folioweld::fixtures::runChromium({QStringLiteral("--no-pdf-header-footer"), u"--print-to-pdf="_qs + pdf,
            QUrl::fromLocalFile(dir.filePath(QStringLiteral("out/joined.html"))).toString()});
        QFile file(pdf);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        int pages = 0; // the page tree's root counts them all
        // Reading the bytes as Latin-1 maps each byte to one character; the largest /Count found
        // is taken.
        QRegularExpressionMatchIterator counts = QRegularExpression(QStringLiteral("/Count (\\d+)")).globalMatch(QString::fromLatin1(file.readAll()));
        while (counts.hasNext()) {
            pages = qMax(pages, counts.next().captured(1).toInt());
        }
        return pages;
    }
    static void skipWithoutChromium()
    {
        if (!folioweld::fixtures::hasChromium()) {
            GTEST_SKIP() << "chromium is not installed (apt-get install chromium): the real-browser check did not run";
        }
    }
};

// Without --rebase-links the picture path stays relative to in/red, so from out/ the image does
// not load.
TEST_F(JoinedPageInBrowser, PlainJoinLosesThePictureOfAnotherFolder)
{
    skipWithoutChromium();
    ASSERT_EQ(joinWith({}).status, 0);
    const QJsonObject facts = renderedFacts();
    EXPECT_EQ(facts[u"images"_qs].toObject()[u"picture"_qs], QJsonValue(false)) << QJsonDocument(facts).toJson().toStdString();
}

// With all options together, the picture loads, every in-page link including the contents entries
// finds its target, and each heading keeps its own page's colour.
TEST_F(JoinedPageInBrowser, AllOptionsLoadPicturesResolveAnchorsAndKeepEachPagesLook)
{
    skipWithoutChromium();
    ASSERT_EQ(joinWith(s_allOptions).status, 0);
    const QJsonObject facts = renderedFacts();
    const QString shown = QString::fromUtf8(QJsonDocument(facts).toJson());
    EXPECT_EQ(facts[u"images"_qs].toObject()[u"picture"_qs], QJsonValue(true)) << shown.toStdString();
    const QJsonObject anchors = facts[u"anchors"_qs].toObject();
    for (const char *link : {"to-blue", "to-own-top", "to-red", "#folioweld-page-1", "#folioweld-page-2"}) {
        EXPECT_EQ(anchors[QLatin1String(link)], QJsonValue(true)) << link << "\n" << shown.toStdString();
    }
    EXPECT_EQ(facts[u"colours"_qs].toArray(), QJsonArray({u"rgb(200, 0, 0)"_qs, u"rgb(0, 0, 200)"_qs})) << shown.toStdString();
}

TEST_F(JoinedPageInBrowser, PageBreaksPrintEachFileAndTheContentsOnTheirOwnPages)
{
    skipWithoutChromium();
    ASSERT_EQ(joinWith({}).status, 0);
    // A plain join prints on one page.
    EXPECT_EQ(printedPages(), 1);
    ASSERT_EQ(joinWith({QStringLiteral("--page-breaks"), QStringLiteral("--toc")}).status, 0);
    // With page breaks and contents, the contents and each of the two files start a page of their
    // own, three in all.
    EXPECT_EQ(printedPages(), 3);
}

TEST_F(JoinedPageInBrowser, LinkedSheetAndBodyColoursStayWithTheirPage)
{
    skipWithoutChromium();
    // Red's text colour comes from its body, its background from its own rule,
    // which beats bgcolor; blue's heading colour from a linked sheet elsewhere,
    // through an @import, which must not reach red's heading. The sheet lies
    // inside the folder of the listed files, the only one sheets are read from.
    write(QStringLiteral("in/red/page.html"),
        "<html><head><style>body { background-color: rgb(1, 2, 3) }</style></head>"
        "<body bgcolor=\"#ff0000\" text=\"#008000\"><h1 id=\"top\">Red</h1></body></html>");
    write(QStringLiteral("in/theme/blue.css"), "@import \"parts/heading.css\";\n");
    write(QStringLiteral("in/theme/parts/heading.css"), "h1 { color: rgb(0, 0, 200) }");
    // Blue's bgcolor has no '#', yet its wrapper is expected to be rgb(0, 0, 255), so the bare hex
    // value is still read as a colour.
    write(QStringLiteral("in/blue/page.html"),
        "<html><head><link rel=\"stylesheet\" href=\"../theme/blue.css\"></head>"
        "<body bgcolor=\"0000ff\"><h1 id=\"top\">Blue</h1></body></html>");
    // Only --keep-styles is given, and the two expected backgrounds show the page wrappers are
    // still there to carry each body's colours.
    ASSERT_EQ(joinWith({QStringLiteral("--keep-styles")}).status, 0);
    const QJsonObject facts = renderedFacts();
    const QString shown = QString::fromUtf8(QJsonDocument(facts).toJson());
    EXPECT_EQ(facts[u"colours"_qs].toArray(), QJsonArray({u"rgb(0, 128, 0)"_qs, u"rgb(0, 0, 200)"_qs})) << shown.toStdString();
    EXPECT_EQ(facts[u"backgrounds"_qs].toArray(), QJsonArray({u"rgb(1, 2, 3)"_qs, u"rgb(0, 0, 255)"_qs})) << shown.toStdString();
}

// A page's fixed sidebar stays with its own page, and a later page's autofocus
// field cannot scroll the joined page away from its start: the first page is
// what the reader sees at the top.
TEST_F(JoinedPageInBrowser, LaterPagesFixedPartsAndFocusLeaveTheFirstPageAtTheTop)
{
    skipWithoutChromium();
    write(QStringLiteral("in/first.html"), "<html><body><h1 id=\"first\">The first page</h1></body></html>");
    write(QStringLiteral("in/sidebar.html"),
        "<html><head><style>nav { position: fixed; top: 0; left: 0; width: 100%; height: 100%; background: rgb(0, 0, 200) }</style></head>"
        "<body><nav>Menu</nav><p>Beside the menu</p></body></html>");
    write(QStringLiteral("in/form.html"), "<html><body><div style=\"height: 3000px\"></div><input id=\"late\" autofocus></body></html>");
    // The order is first, sidebar, form: the second page's fixed full-size nav could cover the
    // first page, and the third page's autofocus field sits 3000 px down.
    const Run run = folioweld({QStringLiteral("--join"), QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("--keep-styles"),
        QStringLiteral("--unique-ids"), QStringLiteral("in/first.html"), QStringLiteral("in/sidebar.html"), QStringLiteral("in/form.html")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The element at a point inside the first heading shows whether anything covers it, and
    // scrollY and the focused element show whether autofocus moved the view.
    const QJsonObject facts = factsOf("const first = document.getElementById('first').getBoundingClientRect();"
                                      "const seen = document.elementFromPoint(first.left + 5, first.top + first.height / 2);"
                                      "const facts = {seen: seen ? seen.textContent : null, scrolled: scrollY, focused: document.activeElement.localName};");
    EXPECT_EQ(facts[u"seen"_qs], QJsonValue(u"The first page"_qs)) << QJsonDocument(facts).toJson().toStdString();
    EXPECT_EQ(facts[u"scrolled"_qs], QJsonValue(0)) << QJsonDocument(facts).toJson().toStdString();
    // body as the active element means the late field did not take focus.
    EXPECT_EQ(facts[u"focused"_qs], QJsonValue(u"body"_qs)) << QJsonDocument(facts).toJson().toStdString();
}
