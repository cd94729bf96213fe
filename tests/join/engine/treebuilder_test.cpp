// The tree builder where Folioweld follows Chromium beyond html5lib's cases:
// the current <select> rules, <selectedcontent>, NUL characters, the depth
// limit, and fragments in a quirks-mode document as the join parses them.
#include "join/engine/selectedcontent.h"
#include "join/engine/treebuilder.h"
#include "treedump.h"

#include <gtest/gtest.h>

#include <string>

using namespace folioweld::engine;
using folioweld::engine::treedump::treeDump;

namespace {

// Parses a whole document and dumps it from the root, so trees start at <html>.
std::string documentTree(std::string_view html)
{
    Document document;
    TreeBuilder::parseDocument(html, document);
    return treeDump(document, document.root());
}

// Dumps only the node the fragment parse returns, so trees start at the fragment's first child
// with no <html> or <body>.
std::string fragmentTree(std::string_view html, const FragmentContext &context)
{
    Document document;
    return treeDump(document, TreeBuilder::parseFragment(html, document, context));
}

// One document case; the HTML is a string_view so cases holding NUL can give an explicit length.
struct TreeCase {
    const char *name;
    std::string_view html;
    const char *tree; // as chromium --dump-dom gives it, in html5lib's format
};

// Every tree here was checked against Chromium 156.
const TreeCase s_chromiumCases[] = {
    {"a select keeps blocks, buttons and rules, and scopes end at it", "<p><select><div>a</div><button>b</button><hr><option>c<p>d</select>e",
        "| <html>\n|   <head>\n|   <body>\n|     <p>\n|       <select>\n|         <div>\n|           \"a\"\n|         <button>\n|           \"b\"\n"
        "|         <hr>\n|         <option>\n|           \"c\"\n|           <p>\n|             \"d\"\n|       \"e\""},
    {"an end tag outside the select does not reach past it", "<p>a<select><option>b</p>c</select>d",
        "| <html>\n|   <head>\n|   <body>\n|     <p>\n|       \"a\"\n|       <select>\n|         <option>\n|           \"b\"\n|           <p>\n"
        "|           \"c\"\n|       \"d\""},
    {"a nested select closes the open one", "<select><option>1<select>2",
        "| <html>\n|   <head>\n|   <body>\n|     <select>\n|       <option>\n|         \"1\"\n|     \"2\""},
    {"an input closes the open select", "<select><option>1<input>2",
        "| <html>\n|   <head>\n|   <body>\n|     <select>\n|       <option>\n|         \"1\"\n|     <input>\n|     \"2\""},
    {"selectedcontent shows a copy of the selected option",
        "<select><button><selectedcontent>old</selectedcontent></button><option>one<option selected>two<b>!</b></select>",
        "| <html>\n|   <head>\n|   <body>\n|     <select>\n|       <button>\n|         <selectedcontent>\n|           \"two\"\n|           <b>\n"
        "|             \"!\"\n|       <option>\n|         \"one\"\n|       <option>\n|         selected=\"\"\n|         \"two\"\n|         <b>\n"
        "|           \"!\""},
    {"a selectedcontent shows the last option marked selected, disabled or not, else the first enabled one",
        "<select><button><selectedcontent></selectedcontent></button><option disabled>a</option><option>b</option><option selected>c</option>"
        "<option>d</option><option disabled selected>e</option><option>f</option></select><select><button><selectedcontent></selectedcontent>"
        "</button><option disabled>a</option><option>b</option><option>c</option></select>",
        "| <html>\n|   <head>\n|   <body>\n|     <select>\n|       <button>\n|         <selectedcontent>\n|           \"e\"\n|       <option>\n"
        "|         disabled=\"\"\n|         \"a\"\n|       <option>\n|         \"b\"\n|       <option>\n|         selected=\"\"\n|         \"c\"\n"
        "|       <option>\n|         \"d\"\n|       <option>\n|         disabled=\"\"\n|         selected=\"\"\n|         \"e\"\n|       <option>\n"
        "|         \"f\"\n|     <select>\n|       <button>\n|         <selectedcontent>\n|           \"b\"\n|       <option>\n|         disabled=\"\"\n"
        "|         \"a\"\n|       <option>\n|         \"b\"\n|       <option>\n|         \"c\""},
    {"a selectedcontent after the selected option starts as its copy, and the parser adds to it",
        "<select><option>o</option><selectedcontent>x</selectedcontent></select>",
        "| <html>\n|   <head>\n|   <body>\n|     <select>\n|       <option>\n|         \"o\"\n|       <selectedcontent>\n|         \"ox\""},
    {"a declarative shadow root leaves the tree; a second one on its host, or one on an element without shadow roots, stays a template",
        "<div><template shadowrootmode=open><b>x</b></template>y</div><p><template shadowrootmode=closed>c</template>"
        "<template shadowrootmode=open>s</template></p><em><template shadowrootmode=open>e</template></em>",
        "| <html>\n|   <head>\n|   <body>\n|     <div>\n|       \"y\"\n|     <p>\n|       <template>\n|         shadowrootmode=\"open\"\n"
        "|         content\n|           \"s\"\n|     <em>\n|       <template>\n|         shadowrootmode=\"open\"\n|         content\n"
        "|           \"e\""},
    {"a dialog is no furthest block for the adoption agency", "<nobr><dialog><nobr>x",
        "| <html>\n|   <head>\n|   <body>\n|     <nobr>\n|       <dialog>\n|     <nobr>\n|       \"x\""},
    {"a NUL before the body or after it changes no insertion mode", std::string_view("<!DOCTYPE html>\0<style></style>\0</body>\0<!--c-->", 46),
        "| <!DOCTYPE html>\n| <html>\n|   <head>\n|     <style>\n|   <body>\n|   <!-- c -->"},
    {"a NUL in foreign content becomes U+FFFD", std::string_view("<svg>a\0b</svg>", 14),
        "| <html>\n|   <head>\n|   <body>\n|     <svg svg>\n|       \"a\xEF\xBF\xBD"
        "b\""},
    {"text beside a column in a template keeps only its whitespace", "<template><col>a b ",
        "| <html>\n|   <head>\n|     <template>\n|       content\n|         <col>\n|         \"  \"\n|   <body>"},
    {"a form in a table inside a template is kept", "<template><table><form>",
        "| <html>\n|   <head>\n|     <template>\n|       content\n|         <table>\n|           <form>\n|   <body>"},
    {"noscript holds raw text when scripting is enabled", "<noscript><p>x</p></noscript>",
        "| <html>\n|   <head>\n|     <noscript>\n|       \"<p>x</p>\"\n|   <body>"},
};

// Each case is compared with its expected dump as a whole string, under a trace naming the case.
TEST(TreeBuilder, FollowsChromium)
{
    for (const TreeCase &c : s_chromiumCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(documentTree(c.html), c.tree);
    }
}

TEST(TreeBuilder, FragmentKeepsADeclarativeShadowRootTemplate)
{
    // A default context; unlike in a document parse, the shadow-root template stays in the
    // fragment as a template with its content.
    EXPECT_EQ(fragmentTree("<div><template shadowrootmode=open>x</template></div>", FragmentContext()),
        "| <div>\n|   <template>\n|     shadowrootmode=\"open\"\n|     content\n|       \"x\"");
}

TEST(TreeBuilder, BodyFragmentInQuirksModeKeepsATableInsideAParagraph)
{
    // In quirks mode a table start tag does not close an open <p>, so the table becomes its child.
    FragmentContext quirks{Namespace::Html, "body", QuirksMode::Quirks};
    EXPECT_EQ(fragmentTree("<p>a<table></table>", quirks), "| <p>\n|   \"a\"\n|   <table>");
    FragmentContext noQuirks{Namespace::Html, "body", QuirksMode::NoQuirks};
    // In no-quirks mode the table closes the <p> and becomes its sibling.
    EXPECT_EQ(fragmentTree("<p>a<table></table>", noQuirks), "| <p>\n|   \"a\"\n| <table>");
}

TEST(TreeBuilder, SelectFragmentDropsANestedSelectButKeepsAnInput)
{
    FragmentContext select{Namespace::Html, "select", QuirksMode::NoQuirks};
    // With a select as context the nested select leaves no trace, while the input stays inside the
    // option along with the text after it.
    EXPECT_EQ(fragmentTree("<option>1<select><input>2", select), "| <option>\n|   \"1\"\n|   <input>\n|   \"2\"");
}

// insertAdjacentHTML() puts the fragment into the document, and then each
// select shows its selected option, or nothing when it has none.
TEST(TreeBuilder, InsertedFragmentRefreshesEverySelectedContent)
{
    Document document;
    Node *fragment = TreeBuilder::parseFragment("<select><selectedcontent>x</selectedcontent></select>"
                                                "<select><selectedcontent>y</selectedcontent><option>o</option></select>",
        document, FragmentContext{Namespace::Html, "body", QuirksMode::Quirks});
    // Must run after the parse; the first select has no option, so its "x" is removed, and the
    // second gets a copy of "o".
    refreshSelectedContents(document, fragment);
    EXPECT_EQ(treeDump(document, fragment), "| <select>\n|   <selectedcontent>\n| <select>\n|   <selectedcontent>\n|     \"o\"\n|   <option>\n|     \"o\"");
}

// In a fragment for an <svg>, an HTML tag leaves the foreign content and
// later SVG tags start it again.
TEST(TreeBuilder, SvgFragmentTakesHtmlTagsOutOfForeignContent)
{
    FragmentContext svg{Namespace::Svg, "svg", QuirksMode::NoQuirks};
    // tbody, the newline and the comment stay in SVG; <p> leaves foreign content and "</h1>" is
    // ignored; the final <g> is an SVG element again.
    EXPECT_EQ(fragmentTree("<tbody>\n<!--c--><p><sup></h1><img>x</p>y<g>", svg),
        "| <svg tbody>\n|   \"\n\"\n|   <!-- c -->\n| <p>\n|   <sup>\n|     <img>\n|     \"x\"\n| \"y\"\n| <svg g>");
}

// Counts element ancestors up to the first non-element, so <html> has depth 0 and <body> has depth
// 1.
int depthOf(const Node *node)
{
    int depth = 0;
    for (const Node *ancestor = node->parent; ancestor != nullptr && ancestor->type == Node::Type::Element; ancestor = ancestor->parent) {
        ++depth;
    }
    return depth;
}

// Beyond 512 open elements, Chromium puts each new element or comment into
// the parent of the node it was meant for; text still goes into the current node.
TEST(TreeBuilder, DeepNestingStopsGrowingTheTreeAsChromiumDoes)
{
    std::string html;
    for (int i = 0; i < 600; ++i) {
        html += "<div>";
    }
    // Text, a comment and a span, each placed after the 600th open div.
    html += "T<!--C--><span>S</span>";
    Document document;
    TreeBuilder::parseDocument(html, document);

    int divs = 0;
    int deepest = 0;
    const Node *lastDiv = nullptr;
    const Node *text = nullptr;
    const Node *comment = nullptr;
    const Node *span = nullptr;
    // A pre-order walk without recursion: it goes down to the first child, or climbs to the
    // nearest ancestor that has a next sibling.
    for (const Node *node = document.root(); node != nullptr;) {
        deepest = std::max(deepest, depthOf(node));
        if (node->isHtml(Tag::Div)) {
            ++divs;
            lastDiv = node;
        } else if (node->type == Node::Type::Text && node->text() == "T") {
            text = node;
        } else if (node->type == Node::Type::Comment) {
            comment = node;
        } else if (node->isHtml(Tag::Span)) {
            span = node;
        }
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != nullptr && node->nextSibling == nullptr) {
            node = node->parent;
        }
        // Climbing past the root leaves the node null, which ends the walk.
        node = node != nullptr ? node->nextSibling : nullptr;
    }
    EXPECT_EQ(divs, 600); // nothing refused
    ASSERT_TRUE(lastDiv && text && comment && span);
    EXPECT_EQ(depthOf(lastDiv), 512); // <html> at depth 0, <body> at 1
    EXPECT_EQ(text->parent, lastDiv);
    // One level above the text, which makes the comment a sibling of the last div.
    EXPECT_EQ(comment->parent, lastDiv->parent);
    EXPECT_EQ(span->parent, lastDiv->parent);
    // The text, as a child of the depth-512 div, is the deepest node.
    EXPECT_EQ(deepest, 513); // the text inside the deepest element
}

} // namespace
