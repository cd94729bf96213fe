/*
 * Checks that parsing a page and writing back its body's inner markup gives what the HTML
 * standard's serialization gives, over escaping, raw text, foreign names, tree-building
 * corrections, NUL bytes and character references. Each table case goes through bodyOf, so parsing
 * and serialization are tested together, and a wrong answer may come from either. A second test
 * calls the two byte-level escaping helpers directly on UTF-8 input.
 */
#include "join/engine/htmldocument.h"
#include "join/engine/htmlserializer.h"

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

QString bodyOf(const QByteArray &page)
{
    // The leading body start tag makes the page's content land in the body, so a first element
    // such as style stays in the body instead of the head, and only the body's children come back.
    return join::HtmlDocument::parse("<body>" + page)->body().InnerHTML();
}

} // namespace

TEST(Serializer, WritesTheBodyAsTheHtmlStandardDoes)
{
    // One row per construct, named so that SCOPED_TRACE says which row failed; rows can be added
    // without touching the loop.
    const struct Case {
        const char *name;
        // Raw bytes rather than a C string, so a row can hold NUL bytes by giving its length, as
        // the NUL row does with 27.
        QByteArray page;
        // The expected inner markup of the body. In the void-element row, hr closes the open p,
        // and the later end tag of p then opens and closes an empty p, which is why the expected
        // markup ends with an empty p element.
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
        {"an SVG name in HTML is lower case", "<clipPath>x</clipPath>", u"<clippath>x</clippath>"_qs},
        {"template content", "<template><tr><td>x</td></tr></template>", u"<template><tr><td>x</td></tr></template>"_qs},
        {"table gets its tbody", "<table><tr><td>a</table>", u"<table><tbody><tr><td>a</td></tr></tbody></table>"_qs},
        {"foster parenting", "<table><b>f</b><tr><td>c</td></tr></table>", u"<b>f</b><table><tbody><tr><td>c</td></tr></tbody></table>"_qs},
        // Browsers drop a NUL in text; modest's own dropping corrupts what follows it.
        {"NUL bytes", QByteArray("<p title=\"a\0b\">\0\0abc\0yz</p>", 27), u"<p title=\"a\uFFFDb\">\uFFFD\uFFFDabc\uFFFDyz</p>"_qs},
        {"comment", "<!-- c -- d -->", u"<!-- c -- d -->"_qs},
        {"noscript is markup: no script runs", "<noscript><p>x&amp;</p></noscript>", u"<noscript><p>x&amp;</p></noscript>"_qs},
        {"text after a form's last element stays in the form", "<form><input>text after</form>", u"<form><input>text after</form>"_qs},
        {"one leading line feed of pre is dropped", "<pre>\n\nx</pre>", u"<pre>\nx</pre>"_qs},
        {"adoption agency", "<b>1<p>2</b>3</p>", u"<b>1</b><p><b>2</b>3</p>"_qs},
        {"character references", "<p>&copy; &#x41; &notanentity; &amp</p>", u"<p>\u00A9 A \u00ACanentity; &amp;</p>"_qs},
        {"plaintext", "<plaintext><b>&amp;", u"<plaintext><b>&amp;</plaintext>"_qs},
        {"custom element", "<my-el Foo=1></my-el>", u"<my-el foo=\"1\"></my-el>"_qs},
        {"odd attribute name", "<p a\"b=1>x</p>", u"<p a\"b=\"1\">x</p>"_qs},
        {"relative src stays as written", "<img src=\"images/a.png\"><a href=\"../b.htm\">b</a>", u"<img src=\"images/a.png\"><a href=\"../b.htm\">b</a>"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string so that gtest prints both whole texts when they differ.
        EXPECT_EQ(bodyOf(c.page).toStdString(), c.body.toStdString());
    }
}

TEST(Serializer, EscapingRules)
{
    QByteArray text;
    // U+00E0 and U+95E0 end in the byte A0, which only U+00A0 turns into &nbsp;.
    const QByteArray input("&<>\"'\xC2\xA0\xC2\xA9\xC3\xA0\xE9\x97\xA0");
    // Appends to the given array and works on bytes, so a multi-byte character passes through
    // unchanged unless it is the no-break space.
    join::appendEscapedText(text, input.constData(), input.size());
    EXPECT_EQ(text, QByteArray("&amp;&lt;&gt;\"'&nbsp;\xC2\xA9\xC3\xA0\xE9\x97\xA0"));
    QByteArray attribute;
    join::appendEscapedAttributeValue(attribute, input.constData(), input.size());
    // Attribute escaping differs from text escaping only for the double quote, which becomes
    // &quot;; the single quote is left alone in both.
    EXPECT_EQ(attribute, QByteArray("&amp;&lt;&gt;&quot;'&nbsp;\xC2\xA9\xC3\xA0\xE9\x97\xA0"));
}
