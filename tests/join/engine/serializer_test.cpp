// The serializer over the engine's document tree: escaping, raw text, void
// elements, template contents, foreign names, and any nesting depth.
#include "join/engine/serializer.h"
#include "join/engine/treebuilder.h"

#include <gtest/gtest.h>

using namespace folioweld::engine;

namespace {

// innerHTML of a body fragment, as the join parses and writes each page.
QByteArray bodyMarkup(std::string_view html)
{
    Document document;
    const Node *fragment = TreeBuilder::parseFragment(html, document, FragmentContext{Namespace::Html, "body", QuirksMode::Quirks});
    QByteArray out;
    Serializer(document, out).serializeChildren(fragment);
    return out;
}

struct Case {
    const char *name;
    const char *html;
    const char *markup; // as Chromium's innerHTML gives it
};

const Case s_cases[] = {
    {"text escapes &, <, > and the no-break space",
        "a&amp;b&lt;c&gt;d\xC2\xA0"
        "e\"f'",
        "a&amp;b&lt;c&gt;d&nbsp;e\"f'"},
    {"attribute values escape the double quote too", "<p title='a\"b&amp;&lt;&gt;\xC2\xA0'>", "<p title=\"a&quot;b&amp;&lt;&gt;&nbsp;\"></p>"},
    {"raw text elements keep their text as it is",
        "<style>a<b&amp;</style><script>1<2</script><xmp>&</xmp><iframe><i></iframe><noembed><b></noembed><noframes><u></noframes>",
        "<style>a<b&amp;</style><script>1<2</script><xmp>&</xmp><iframe><i></iframe><noembed><b></noembed><noframes><u></noframes>"},
    {"noscript is raw text with scripting, but not inside a template's contents",
        "<noscript><b>&amp;</b></noscript><template><noscript><b>x</b></noscript></template>",
        "<noscript><b>&amp;</b></noscript><template><noscript>&lt;b&gt;x&lt;/b&gt;</noscript></template>"},
    {"plaintext takes the rest of the page as it is", "<plaintext></plaintext>&", "<plaintext></plaintext>&</plaintext>"},
    {"void elements have no end tag", "<br><img src=x><input><hr><wbr><p>a</p>", "<br><img src=\"x\"><input><hr><wbr><p>a</p>"},
    {"a template writes its contents", "<template><td>cell</td></template>", "<template><td>cell</td></template>"},
    {"foreign names keep their case and namespaces their prefix",
        "<svg viewbox='0 0 1 1' xlink:href=u xml:lang=en xmlns:xlink=x><clippath/><foreignobject><p>a</p></foreignobject></svg><math definitionurl=d></math>",
        "<svg viewBox=\"0 0 1 1\" xlink:href=\"u\" xml:lang=\"en\" xmlns:xlink=\"x\"><clipPath></clipPath><foreignObject><p>a</p></foreignObject></svg>"
        "<math definitionURL=\"d\"></math>"},
    {"comments are written as they are", "<!--a<b>&-->", "<!--a<b>&-->"},
};

TEST(Serializer, WritesMarkupAsChromium)
{
    for (const Case &c : s_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bodyMarkup(c.html), QByteArray(c.markup));
    }
}

TEST(Serializer, OuterMarkupIncludesTheElement)
{
    Document document;
    const Node *fragment = TreeBuilder::parseFragment("<p id=a>x<br></p>", document, FragmentContext());
    QByteArray out;
    Serializer(document, out).serializeNode(fragment->firstChild);
    EXPECT_EQ(out, QByteArray("<p id=\"a\">x<br></p>"));
}

// A tree built by hand can be deeper than the parser makes; the walk keeps its own stack.
TEST(Serializer, WritesAnyDepthWithoutRecursion)
{
    constexpr int depth = 200000;
    Document document;
    Node *parent = document.createFragment();
    Node *root = parent;
    for (int i = 0; i < depth; ++i) {
        Node *child = document.createElement(Namespace::Html, Tag::B);
        document.appendChild(parent, child);
        parent = child;
    }
    QByteArray out;
    Serializer(document, out).serializeChildren(root);
    EXPECT_EQ(out.size(), qsizetype(depth) * 7);
    EXPECT_TRUE(out.startsWith("<b><b>"));
    EXPECT_TRUE(out.endsWith("</b></b>"));
}

} // namespace
