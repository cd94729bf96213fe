// The check that a body's markup reads back as itself, against the full path
// it lets the join skip: the markup parsed again as a body fragment of a
// quirks-mode document (insertAdjacentHTML) and serialized.
#include "join/engine/htmldocument.h"
#include "join/engine/stablemarkup.h"
#include "tagsoup.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace folioweld;
using namespace folioweld::engine;
using join::HtmlDocument;

namespace {

// The folders the corpus test reads. A missing folder gives no pages rather than a failure,
// because the directory walks below find nothing there.
constexpr auto s_fixtures = FOLIOWELD_TEST_DATA "/engine";
constexpr auto s_treeConstruction = FOLIOWELD_SHARED_DIR "/html5lib-tests/tree-construction";
constexpr auto s_pythonDocs = "/usr/share/doc/python3.11/html";

// What the join appends for markup when it takes the full path.
QByteArray reparsed(const QByteArray &markup)
{
    // Each call starts from a new blank page, so nothing from an earlier call carries into this
    // one. appendToBody followed by bodyMarkup is the parse-and-serialize round that the check
    // lets the join skip.
    auto result = HtmlDocument::blank();
    result->appendToBody(markup);
    return result->bodyMarkup();
}

// Runs the check under test on the page's own tree, starting from its body node. True means the
// body markup may be taken as it is.
bool checkSaysStable(HtmlDocument &page)
{
    return reparsesToItself(page.tree(), page.bodyNode());
}

// A body built node by node, for trees that no parse of a page gives.
struct Tree {
    // Members are initialized in declaration order. page must stay first, because document and
    // body are both read from it; moving it below them would read through an empty pointer.
    std::unique_ptr<HtmlDocument> page = HtmlDocument::blank();
    Document &document = page->tree();
    Node *body = page->bodyNode();

    // Creates the element in namespace ns (HTML unless one is given) and appends it as the last
    // child of parent. It returns the element so that calls can be chained into deeper trees.
    Node *element(Node *parent, std::string_view name, std::initializer_list<NewAttribute> attributes = {}, Namespace ns = Namespace::Html)
    {
        Node *child = document.createElement(ns, document.intern(name), attributes);
        document.appendChild(parent, child);
        return child;
    }
    Node *text(Node *parent, std::string_view data)
    {
        Node *child = document.createText(data);
        document.appendChild(parent, child);
        return child;
    }
    void comment(Node *parent, std::string_view data) { document.appendChild(parent, document.createComment(data)); }
    // elements nested in one another, the first under parent; the innermost comes back.
    Node *nested(Node *parent, std::initializer_list<std::string_view> names)
    {
        // For {"p", "div"} under body, this builds body > p > div and returns the div. An empty
        // list returns parent unchanged.
        for (const std::string_view name : names) {
            parent = element(parent, name);
        }
        return parent;
    }
};

// Every input of the differential test: the page's body markup, where the
// check says it is stable, must be what the full path gives; and what the join
// appends for the page is what the full path gives, whichever way it went.
struct Tally {
    int pages = 0;
    int stable = 0;

    void check(const QByteArray &source, const std::string &origin)
    {
        // Parses source as a whole page and then compares three results: its body markup, what the
        // full path gives for that markup, and what the join actually appends.
        auto page = HtmlDocument::parse(source);
        const QByteArray markup = page->bodyMarkup();
        const QByteArray full = reparsed(markup);
        ++pages;
        // Only pages the check accepts are held to reproducing their own markup. Refused pages may
        // differ, because the join then goes the full path.
        if (checkSaysStable(*page)) {
            ++stable;
            EXPECT_EQ(full, markup) << "said stable, but the full path differs: " << origin << "\n" << source.toStdString();
        }
        EXPECT_EQ(join::bodyInsertion(*page), full) << origin;
    }
    void print(const char *corpus) const
    {
        // The guard keeps an empty corpus from dividing by zero. For example, 7 stable out of 8
        // pages prints 87.5%.
        std::printf("%s: %d of %d pages (%.1f%%) take the markup as it is\n", corpus, stable, pages, pages ? 100.0 * stable / pages : 0.0);
    }
};

// The inputs ("#data") of html5lib's tree-construction cases in one file.
std::vector<std::string> caseInputs(const std::filesystem::path &path)
{
    // Reads the whole file as bytes, so line endings and NULs in the cases reach the parser
    // untouched.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    const std::string text = contents.str();
    std::vector<std::string> inputs;
    for (std::size_t at = text.find("#data\n"); at != std::string::npos; at = text.find("\n#data\n", at)) {
        const std::size_t start = text.find('\n', at) + 1;
        const std::size_t end = text.find("\n#errors", start - 1);
        // A heading with no #errors line after it ends the scan, so a cut-off last case is
        // dropped.
        if (end == std::string::npos) {
            break;
        }
        inputs.push_back(text.substr(start, end - start));
        // The next heading is searched for from this case's #errors line onward.
        at = end;
    }
    return inputs;
}

QStringList htmlFiles(const char *folder, QDirIterator::IteratorFlags flags = QDirIterator::NoIteratorFlags)
{
    QStringList files;
    // Takes only plain files matching *.html. The flags let the Python docs be walked through
    // subfolders while the fixtures folder is read flat.
    QDirIterator found(QString::fromLatin1(folder), {QStringLiteral("*.html")}, QDir::Files, flags);
    while (found.hasNext()) {
        files.append(found.next());
    }
    // Sorted because QDirIterator's order depends on the file system; this way pages are checked
    // and reported in the same order on every run.
    files.sort();
    return files;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes, which is then checked as an empty page
    // instead of being skipped.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(StableMarkup, PagesThatReadBackAsThemselves)
{
    const struct Case {
        const char *name;
        const char *page;
    } cases[] = {
        {"paragraphs, links and formatting", "<h1 id=t>Title</h1><p>A <a href='x.html#y'>link</a> &amp; <b><i>both</i></b>&nbsp;\n"},
        {"nested lists", "<ul><li><p>one</p><ul><li>two<ol><li>three</ol></ul></li><li>four</ul>"},
        {"nested definitions", "<dl><dt>a<dd><p>b</p><dl><dt>c<dd>d</dl></dl>"},
        {"a table in a paragraph of a quirks page", "<p>before<table><tr><td>cell</table>after"},
        {"a table with its parts and white space",
            "<table>\n <caption>c</caption><colgroup> <col></colgroup>\n<thead><tr><th>h\n<tbody> <tr> <td>d</td>\n</table>"},
        {"a block in a button in a paragraph", "<p><button><div>x</div></button></p>"},
        {"a link in a cell in a link", "<a href=o><table><tr><td><a href=i>in</a></table></a>"},
        {"four equal formatting elements", "<b><b><b><b>deep</b></b></b></b>"},
        {"raw text with other end tags", "<style>a</b>b</styl</style><script>if (a < b) x = '</div>';</script><xmp><p></xmp>"},
        {"text areas and titles with markup as text", "<textarea>a</textarea><p><b></textarea><title>&lt;/title&gt;</title>"},
        {"a pre whose text starts later", "<pre>code\n\nmore</pre><pre><b>\n</b></pre>"},
        {"svg and mathml",
            "<svg viewbox=\"0 0 2 2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><clippath><path d=M0/></clippath><use xlink:href=#x "
            "/><title>t</title><foreignObject><svg></svg></foreignObject></svg><math definitionurl=u><mi>x<mglyph/></mi><mo>=</mo><mn>1</mn></math>"},
        {"comments and unknown elements", "<!-- note --><my-widget data-x=\"a&quot;b\">x</my-widget><foo =weird a\"b=1>"},
        {"forms one after the other", "<form action=a><input name=q></form><div><form><button>go</button></form></div>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = HtmlDocument::parse(c.page);
        // Both must hold for every case: the check accepts the page, and the full path really
        // returns the same bytes, which is what that acceptance relies on.
        EXPECT_TRUE(checkSaysStable(*page));
        EXPECT_EQ(reparsed(page->bodyMarkup()), page->bodyMarkup());
    }
}

// Each tree is one the full path rebuilds otherwise (differs), or one the
// check refuses to stay on the safe side of the parser's rules.
TEST(StableMarkup, TreesThatMayReadBackOtherwiseAreRefused)
{
    using Build = void (*)(Tree &);
    // differs is true where the full path gives other markup, so refusing is required. It is false
    // for trees the check refuses even though they would read back unchanged.
    const struct Case {
        const char *name;
        Build build;
        bool differs;
    } cases[] = {
        {"a block in a paragraph",
            [](Tree &t) {
                // The parser closes an open p when a div starts, so the serialized p with a div
                // inside reads back as separate elements.
                t.nested(t.body, {"p", "div"});
            },
            true},
        {"a paragraph in a paragraph",
            [](Tree &t) {
                t.nested(t.body, {"p", "span", "p"});
            },
            true},
        {"a rule in a paragraph",
            [](Tree &t) {
                t.nested(t.body, {"p", "hr"});
            },
            true},
        {"a list item in a list item",
            [](Tree &t) {
                t.nested(t.body, {"li", "div", "li"});
            },
            true},
        {"a definition in a term",
            [](Tree &t) {
                // A dd start tag closes an open dt, so this nesting cannot survive a reparse.
                t.nested(t.body, {"dt", "dd"});
            },
            true},
        {"a heading in a heading",
            [](Tree &t) {
                t.nested(t.body, {"h1", "h2"});
            },
            true},
        {"a button in a button",
            [](Tree &t) {
                t.nested(t.body, {"button", "span", "button"});
            },
            true},
        {"a link in a link",
            [](Tree &t) {
                t.nested(t.body, {"a", "span", "a"});
            },
            true},
        {"nobr in nobr",
            [](Tree &t) {
                t.nested(t.body, {"nobr", "nobr"});
            },
            true},
        {"an option in an option",
            [](Tree &t) {
                t.nested(t.body, {"option", "option"});
            },
            true},
        {"ruby text closing a paragraph",
            [](Tree &t) {
                t.nested(t.body, {"ruby", "p", "rt"});
            },
            true},
        {"a form in a form",
            [](Tree &t) {
                t.nested(t.body, {"form", "div", "form"});
            },
            true},
        {"a form in a table",
            [](Tree &t) {
                // Refused even though the markup reads back the same, as differs being false
                // records.
                t.nested(t.body, {"table", "form"});
            },
            false},
        {"a cell without a table", [](Tree &t) { t.nested(t.body, {"td"}); }, true},
        {"a row without a table body",
            [](Tree &t) {
                // On reparse the parser inserts a tbody between table and tr, so the markup gains
                // an element.
                t.nested(t.body, {"table", "tr", "td"});
            },
            true},
        {"a row in a caption",
            [](Tree &t) {
                t.nested(t.body, {"table", "caption", "tr"});
            },
            true},
        {"a block in a table",
            [](Tree &t) {
                // Content that is not table content inside a table is moved out in front of the
                // table on reparse.
                t.nested(t.body, {"table", "div"});
            },
            true},
        {"text in a row",
            [](Tree &t) {
                t.text(t.nested(t.body, {"table", "tbody", "tr"}), "x");
            },
            true},
        {"a script in a column group",
            [](Tree &t) {
                t.nested(t.body, {"table", "colgroup", "script"});
            },
            true},
        {"CR in text", [](Tree &t) { t.text(t.body, "a\rb"); }, true},
        {"NUL in text", [](Tree &t) { t.text(t.body, std::string_view("a\0b", 3)); }, true},
        {"CR in an attribute",
            [](Tree &t) {
                // The parser's input stream turns CR into LF, so a raw CR in an attribute value
                // cannot come back.
                t.element(t.body, "p", {{"title", "a\rb"}});
            },
            true},
        {"a capital in an attribute name",
            [](Tree &t) {
                // The tokenizer lowercases attribute names, so Title would read back as title.
                t.element(t.body, "p", {{"Title", "x"}});
            },
            true},
        {"an attribute twice",
            [](Tree &t) {
                // On reparse the tokenizer keeps only the first of a repeated attribute, so the
                // second id is lost.
                t.element(t.body, "p", {{"id", "a"}, {"id", "b"}});
            },
            true},
        {"a capital in an element name", [](Tree &t) { t.element(t.body, "myWidget"); }, true},
        {"a space in an element name", [](Tree &t) { t.element(t.body, "my widget"); }, true},
        {"a comment beginning with >", [](Tree &t) { t.comment(t.body, ">x"); }, true},
        {"a comment holding --", [](Tree &t) { t.comment(t.body, "a--b"); }, false},
        {"a comment ending with -", [](Tree &t) { t.comment(t.body, "a-"); }, false},
        {"a style holding its end tag", [](Tree &t) { t.text(t.element(t.body, "style"), "a</STYLE>b"); }, true},
        {"a style's text in two nodes",
            [](Tree &t) {
                Node *s = t.element(t.body, "style");
                // Neither text holds a full end tag on its own, but written one after the other
                // they make a</style>b, which ends the style early. The check must therefore look
                // across adjacent text nodes.
                t.text(s, "a</");
                t.text(s, "style>b");
            },
            true},
        {"an element in a title",
            [](Tree &t) {
                t.nested(t.body, {"title", "b"});
            },
            true},
        {"a script holding <!--",
            [](Tree &t) {
                // <!--<script> puts the tokenizer into an escaped script state, so the </script>
                // written after it does not end the script, and the p that follows is read as
                // script text.
                t.text(t.element(t.body, "script"), "<!--<script>");
                t.text(t.element(t.body, "p"), "swallowed");
            },
            true},
        {"a pre beginning with a newline", [](Tree &t) { t.text(t.element(t.body, "pre"), "\nx"); }, true},
        {"a text area beginning with a newline", [](Tree &t) { t.text(t.element(t.body, "textarea"), "\nx"); }, true},
        {"a listing beginning with an empty text",
            [](Tree &t) {
                Node *l = t.element(t.body, "listing");
                // The empty text comes first, so the newline that the parser drops right after
                // <listing> sits in the second node. The check must not judge only the first text
                // node.
                t.text(l, "");
                t.text(l, "\nx");
            },
            true},
        {"an HTML element in SVG", [](Tree &t) { t.element(t.element(t.body, "svg", {}, Namespace::Svg), "span"); }, true},
        {"an SVG element in an SVG description",
            [](Tree &t) {
                Node *svg = t.element(t.body, "svg", {}, Namespace::Svg);
                t.element(t.element(svg, "desc", {}, Namespace::Svg), "circle", {}, Namespace::Svg);
            },
            false}, // read back as an HTML element, which writes the same
        {"an SVG element named as HTML", [](Tree &t) { t.element(t.element(t.body, "svg", {}, Namespace::Svg), "div", {}, Namespace::Svg); }, true},
        {"an SVG element or attribute named in lower case",
            [](Tree &t) {
                // In SVG the parser renames viewbox to viewBox and clippath to clipPath, so
                // lower-case names read back changed.
                Node *svg = t.element(t.body, "svg", {{"viewbox", "0 0 1 1"}}, Namespace::Svg);
                t.element(svg, "clippath", {}, Namespace::Svg);
            },
            true},
        {"a MathML element in a MathML identifier",
            [](Tree &t) {
                Node *mi = t.element(t.element(t.body, "math", {}, Namespace::MathMl), "mi", {}, Namespace::MathMl);
                t.element(mi, "mn", {}, Namespace::MathMl);
            },
            false},
        {"a MathML annotation", [](Tree &t) { t.element(t.element(t.body, "math", {}, Namespace::MathMl), "annotation-xml", {}, Namespace::MathMl); }, false},
        {"a template", [](Tree &t) { t.element(t.body, "template"); }, false},
        {"a select",
            [](Tree &t) {
                t.nested(t.body, {"select", "option"});
            },
            false},
        {"plaintext",
            [](Tree &t) {
                // After a plaintext start tag everything is text, so the p written next reads back
                // as characters rather than an element.
                t.element(t.body, "plaintext");
                t.element(t.body, "p");
            },
            true},
        {"an image element", [](Tree &t) { t.element(t.body, "image"); }, true},
        {"a body in the body", [](Tree &t) { t.element(t.body, "body"); }, true},
        {"more open elements than the parser keeps",
            [](Tree &t) {
                Node *node = t.body;
                // 600 nested divs. The expectation below holds that the full path rebuilds a tree
                // this deep differently.
                for (int depth = 0; depth < 600; ++depth) {
                    node = t.element(node, "div");
                }
            },
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new Tree for each case, so every case builds into its own blank page.
        Tree tree;
        c.build(tree);
        // Every tree in this table must be refused, whatever its differs value says.
        EXPECT_FALSE(checkSaysStable(*tree.page));
        const QByteArray markup = tree.page->bodyMarkup();
        // differs pins down which refusals are forced. If a differing tree starts reading back
        // unchanged, or a false case starts to differ, this line fails.
        EXPECT_EQ(reparsed(markup) != markup, c.differs) << markup.toStdString();
    }
}

TEST(StableMarkup, FramesetPageIsRefused)
{
    // A frameset page has a frameset where a body would be, and the check must refuse it.
    auto page = HtmlDocument::parse("<frameset><frame src=a></frameset>");
    EXPECT_FALSE(checkSaysStable(*page));
}

// Four corpora, each with its own Tally and printed rate. Every page is held to both of the
// Tally's expectations.
TEST(StableMarkup, SaysStableOnlyWhereTheFullPathAgrees)
{
    Tally fixtures;
    for (const QString &path : htmlFiles(s_fixtures)) {
        fixtures.check(fileBytes(path), path.toStdString());
    }
    fixtures.print("fixtures");

    Tally html5lib;
    // The error_code overload makes a missing html5lib folder give an empty iteration instead of
    // throwing.
    std::error_code absent;
    for (const auto &entry : std::filesystem::directory_iterator(s_treeConstruction, absent)) {
        if (entry.path().extension() == ".dat") {
            for (const std::string &input : caseInputs(entry.path())) {
                // The .dat file name is the origin printed with any failure from that file's
                // inputs.
                html5lib.check(QByteArray::fromStdString(input), entry.path().filename().string());
            }
        }
    }
    html5lib.print("html5lib tree-construction inputs");

    Tally soup;
    // A fixed seed gives the same 10000 pages on every run, so any failure can be reproduced.
    test::TagSoup generator(20261213);
    for (int index = 0; index < 10000; ++index) {
        std::string page;
        // The generator's pieces are simply joined into one page here; this test never cuts a page
        // down.
        for (const std::string &piece : generator.page()) {
            page += piece;
        }
        soup.check(QByteArray::fromStdString(page), "tag soup page " + std::to_string(index));
    }
    soup.print("tag soup");

    Tally python;
    for (const QString &path : htmlFiles(s_pythonDocs, QDirIterator::Subdirectories)) {
        python.check(fileBytes(path), path.toStdString());
    }
    python.print("python3.11-doc");
}
