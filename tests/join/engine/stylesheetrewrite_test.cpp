/*
 * Tests rewriteStyleSheet, and once rewriteDeclarations, against tables of input CSS and expected
 * output. The first test gives a StyleSheetRewrite with only the scope #s. Selectors gain that
 * scope as a prefix, body, html and :root fold into it, and at-rules that carry no selectors pass
 * through. The second test gives no scope but a url function and an id function. It expects each
 * url(...) and @import target and each id selector to go through those functions, while strings,
 * comments and property values stay as written.
 */
#include "join/engine/stylesheetrewrite.h"

#include <gtest/gtest.h>

using namespace folioweld;

TEST(StyleSheetRewrite, SelectorsAreScopedAndAtRulesKeptApart)
{
    struct Case {
        const char *name;
        const char *css;
        const char *scoped;
    } const cases[] = {
        {"type", "p { color: red }", "#s p { color: red }"},
        {"comma list", "h1, h2 > em,.x{}", "#s h1, #s h2 > em,#s .x{}"},
        {"comma inside :is", ":is(a, b) c {}", "#s :is(a, b) c {}"},
        {"body is the scope", "body { margin: 0 }", "#s { margin: 0 }"},
        {"body keeps its class", "body.dark p {}", "#s.dark p {}"},
        {"html and body", "html > body > p {}", "#s > p {}"},
        {"html drops its own", "html.js .menu {}", "#s .menu {}"},
        {":root", ":root { --c: red }", "#s { --c: red }"},
        {"bodyless name", "bodyguard {}", "#s bodyguard {}"},
        {"media", "@media (min-width: 9px) { p, body { x: y } }", "@media (min-width: 9px) { #s p, #s { x: y } }"},
        {"nested groups", "@supports (a: b) { @media print { p {} } }", "@supports (a: b) { @media print { #s p {} } }"},
        {"font-face", "@font-face { font-family: F; src: url(f.woff) }", "@font-face { font-family: F; src: url(f.woff) }"},
        {"keyframes", "@keyframes k { from { a: b } 50% { a: c } }", "@keyframes k { from { a: b } 50% { a: c } }"},
        {"page", "@page :first { margin: 1in }", "@page :first { margin: 1in }"},
        {"charset and import", "@charset \"x\"; @import 'a.css'; p{}", "@charset \"x\"; @import 'a.css'; #s p{}"},
        {"braces in strings", "p::after { content: \"}{\" } q {}", "#s p::after { content: \"}{\" } #s q {}"},
        {"attribute with comma", "a[title=\"a, b\"] {}", "#s a[title=\"a, b\"] {}"},
        {"old comment wrapper", "<!-- p {} -->", "<!-- #s p {} -->"},
        {"comment in selector", "/* c */ p /* d */ {}", "/* c */ #s p   {}"},
        {"unclosed block", "p { color: red", "#s p { color: red"},
        {"stray semicolon", "; p {}", "; #s p {}"},
    };
    // With no url or id function, urls stay as written, as the font-face case with url(f.woff)
    // shows.
    join::StyleSheetRewrite rewrite{u"#s"_qs, {}, {}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Output is compared whole, so whitespace counts. In the selector-comment case the inner
        // comment becomes one space, which leaves three spaces before the brace.
        EXPECT_EQ(join::rewriteStyleSheet(QString::fromUtf8(c.css), rewrite), QString::fromUtf8(c.scoped));
    }
}

TEST(StyleSheetRewrite, UrlsAndIdSelectorsAreRewritten)
{
    struct Case {
        const char *name;
        const char *css;
        const char *rewritten;
    } const cases[] = {
        {"bare", "a { b: url(x.png) }", "a { b: url(new/x.png) }"},
        {"quoted", "a { b: url( 'x.png' ) }", "a { b: url('new/x.png') }"},
        {"upper case", "a { b: URL(\"x.png\") }", "a { b: URL(\"new/x.png\") }"},
        {"needs quotes now", "a { b: url(x y.png) }", "a { b: url(x y.png) }"}, // malformed: left alone
        {"space in the new url", "a { b: url(space.png) }", "a { b: url(\"new/space here.png\") }"},
        {"escapes are left alone", "a { b: url(x\\).png) }", "a { b: url(x\\).png) }"},
        {"not a url function", "a { b: myurl(x.png) }", "a { b: myurl(x.png) }"},
        {"url in a string", "a::after { content: \"url(x.png)\" }", "a::after { content: \"url(x.png)\" }"},
        {"url in a comment", "/* url(x.png) */", "/* url(x.png) */"},
        {"import string", "@import \"x.css\" print;", "@import \"new/x.css\" print;"},
        {"import url", "@import url(x.css);", "@import url(new/x.css);"},
        {"font-face", "@font-face { src: url(x.woff) }", "@font-face { src: url(new/x.woff) }"},
        {"id selector", "#intro, p#x:not(#y) {}", "#P-intro, p#P-x:not(#P-y) {}"},
        {"escaped id", "#\\31 23 {}", "#P-\\31 23 {}"},
        {"hex colour is no id", "p { color: #fff }", "p { color: #fff }"},
        {"id in an attribute selector", "a[href=\"#x\"] {}", "a[href=\"#x\"] {}"},
    };
    // The url function returns the new url: x.png becomes new/x.png, and space.png becomes a url
    // containing a space, which must then be written quoted. The id function returns a prefix to
    // put before the id: P- for every id the cases use, and ? for any other id, which no expected
    // output contains.
    join::StyleSheetRewrite rewrite{QString(), [](const QString &url) { return url == u"space.png"_qs ? u"new/space here.png"_qs : u"new/"_qs + url; },
        [](const QString &id) { return id == u"123"_qs || id.size() == 1 || id == u"intro"_qs ? u"P-"_qs : u"?"_qs; }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(join::rewriteStyleSheet(QString::fromUtf8(c.css), rewrite), QString::fromUtf8(c.rewritten));
    }
    // In a declaration list, #g inside url('...') is a url, so it goes through the url function
    // and becomes new/#g instead of taking the id prefix.
    EXPECT_EQ(join::rewriteDeclarations(u"background: url(a.png) no-repeat, url('#g')"_qs, rewrite), u"background: url(new/a.png) no-repeat, url('new/#g')"_qs);
}
