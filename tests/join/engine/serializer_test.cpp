// The serializer over the engine's document tree: escaping, raw text, void
// elements, template contents, foreign names, markup appended to the body,
// and any nesting depth.
#include "join/engine/serializer.h"
#include "join/engine/treebuilder.h"

#include <gtest/gtest.h>

using namespace folioweld::engine;

namespace {

// innerHTML of a body fragment, as the join parses and writes each page.
QByteArray bodyMarkup(std::string_view html)
{
    Document document;
    // Parsed as children of a body element in quirks mode; the returned fragment node holds the
    // parsed nodes.
    const Node *fragment = TreeBuilder::parseFragment(html, document, FragmentContext{Namespace::Html, "body", QuirksMode::Quirks});
    QByteArray out;
    // Only the fragment's children are written, as innerHTML does, so no wrapping element appears.
    Serializer(document, out).serializeChildren(fragment);
    return out;
}

const Node *childElement(const Node *parent, Tag tag)
{
    // Looks only at direct children and returns the first that isHtml accepts for the tag, or
    // nullptr when none does.
    for (const Node *child = parent->firstChild; child; child = child->nextSibling) {
        if (child->isHtml(tag)) {
            return child;
        }
    }
    return nullptr;
}

// One construct: a name for SCOPED_TRACE, the markup parsed as a body fragment, and the markup
// expected back.
struct Case {
    const char *name;
    const char *html;
    const char *markup; // as Chromium's innerHTML gives it
};

// In the plaintext row, everything after the start tag is text, including the end tag written in
// the input, so the whole rest comes back as written and the element's own end tag follows it.
const Case s_cases[] = {
    {"text escapes &, <, > and the no-break space",
        "a&amp;b&lt;c&gt;d\xC2\xA0"
        "e\"f'",
        "a&amp;b&lt;c&gt;d&nbsp;e\"f'"},
    {"attribute values escape the double quote too", "<p title='a\"b&amp;&lt;&gt;\xC2\xA0'>", "<p title=\"a&quot;b&amp;&lt;&gt;&nbsp;\"></p>"},
    {"raw text elements keep their text as it is",
        "<style>a<b&amp;</style><script>1<2</script><xmp>&</xmp><iframe><i></iframe><noembed><b></noembed><noframes><u></noframes>",
        "<style>a<b&amp;</style><script>1<2</script><xmp>&</xmp><iframe><i></iframe><noembed><b></noembed><noframes><u></noframes>"},
    {"references in raw text stay as written, an end tag of another element too", "<style>&lt;/style&gt;&lt;img src=x onerror=alert(1)&gt;</b></style>",
        "<style>&lt;/style&gt;&lt;img src=x onerror=alert(1)&gt;</b></style>"},
    {"style in SVG is no raw text and is escaped", "<svg><style>&lt;img src=x onerror=alert(1)&gt;</style></svg>",
        "<svg><style>&lt;img src=x onerror=alert(1)&gt;</style></svg>"},
    {"textarea and title escape their text", "<textarea>&lt;/textarea&gt;</textarea><title>a&amp;b</title>",
        "<textarea>&lt;/textarea&gt;</textarea><title>a&amp;b</title>"},
    {"noscript is raw text with scripting, but not inside a template's contents",
        "<noscript><b>&amp;</b></noscript><template><noscript><b>x</b></noscript></template>",
        "<noscript><b>&amp;</b></noscript><template><noscript>&lt;b&gt;x&lt;/b&gt;</noscript></template>"},
    {"plaintext takes the rest of the page as it is", "<plaintext></plaintext>&", "<plaintext></plaintext>&</plaintext>"},
    {"void elements have no end tag", "<br><img src=x><input><hr><wbr><p>a</p>", "<br><img src=\"x\"><input><hr><wbr><p>a</p>"},
    {"a checkbox keeps its one attribute", "<input type=\"checkbox\" checked />", "<input type=\"checkbox\" checked=\"\">"},
    {"a template writes its contents", "<template><td>cell</td></template>", "<template><td>cell</td></template>"},
    {"foreign names keep their case and namespaces their prefix",
        "<svg viewbox='0 0 1 1' xlink:href=u xml:lang=en xmlns:xlink=x><clippath/><foreignobject><p>a</p></foreignobject></svg><math definitionurl=d></math>",
        "<svg viewBox=\"0 0 1 1\" xlink:href=\"u\" xml:lang=\"en\" xmlns:xlink=\"x\"><clipPath></clipPath><foreignObject><p>a</p></foreignObject></svg>"
        "<math definitionURL=\"d\"></math>"},
    {"the xmlns attribute has no prefix", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
    {"comments are written as they are", "<!--a<b>&-->", "<!--a<b>&-->"},
};

} // namespace

TEST(Serializer, WritesMarkupAsChromium)
{
    for (const Case &c : s_cases) {
        SCOPED_TRACE(c.name);
        // Raw bytes are compared, so a difference in any escaped character fails the row.
        EXPECT_EQ(bodyMarkup(c.html), QByteArray(c.markup));
    }
}

// Only U+00A0 becomes &nbsp;: U+00E0 and U+95E0 end in the byte A0 too. The
// escaped text goes after what the string held.
TEST(Serializer, EscapesNoOtherByteOfAMultiByteCharacter)
{
    // The trailing " end" shows that the bytes after the multi-byte characters are still written.
    const QByteArray input("&<>\"'\xC2\xA0\xC2\xA9\xC3\xA0\xE9\x97\xA0 end");
    // The output starts with text so the test can see that escaping appends rather than replaces.
    QByteArray text("held ");
    appendEscapedText(text, input.constData(), input.size());
    EXPECT_EQ(text, QByteArray("held &amp;&lt;&gt;\"'&nbsp;\xC2\xA9\xC3\xA0\xE9\x97\xA0 end"));
    QByteArray attribute;
    appendEscapedAttributeValue(attribute, input.constData(), input.size());
    EXPECT_EQ(attribute, QByteArray("&amp;&lt;&gt;&quot;'&nbsp;\xC2\xA9\xC3\xA0\xE9\x97\xA0 end"));
}

TEST(Serializer, OuterMarkupIncludesTheElementAndTheDoctype)
{
    Document document;
    // The title moves into an implied head, and the unclosed p is closed when the body ends.
    TreeBuilder::parseDocument("<!DOCTYPE html><!--a--><title>t</title><p id=a>x<br>", document);
    QByteArray out;
    // Writing the document root itself, rather than its children, gives the doctype and the
    // comment before the html element.
    Serializer(document, out).serializeNode(document.root());
    EXPECT_EQ(out, QByteArray("<!DOCTYPE html><!--a--><html><head><title>t</title></head><body><p id=\"a\">x<br></p></body></html>"));
}

// The join keeps the pages it appends beside the result's tree and writes them
// as the body's last children.
TEST(Serializer, WritesAppendedMarkupAsTheLastChildrenOfItsElement)
{
    Document page;
    TreeBuilder::parseDocument("<p>1</p>", page);
    const Node *html = childElement(page.root(), Tag::Html);
    const Node *body = childElement(html, Tag::Body);
    // The appended pieces are raw markup: the "3" and the italic element come out unescaped.
    const std::vector<QByteArray> appended{"<i>2</i>", "3"};
    QByteArray out;
    Serializer serializer(page, out);
    serializer.setAppended(body, &appended);
    serializer.serializeNode(html);
    EXPECT_EQ(out, QByteArray("<html><head></head><body><p>1</p><i>2</i>3</body></html>"));
    // appendedOffset is where the first appended piece begins in the output, after the body's own
    // children.
    EXPECT_EQ(serializer.appendedOffset(), out.indexOf("<i>"));
}

// A tree built by hand can be deeper than the parser makes; the walk keeps its own stack.
TEST(Serializer, WritesAnyDepthWithoutRecursion)
{
    constexpr int depth = 200000;
    Document document;
    // A fragment as the root, so serializeChildren writes only the chain of b elements under it.
    Node *parent = document.createFragment();
    Node *root = parent;
    for (int i = 0; i < depth; ++i) {
        Node *child = document.createElement(Namespace::Html, Tag::B);
        document.appendChild(parent, child);
        parent = child;
    }
    QByteArray out;
    Serializer(document, out).serializeChildren(root);
    // Each b writes "<b>" and "</b>", 7 bytes, so 200000 levels give 1,400,000 bytes.
    EXPECT_EQ(out.size(), qsizetype(depth) * 7);
    EXPECT_TRUE(out.startsWith("<b><b>"));
    EXPECT_TRUE(out.endsWith("</b></b>"));
}
