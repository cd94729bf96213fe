#include "join/engine/serializer.h"
#include "join/engine/treebuilder.h"

#include <gtest/gtest.h>

#include <QString>

using namespace folioweld::engine;

namespace {

const Node *childElement(const Node *parent, Tag tag)
{
    for (const Node *child = parent->firstChild; child; child = child->nextSibling) {
        if (child->isHtml(tag)) {
            return child;
        }
    }
    return nullptr;
}

QByteArray innerHtml(const Document &document, const Node *node)
{
    QByteArray out;
    Serializer(document, out).serializeChildren(node);
    return out;
}

QString bodyOf(const QByteArray &page)
{
    const QByteArray html = "<body>" + page;
    Document document;
    TreeBuilder::parseDocument(std::string_view(html.constData(), std::size_t(html.size())), document);
    const Node *body = childElement(childElement(document.root(), Tag::Html), Tag::Body);
    return QString::fromUtf8(innerHtml(document, body));
}

} // namespace

TEST(Serializer, WritesTheBodyAsTheHtmlStandardDoes)
{
    const struct Case {
        const char *name;
        QByteArray page;
        QString body;
    } cases[] = {
        {"text escaping", "<p>a &amp; b &lt; c &gt; d&nbsp;e \"q\" 'r'</p>", u"<p>a &amp; b &lt; c &gt; d&nbsp;e \"q\" 'r'</p>"_qs},
        {"attribute escaping", "<p title='a \"b\" &amp; <c> &nbsp;'>x</p>", u"<p title=\"a &quot;b&quot; &amp; &lt;c&gt; &nbsp;\">x</p>"_qs},
        {"duplicate attribute keeps the first", "<p a=1 A=2 b>x</p>", u"<p a=\"1\" b=\"\">x</p>"_qs},
        {"void elements have no end tag", "<p>a<br/>b<img src=x><input><hr></p>", u"<p>a<br>b<img src=\"x\"><input></p><hr><p></p>"_qs},
        {"raw text of style and script", "<style>a<b>&amp;</style><script>if (a<b && c>d) x=\"&amp;\"</script>",
            u"<style>a<b>&amp;</style><script>if (a<b && c>d) x=\"&amp;\"</script>"_qs},
        {"references in raw text stay as written after a foreign end tag",
            "<style>&lt;/style&gt;&lt;img src=x onerror=alert(1)&gt;</b></style><xmp>&amp;</i></xmp>",
            u"<style>&lt;/style&gt;&lt;img src=x onerror=alert(1)&gt;</b></style><xmp>&amp;</i></xmp>"_qs},
        {"style in SVG is escaped", "<svg><style>&lt;img src=x onerror=alert(1)&gt;</style></svg>",
            u"<svg><style>&lt;img src=x onerror=alert(1)&gt;</style></svg>"_qs},
        {"SVG names in their proper case",
            "<svg viewbox=\"0 0 1 1\"><foreignobject><div>x</div></foreignobject><lineargradient gradientunits=u></lineargradient></svg>",
            u"<svg viewBox=\"0 0 1 1\"><foreignObject><div>x</div></foreignObject><linearGradient gradientUnits=\"u\"></linearGradient></svg>"_qs},
        {"MathML and foreign attributes", "<math definitionurl=x><mi xlink:href=y xml:lang=en xmlns:xlink=z>1</mi></math>",
            u"<math definitionURL=\"x\"><mi xlink:href=\"y\" xml:lang=\"en\" xmlns:xlink=\"z\">1</mi></math>"_qs},
        {"the xmlns attribute has no prefix", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", u"<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"_qs},
        {"an SVG name in HTML is lower case", "<clipPath>x</clipPath>", u"<clippath>x</clippath>"_qs},
        {"template content", "<template><tr><td>x</td></tr></template>", u"<template><tr><td>x</td></tr></template>"_qs},
        {"nested template content", "<template><template><b>&amp;</b></template>x</template>y", u"<template><template><b>&amp;</b></template>x</template>y"_qs},
        {"table gets its tbody", "<table><tr><td>a</table>", u"<table><tbody><tr><td>a</td></tr></tbody></table>"_qs},
        {"foster parenting", "<table><b>f</b><tr><td>c</td></tr></table>", u"<b>f</b><table><tbody><tr><td>c</td></tr></tbody></table>"_qs},
        // Browsers drop a NUL in the text of HTML elements and read it as U+FFFD in attribute values.
        {"NUL bytes", QByteArray("<p title=\"a\0b\">\0\0abc\0yz</p>", 27), u"<p title=\"a\uFFFDb\">abcyz</p>"_qs},
        {"comment", "<!-- c -- d -->", u"<!-- c -- d -->"_qs},
        {"noscript is raw text: the page is parsed with scripting enabled", "<noscript><p>x&amp;</p></noscript>", u"<noscript><p>x&amp;</p></noscript>"_qs},
        {"text in noscript is written as it is", "<noscript>a<b</noscript>", u"<noscript>a<b</noscript>"_qs},
        {"textarea and title escape their text", "<textarea>&lt;/textarea&gt;</textarea><title>a&amp;b</title>",
            u"<textarea>&lt;/textarea&gt;</textarea><title>a&amp;b</title>"_qs},
        {"text after a form's last element stays in the form", "<form><input>text after</form>", u"<form><input>text after</form>"_qs},
        {"one leading line feed of pre is dropped", "<pre>\n\nx</pre>", u"<pre>\nx</pre>"_qs},
        {"adoption agency", "<b>1<p>2</b>3</p>", u"<b>1</b><p><b>2</b>3</p>"_qs},
        {"character references", "<p>&copy; &#x41; &notanentity; &amp</p>", u"<p>\u00A9 A \u00ACanentity; &amp;</p>"_qs},
        {"plaintext", "<plaintext><b>&amp;", u"<plaintext><b>&amp;</plaintext>"_qs},
        {"custom element", "<my-el Foo=1></my-el>", u"<my-el foo=\"1\"></my-el>"_qs},
        {"odd attribute name", "<p a\"b=1>x</p>", u"<p a\"b=\"1\">x</p>"_qs},
        {"a checkbox keeps its one attribute", "<input type=\"checkbox\" checked />", u"<input type=\"checkbox\" checked=\"\">"_qs},
        {"relative src stays as written", "<img src=\"images/a.png\"><a href=\"../b.htm\">b</a>", u"<img src=\"images/a.png\"><a href=\"../b.htm\">b</a>"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bodyOf(c.page).toStdString(), c.body.toStdString());
    }
}

TEST(Serializer, EscapingRules)
{
    QByteArray text;
    // U+00E0 and U+95E0 end in the byte A0, which only U+00A0 turns into &nbsp;.
    const QByteArray input("&<>\"'\xC2\xA0\xC2\xA9\xC3\xA0\xE9\x97\xA0");
    appendEscapedText(text, input.constData(), input.size());
    EXPECT_EQ(text, QByteArray("&amp;&lt;&gt;\"'&nbsp;\xC2\xA9\xC3\xA0\xE9\x97\xA0"));
    QByteArray attribute;
    appendEscapedAttributeValue(attribute, input.constData(), input.size());
    EXPECT_EQ(attribute, QByteArray("&amp;&lt;&gt;&quot;'&nbsp;\xC2\xA9\xC3\xA0\xE9\x97\xA0"));
}

TEST(Serializer, WholeDocumentWithItsDoctype)
{
    Document document;
    TreeBuilder::parseDocument("<!DOCTYPE html><!--a--><title>t</title><p>x", document);
    QByteArray out;
    Serializer(document, out).serializeNode(document.root());
    EXPECT_EQ(out, QByteArray("<!DOCTYPE html><!--a--><html><head><title>t</title></head><body><p>x</p></body></html>"));
}

TEST(Serializer, FragmentAndAppendedMarkup)
{
    Document document;
    const Node *fragment = TreeBuilder::parseFragment("<td>a</td><tr>b", document, FragmentContext{Namespace::Html, "body", QuirksMode::Quirks});
    EXPECT_EQ(innerHtml(document, fragment), QByteArray("ab"));

    Document page;
    TreeBuilder::parseDocument("<p>1</p>", page);
    const Node *html = childElement(page.root(), Tag::Html);
    const Node *body = childElement(html, Tag::Body);
    const std::vector<QByteArray> appended{"<i>2</i>", "3"};
    QByteArray out;
    Serializer serializer(page, out);
    serializer.setAppended(body, &appended);
    serializer.serializeNode(html);
    EXPECT_EQ(out, QByteArray("<html><head></head><body><p>1</p><i>2</i>3</body></html>"));
    EXPECT_EQ(innerHtml(page, body), QByteArray("<p>1</p>"));
}

// The walk keeps its own stack: a tree far deeper than the parser ever builds
// is written without exhausting the call stack.
TEST(Serializer, DeepTreeWithoutRecursion)
{
    Document document;
    constexpr int depth = 200000;
    Node *parent = document.createElement(Namespace::Html, Tag::Div);
    document.appendChild(document.root(), parent);
    for (int level = 1; level < depth; ++level) {
        Node *child = document.createElement(Namespace::Html, Tag::Div);
        document.appendChild(parent, child);
        parent = child;
    }
    document.appendChild(parent, document.createText("x"));
    QByteArray out;
    Serializer(document, out).serializeChildren(document.root());
    EXPECT_EQ(out.size(), qsizetype(depth) * 11 + 1);
    EXPECT_TRUE(out.startsWith("<div><div>"));
    EXPECT_TRUE(out.endsWith("</div></div>"));
    EXPECT_EQ(out.indexOf('x'), qsizetype(depth) * 5);
}
