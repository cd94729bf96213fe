// Differential test of the engine against parse5 on tag soup of our own: a
// seeded generator writes 10,000 pages of misnested tags, tables with stray
// content, forms, select menus, foreign content, raw-text elements, character
// references, odd attribute quoting, NULs and CR/LF; each page's root element
// must serialize as parse5 serializes it on at least 99.5% of the pages, and
// every page that differs is printed.
//
// Needs node and `npm ci --prefix tests/join/engine/parse5`; without them the
// test is skipped with the reason.
#include "join/engine/htmldocument.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>

using namespace folioweld;

namespace {

constexpr auto s_referenceFolder = FOLIOWELD_TEST_DATA "/../join/engine/parse5";
constexpr int s_pages = 10000;
constexpr std::uint32_t s_seed = 20261213;
constexpr double s_requiredAgreement = 0.995;

constexpr std::array s_tags = {"html", "head", "body", "p", "div", "span", "b", "i", "u", "s", "em", "strong", "a", "font", "nobr", "center", "table",
    "caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th", "form", "input", "button", "select", "option", "optgroup", "textarea", "label",
    "ul", "ol", "li", "dl", "dt", "dd", "h1", "h2", "pre", "listing", "hr", "br", "img", "image", "area", "frameset", "frame", "noscript", "script", "style",
    "title", "xmp", "iframe", "noembed", "noframes", "template", "svg", "math", "mi", "mo", "mtext", "annotation-xml", "foreignObject", "desc", "path", "g",
    "marquee", "object", "applet", "embed", "param", "search", "meta", "link", "base", "keygen", "ruby", "rt", "rp", "sarcasm", "my-el", "menu", "dir",
    "address", "main", "details", "summary", "dialog", "wbr", "isindex", "malignmark", "mglyph"};
constexpr std::array s_attributeNames = {"id", "class", "href", "src", "type", "value", "name", "xlink:href", "xml:lang", "xmlns", "xmlns:xlink",
    "definitionurl", "viewbox", "encoding", "color", "face", "size", "checked", "selected", "disabled", "style", "A", "data-x"};
constexpr std::array s_attributeValues = {"x", "", "a b", "hidden", "text/html", "application/xhtml+xml", "&amp;", "&notin", "&not;x", "1\"2", "'q'",
    "<b>", "\xC3\xA9", "&#x41;", "&lt", "&ampx=", "checkbox"};
constexpr std::array s_texts = {"text", " ", "\n", "\r\n", "\r", "a&amp;b", "&lt;p&gt;", "&notin;", "&notit;", "&not", "&#0;", "&#x110000;", "&#128;",
    "&#x80;", "&#xD800;", "&copy", "&ampx", "x\xC2\xA0y", "\xC3\xA9t\xC3\xA9", "<", ">", "&", "a<b", "</", "<3", "\t", "  x  ", "]]>", "-->"};
constexpr std::array s_markup = {"<!-- c -->", "<!---->", "<!-->", "<!-- a -- b -->", "<!x>", "</ x>", "<?pi x?>", "<![CDATA[c<d]]>", "<!DOCTYPE html>",
    "</br>", "</p>", "<p/>", "<br/>", "<div/>", "<svg/>", "<math/>", "<a href=x>", "</a>", "<table>", "</table>", "<select>", "</select>",
    "<input type=hidden>", "<td>", "<tr>", "<li>", "<dd>", "<option>", "<form>", "</form>", "<plaintext>"};
constexpr std::array s_doctypes = {"", "", "<!DOCTYPE html>", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"x\">", "<!DOCTYPE foo>"};

// Pages of tag soup, the same for the same seed.
class TagSoup
{
public:
    explicit TagSoup(std::uint32_t seed)
        : m_random(seed)
    {
    }

    QByteArray page()
    {
        QByteArray out = pick(s_doctypes);
        const int pieces = number(1, 40);
        for (int index = 0; index < pieces; ++index) {
            piece(out);
        }
        return out;
    }

private:
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return number(1, 100) <= percent; }
    template<typename Table>
    const char *pick(const Table &table)
    {
        return table[std::size_t(number(0, int(table.size()) - 1))];
    }

    void piece(QByteArray &out)
    {
        const int kind = number(0, 99);
        if (kind < 35) {
            startTag(out);
        } else if (kind < 55) {
            out += "</" + casing(pick(s_tags)) + '>';
        } else if (kind < 80) {
            out += pick(s_texts);
        } else if (kind < 97) {
            const QByteArray markup = pick(s_markup);
            if (markup != "<plaintext>" || chance(5)) {
                out += markup;
            }
        } else {
            out += QByteArray(number(1, 2), '\0');
        }
    }

    void startTag(QByteArray &out)
    {
        out += '<' + casing(pick(s_tags));
        const int attributes = chance(60) ? 0 : number(1, 3);
        for (int index = 0; index < attributes; ++index) {
            attribute(out);
        }
        out += chance(10) ? "/>" : ">";
    }

    void attribute(QByteArray &out)
    {
        out += chance(20) ? "\n" : " ";
        out += casing(pick(s_attributeNames));
        const QByteArray value = pick(s_attributeValues);
        switch (number(0, 4)) {
        case 0:
            break; // no value
        case 1:
            out += "=\"" + QByteArray(value).replace('"', "&quot;") + '"';
            break;
        case 2:
            out += "='" + QByteArray(value).replace('\'', "&#39;") + '\'';
            break;
        case 3:
            out += '=' + QByteArray(value).replace(' ', "").replace('>', "");
            break;
        default:
            out += " = \"" + QByteArray(value).replace('"', "") + "\"x";
            break;
        }
    }

    QByteArray casing(const char *name) { return chance(15) ? QByteArray(name).toUpper() : QByteArray(name); }

    std::mt19937 m_random;
};

} // namespace

TEST(TagSoup, AgreesWithParse5OnGeneratedPages)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        GTEST_SKIP() << "node is not installed: the comparison with parse5 did not run";
    }
    if (!QFileInfo::exists(QString::fromLatin1(s_referenceFolder) + QStringLiteral("/node_modules/parse5"))) {
        GTEST_SKIP() << "parse5 is not installed (npm ci --prefix tests/join/engine/parse5): the comparison did not run";
    }
    TagSoup soup(s_seed);
    std::vector<QByteArray> pages;
    QJsonArray documents;
    for (int index = 0; index < s_pages; ++index) {
        pages.push_back(soup.page());
        documents.append(QString::fromUtf8(pages.back()));
    }
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("soup.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(documents).toJson(QJsonDocument::Compact));
    file.close();
    QProcess process;
    process.start(node, {QString::fromLatin1(s_referenceFolder) + QStringLiteral("/soup.mjs"), file.fileName()});
    ASSERT_TRUE(process.waitForFinished(300000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonArray expected = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    ASSERT_EQ(expected.size(), s_pages);

    int differing = 0;
    for (int index = 0; index < s_pages; ++index) {
        const QString ours = join::HtmlDocument::parse(pages[std::size_t(index)])->documentElement().outerHTML();
        const QString reference = expected[index].toString();
        if (ours != reference) {
            ++differing;
            std::printf("[  DIFFERS ] page %d\n  page:   %s\n  ours:   %s\n  parse5: %s\n", index, QJsonDocument(QJsonArray{documents[index]}).toJson().constData(),
                qPrintable(ours), qPrintable(reference));
        }
    }
    const double agreement = 1.0 - double(differing) / s_pages;
    std::printf("[  AGREES  ] %d of %d pages (%.2f%%) agree with parse5\n", s_pages - differing, s_pages, agreement * 100);
    EXPECT_GE(agreement, s_requiredAgreement);
}
