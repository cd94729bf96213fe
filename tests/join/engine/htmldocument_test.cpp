/*
 * Tests HtmlDocument, either made blank or parsed from bytes, and appending through
 * body().insertAdjacentHTML. Each appended piece is parsed on its own in body context. Only
 * "beforeend", in any letter case, on the body is accepted; the other rejected positions and
 * targets tested throw app::Failure and leave the tree as it was. Results are compared as
 * serialized strings from outerHTML, InnerHTML or bodyMarkup. The depth tests show that very deep
 * input keeps every element while the tree's depth stays bounded.
 */
#include "join/engine/htmldocument.h"

#include "app/core/failure.h"

#include <gtest/gtest.h>

using namespace folioweld;
using join::HtmlDocument;

namespace {

// Repeats the opening tags depth times and adds the inner text with no closing tags, so
// nested("<b>", 2) is "<b><b>x" and closing is left to the parser.
QByteArray nested(const char *open, int depth, const char *inner = "x")
{
    return QByteArray(open).repeated(depth) + inner;
}

} // namespace

TEST(HtmlDocument, BlankPageIsTheEmptyDocument)
{
    auto blank = HtmlDocument::blank();
    EXPECT_EQ(blank->documentElement().outerHTML(), u"<html><head></head><body></body></html>"_qs);
    EXPECT_EQ(blank->body().InnerHTML(), QString());
    EXPECT_EQ(blank->body().outerHTML(), u"<body></body>"_qs);
}

TEST(HtmlDocument, AppendedBodiesFollowInOrderWithNothingBetween)
{
    auto result = HtmlDocument::blank();
    // The final empty piece must add nothing to the body.
    const QString pieces[] = {u"<h1>A</h1>\n<p>one</p>"_qs, u"text of B"_qs, u"<b>unclosed"_qs, u"<i>C</i>"_qs, QString()};
    for (const QString &piece : pieces) {
        // "beforeEnd" here, "beforeend" and "BEFOREEND" below: the position is matched without
        // regard to letter case.
        result->body().insertAdjacentHTML(u"beforeEnd"_qs, piece);
    }
    // Each piece is parsed on its own: the unclosed <b> of one never wraps the next.
    const QString body = u"<h1>A</h1>\n<p>one</p>text of B<b>unclosed</b><i>C</i>"_qs;
    EXPECT_EQ(result->body().InnerHTML(), body);
    EXPECT_EQ(result->documentElement().outerHTML(), u"<html><head></head><body>"_qs + body + u"</body></html>"_qs);
    EXPECT_EQ(result->documentElement().InnerHTML(), u"<head></head><body>"_qs + body + u"</body>"_qs);
}

TEST(HtmlDocument, AppendingParsesInBodyContext)
{
    const struct Case {
        const char *name;
        QString markup;
        QString appended;
    } cases[] = {
        {"table parts without a table", u"<td>x</td><p>y"_qs, u"x<p>y</p>"_qs},
        {"frameset is ignored", u"<frameset><frame></frameset>z"_qs, u"z"_qs},
        {"head elements stay", u"<title>t</title><meta charset=x>"_qs, u"<title>t</title><meta charset=\"x\">"_qs},
        {"relative src stays as written", u"<IMG SRC=\"pics/x.png\">"_qs, u"<img src=\"pics/x.png\">"_qs},
        {"whole page markup", u"<!DOCTYPE html><html><head><title>h</title></head><body class=c><p>p</p></body></html>"_qs, u"<title>h</title><p>p</p>"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = HtmlDocument::blank();
        result->body().insertAdjacentHTML(u"beforeend"_qs, c.markup);
        EXPECT_EQ(result->body().InnerHTML(), c.appended);
    }
}

TEST(HtmlDocument, AppendingAfterTheBodyOfALoadedPage)
{
    auto page = HtmlDocument::parse("<html><head><title>t</title></head><body id=b><p>first</p></body></html>");
    page->body().insertAdjacentHTML(u"BEFOREEND"_qs, u"<p>second</p>"_qs);
    EXPECT_EQ(page->documentElement().outerHTML(), u"<html><head><title>t</title></head><body id=\"b\"><p>first</p><p>second</p></body></html>"_qs);
}

TEST(HtmlDocument, OnlyBeforeEndOnTheBodyIsSupported)
{
    auto page = HtmlDocument::blank();
    for (const QString &where : {u"afterBegin"_qs, u"beforeBegin"_qs, u"afterEnd"_qs, u"nonsense"_qs}) {
        SCOPED_TRACE(where.toStdString());
        EXPECT_THROW(page->body().insertAdjacentHTML(where, u"<p>x</p>"_qs), app::Failure);
    }
    // The position is valid here, but the target is the root element rather than the body, so the
    // call still throws.
    EXPECT_THROW(page->documentElement().insertAdjacentHTML(u"beforeEnd"_qs, u"<p>x</p>"_qs), app::Failure);
    // The body is still empty, so none of the rejected calls changed the tree before throwing.
    EXPECT_EQ(page->body().InnerHTML(), QString());
}

TEST(HtmlDocument, FramesetPageHasTheFramesetAsItsBody)
{
    const struct Case {
        const char *name;
        QByteArray page;
        QString html;
    } cases[] = {
        {"frameset page", "<html><frameset cols=\"50%,50%\"><frame src=a.htm><frame src=b.htm></frameset></html>",
            u"<html><head></head><frameset cols=\"50%,50%\"><frame src=\"a.htm\"><frame src=\"b.htm\"><p>added</p></frameset></html>"_qs},
        {"frameset replacing an implied body", "<div></div><frameset><frame src=f></frameset>",
            u"<html><head></head><frameset><frame src=\"f\"><p>added</p></frameset></html>"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // On a frameset page body() returns the frameset, so the appended paragraph lands inside
        // it, after the frames.
        auto page = HtmlDocument::parse(c.page);
        page->body().insertAdjacentHTML(u"beforeEnd"_qs, u"<p>added</p>"_qs);
        EXPECT_EQ(page->documentElement().outerHTML(), c.html);
    }
}

// No page is refused for its depth: beyond 512 open elements a new element
// goes into the parent of the current node, as Chromium does, so every
// element and the text are kept and the tree stays about 512 deep.
TEST(HtmlDocument, DeepNestingIsKeptAsChromiumKeepsIt)
{
    constexpr int depth = 100000;
    for (const char *open : {"<div>", "<span>", "<b><i>", "<svg><g>"}) {
        SCOPED_TRACE(open);
        auto page = HtmlDocument::parse(nested(open, depth, "core"));
        const QByteArray body = page->bodyMarkup();
        // Takes the open string up to its first '>', so "<b><i>" gives "<b>" and "<svg><g>" gives
        // "<svg>". Counting that one tag checks that no element was dropped.
        const QByteArray first = QByteArray(open).left(QByteArray(open).indexOf('>') + 1);
        EXPECT_EQ(body.count(first), depth);
        EXPECT_TRUE(body.contains("core"));
        // A first closing tag within about 600 opening tags' worth of bytes shows that the nesting
        // was flattened rather than kept 100000 deep.
        EXPECT_LT(body.indexOf("</"), 600 * QByteArray(open).size());
    }
}

TEST(HtmlDocument, DeepMarkupIsAppendedWhole)
{
    auto result = HtmlDocument::blank();
    result->body().insertAdjacentHTML(u"beforeEnd"_qs, QString::fromLatin1(nested("<div>", 5000)));
    result->body().insertAdjacentHTML(u"beforeEnd"_qs, u"<p>after</p>"_qs);
    const QString body = result->body().InnerHTML();
    EXPECT_EQ(body.count(u"<div>"_qs), 5000);
    EXPECT_TRUE(body.endsWith(u"</div><p>after</p>"_qs));
}

TEST(HtmlDocument, DeepButAllowedNestingSerializesCompletely)
{
    // The depth stays below 512 so that no element is moved to its parent; every span then
    // serializes nested and closed in order.
    const int depth = 512 - 4;
    auto page = HtmlDocument::parse(nested("<span>", depth, "core"));
    const QString body = page->body().InnerHTML();
    EXPECT_EQ(body, u"<span>"_qs.repeated(depth) + u"core"_qs + u"</span>"_qs.repeated(depth));
}
