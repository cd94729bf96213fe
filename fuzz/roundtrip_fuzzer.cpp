// libFuzzer target for a property of parser and serializer together: a page's
// body markup, parsed again as a body fragment (as the join appends it) and
// serialized, gives markup that the same round trip leaves unchanged. The first
// round may change the markup (a tree built from tag soup need not survive
// serialization, as in a browser); a tree the parser built from serialized
// markup must, unless it holds a <plaintext>, a <pre>, <textarea> or
// <listing> whose text begins with a newline, or what holdsNoRoundTrip() names.
// And the join's shortcut: where reparsesToItself() says a page's body markup
// reads back as itself, the join appends that markup without parsing it again,
// so the full path (parsed as a body fragment of a quirks-mode document, as
// the join does, and serialized) must give that very markup.
// Built and run by fuzz/run_fuzz.sh.
#include "parsing.h"

#include "join/engine/stablemarkup.h"

#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <vector>

using namespace folioweld::fuzz;

namespace {

bool isHeading(Tag tag)
{
    return tag == Tag::H1 || tag == Tag::H2 || tag == Tag::H3 || tag == Tag::H4 || tag == Tag::H5 || tag == Tag::H6;
}

// Whether the tree holds what no round trip can keep, as in a browser:
// - a <form> inside another. The parser builds one only when a </form> has
//   cleared its form pointer while the form's children stay open
//   (<form><b></form><table><form>); parsed again, the serialized tree keeps
//   the pointer set and drops the inner form;
// - an <a> inside another. The parser leaves the first open when a second
//   <a> finds it out of scope (under <ruby><rt>, say) and nests the second in
//   it; parsed again, the second <a> may find the first in scope and move
//   content out of it (parse5 builds the same two trees);
// - a heading inside another. A heading's tag closes an open heading only when
//   that is the current node, so <h2><a><h2> nests; parsed again, the inner
//   heading may meet the outer one as the current node and close it;
// - a <nobr> inside another. The adoption agency builds one when it closes a
//   formatting element around an element's children (<nobr>a<div><nobr>);
//   parsed again, the inner <nobr> finds the outer one in scope and closes it
//   (parse5 builds the same two trees);
// - a <noscript> in a template's contents. The parser (with scripting) reads
//   its content as raw text, and the serializer escapes that text, since the
//   contents belong to a document without scripting: each round escapes it again;
// - a <script> whose text holds "<!--": the tokenizer reads a "<script" after
//   it as escaped, so the </script> the serializer writes need not end it.
bool holdsNoRoundTrip(const Document &document, const Node *root)
{
    struct Place {
        const Node *node;
        bool inForm;
        bool inLink;
        bool inHeading;
        bool inNobr;
        bool inTemplate;
    };
    std::vector<Place> pending{{root, false, false, false, false, false}};
    while (!pending.empty()) {
        const Place place = pending.back();
        pending.pop_back();
        const bool form = place.node->isHtml(Tag::Form);
        const bool link = place.node->isHtml(Tag::A);
        const bool heading = place.node->type == Node::Type::Element && place.node->ns == Namespace::Html && isHeading(place.node->name);
        const bool nobr = place.node->isHtml(Tag::Nobr);
        const bool escapedScript = place.node->type == Node::Type::Text && place.node->parent && place.node->parent->isHtml(Tag::Script)
            && place.node->text().find("<!--") != std::string_view::npos;
        if ((form && place.inForm) || (link && place.inLink) || (heading && place.inHeading) || (nobr && place.inNobr)
            || (place.node->isHtml(Tag::Noscript) && place.inTemplate) || escapedScript) {
            return true;
        }
        const bool isTemplate = place.node->isHtml(Tag::Template);
        const Node *children = isTemplate ? document.templateContents(place.node) : place.node;
        for (const Node *child = children ? children->firstChild : nullptr; child; child = child->nextSibling) {
            pending.push_back(
                {child, place.inForm || form, place.inLink || link, place.inHeading || heading, place.inNobr || nobr, place.inTemplate || isTemplate});
        }
    }
    return false;
}

void requireShortcutAgrees(const Document &document, const Node *body, const QByteArray &markup)
{
    if (!reparsesToItself(document, body)) {
        return;
    }
    const QByteArray full = bodyFragmentMarkup(std::string_view(markup.constData(), std::size_t(markup.size())), QuirksMode::Quirks);
    if (full != markup) {
        std::fprintf(stderr, "said to read back as itself:\n%s\nparsed again:\n%s\n", markup.constData(), full.constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QString::fromUtf8(inputText(data, size)).toUtf8();
    Document document;
    TreeBuilder::parseDocument(std::string_view(text.constData(), std::size_t(text.size())), document);
    const Node *body = bodyOf(document);
    if (!body || !body->isHtml(Tag::Body)) {
        return 0; // a frameset page has no body markup to append
    }
    const QByteArray markup = innerMarkup(document, body);
    requireShortcutAgrees(document, body, markup);
    if (markup.contains("<plaintext")) {
        return 0; // its text runs to the end, over the end tag the serializer writes: no round trip can keep it
    }
    static const QRegularExpression leadingNewline(QStringLiteral("<(pre|textarea|listing)[^>]*>\n"));
    if (leadingNewline.match(QString::fromUtf8(markup)).hasMatch()) {
        return 0; // as Chromium, the serializer writes no extra newline there, so each round drops one
    }
    Document first;
    const Node *fragment = TreeBuilder::parseFragment(
        std::string_view(markup.constData(), std::size_t(markup.size())), first, FragmentContext{Namespace::Html, "body", document.quirksMode});
    if (holdsNoRoundTrip(first, fragment)) {
        return 0;
    }
    const QByteArray once = innerMarkup(first, fragment);
    const QByteArray twice = bodyFragmentMarkup(std::string_view(once.constData(), std::size_t(once.size())), document.quirksMode);
    if (once != twice) {
        std::fprintf(stderr, "body markup:\n%s\nparsed once:\n%s\nparsed twice:\n%s\n", markup.constData(), once.constData(), twice.constData());
        std::abort();
    }
    return 0;
}
