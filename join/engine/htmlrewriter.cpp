/*
 * Reads one HtmlDocument's parsed tree and changes it in place. Private holds the page that read()
 * sets, and every other public method goes through it, so read() must come first. roleOf sorts
 * each attribute into an AttributeRole, and the caller's HtmlRewriting decides each new value. New
 * values are stored in the document's arena through tree.store or setAttribute. takeStyles
 * collects the style sheets and removes body <style> elements; bodyMarkup then rewrites what is
 * left and serializes the body's children. replaceEverywhere walks the whole tree, <template>
 * contents included, with an explicit stack of subtrees.
 */
#include "htmlrewriter.h"

#include "dom.h"
#include "htmldocument.h"
#include "serializer.h"

#include <optional>
#include <string_view>
#include <vector>

namespace folioweld::join {

namespace {

using engine::AttributeNamespace;
using engine::ElementAttribute;
using engine::Namespace;
using engine::Node;
using engine::Tag;
using std::string_view;

// The length is passed, so the view needs no terminating null.
QString fromUtf8(string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

string_view stored(engine::Document &tree, const QString &text)
{
    // utf8 dies on return, so callers keep only the view that store returns.
    const QByteArray utf8 = text.toUtf8();
    return tree.store(string_view(utf8.constData(), std::size_t(utf8.size())));
}

// The document keeps its own copy of the new value.
void setValueAt(engine::Document &tree, Node *element, std::size_t index, const QString &value)
{
    // Only the value changes: the name and namespace are copied from the attribute already at
    // index.
    const ElementAttribute &attribute = element->attributes()[index];
    const QByteArray utf8 = value.toUtf8();
    tree.setAttribute(element, index, {attribute.name(), string_view(utf8.constData(), std::size_t(utf8.size())), attribute.ns()});
}

// The value of the attribute of that name in no namespace (empty, not null,
// for an attribute without a value), or a null QString.
QString valueOf(const Node *element, string_view name)
{
    const ElementAttribute *attribute = element->attribute(name);
    if (attribute == nullptr) {
        return QString();
    }
    // The explicit empty literal keeps a present-but-empty attribute distinct from the null
    // returned for a missing one.
    return attribute->value().empty() ? QStringLiteral("") : fromUtf8(attribute->value());
}

// Only direct Text children count, so comments and text inside child elements are skipped:
// <title>a<!--x-->b</title> gives "ab".
QString textOf(const Node *element)
{
    QString text;
    for (const Node *child = element->firstChild; child; child = child->nextSibling) {
        if (child->type == Node::Type::Text) {
            text += fromUtf8(child->text());
        }
    }
    return text;
}

// The next node in document order below root, or nullptr; with skipChildren
// the children of node are passed over.
Node *nextNode(Node *node, const Node *root, bool skipChildren = false)
{
    // Descends first, then climbs until some ancestor below root has a next sibling. Example: root
    // R has children A (child B) and C. From A the next node is B; from B it is C; from C it is
    // nullptr. With skipChildren, A goes straight to C.
    if (!skipChildren && node->firstChild) {
        return node->firstChild;
    }
    while (node && node != root) {
        if (node->nextSibling) {
            return node->nextSibling;
        }
        node = node->parent;
    }
    return nullptr;
}

// Names that roleOf maps to IdReferences; s_urls maps to Url, and s_svgPaint maps to Declarations
// only on SVG elements.
const string_view s_idReferences[] = {"for", "headers", "list", "form", "popovertarget", "aria-activedescendant", "aria-controls", "aria-describedby",
    "aria-details", "aria-errormessage", "aria-flowto", "aria-labelledby", "aria-owns"};
const string_view s_urls[] = {"src", "poster", "action", "formaction", "background", "usemap"};
const string_view s_svgPaint[] = {"fill", "stroke", "clip-path", "mask", "filter", "marker-start", "marker-mid", "marker-end"};

// <a> of HTML and of SVG, and HTML's <area>.
bool isLinkElement(const Node *element)
{
    // Tag::A is matched by name in any namespace, so SVG <a> counts; <area> counts only in HTML.
    return element->name == Tag::A || element->isHtml(Tag::Area);
}

template<std::size_t N>
bool among(string_view key, const string_view (&names)[N])
{
    // A linear search; N is taken from the array's declared size.
    for (const string_view name : names) {
        if (key == name) {
            return true;
        }
    }
    return false;
}

bool isStyleSheetLink(const Node *element)
{
    const QString rel = valueOf(element, "rel");
    // The rel keywords are compared case-insensitively, so rel="Alternate StyleSheet" counts. A
    // <link> without rel is never a sheet.
    return element->isHtml(Tag::Link) && !rel.isNull() && splitOnAsciiWhitespace(rel).contains(QStringLiteral("stylesheet"), Qt::CaseInsensitive);
}

// An alternate sheet applies only when the reader picks it.
bool isAlternateStyleSheet(const Node *element)
{
    // A missing rel splits into no tokens, so the answer is false.
    return splitOnAsciiWhitespace(valueOf(element, "rel")).contains(QStringLiteral("alternate"), Qt::CaseInsensitive);
}

std::optional<AttributeRole> roleOf(const engine::Document &tree, const Node *element, const ElementAttribute &attribute)
{
    const string_view key = attribute.name();
    // The checks run in order. xlink:href is a Link on <a>/<area> and a Url elsewhere, and every
    // other namespaced attribute has no role.
    if (attribute.ns() == AttributeNamespace::XLink) {
        if (key != "href") {
            return std::nullopt;
        }
        return isLinkElement(element) ? AttributeRole::Link : AttributeRole::Url;
    }
    if (attribute.ns() != AttributeNamespace::None) {
        return std::nullopt;
    }
    if (key == "id") {
        return AttributeRole::Id;
    }
    if (key == "href") {
        // A link element wins over the stylesheet test. href on <link rel="stylesheet"> gives
        // StyleSheet, while href on <link rel="icon"> gives Url.
        return isLinkElement(element) ? AttributeRole::Link : isStyleSheetLink(element) ? AttributeRole::StyleSheet : AttributeRole::Url;
    }
    if (key == "style") {
        return AttributeRole::Declarations;
    }
    if (key == "srcset") {
        return AttributeRole::UrlList;
    }
    if (among(key, s_urls) || (key == "data" && element->isHtml(Tag::Object))) {
        return AttributeRole::Url;
    }
    // <map> is matched by local name in the HTML namespace; name on any other element falls
    // through to the later checks.
    if (key == "name" && (element->isHtml(Tag::A) || (element->ns == Namespace::Html && tree.localName(element) == "map"))) {
        return AttributeRole::Id;
    }
    if (among(key, s_idReferences)) {
        return AttributeRole::IdReferences;
    }
    if (element->ns == Namespace::Svg && among(key, s_svgPaint)) {
        return AttributeRole::Declarations;
    }
    return std::nullopt;
}

// The same text with `to` in place of each `from`, kept by the tree; or the
// text itself when it holds none.
string_view replaced(engine::Document &tree, string_view text, QByteArrayView from, QByteArrayView to)
{
    const QByteArrayView view(text.data(), qsizetype(text.size()));
    // Returning the input view itself lets callers detect a change by comparing data pointers.
    if (!view.contains(from)) {
        return text;
    }
    QByteArray copy = view.toByteArray();
    copy.replace(from, to);
    return tree.store(string_view(copy.constData(), std::size_t(copy.size())));
}

} // namespace

// page is null until read(); head and body are looked up again on every call, not cached.
struct HtmlRewriter::Private {
    HtmlDocument *page = nullptr;

    engine::Document &tree() const { return page->tree(); }
    Node *head() const;
    Node *body() const { return page->bodyNode(); }
    Node *firstInHead(Tag tag, string_view withAttribute = {}) const;
    QString serialized(const Node *node, bool withNode) const;
    void rewriteAttributes(Node *element, HtmlRewriting &rewriting) const;
    void rewriteStyleText(Node *style, HtmlRewriting &rewriting) const;
    void setValue(Node *element, string_view name, const QString &value) const;
};

Node *HtmlRewriter::Private::head() const
{
    // The head is searched only among the children of body's parent, so body() must not be null.
    Node *root = body()->parent;
    for (Node *child = root->firstChild; child; child = child->nextSibling) {
        if (child->isHtml(Tag::Head)) {
            return child;
        }
    }
    return nullptr;
}

Node *HtmlRewriter::Private::firstInHead(Tag tag, string_view withAttribute) const
{
    Node *start = head();
    // Searches every descendant of head in document order. An empty withAttribute accepts any
    // element of that tag.
    for (Node *node = start ? start->firstChild : nullptr; node; node = nextNode(node, start)) {
        if (node->isHtml(tag) && (withAttribute.empty() || node->attribute(withAttribute))) {
            return node;
        }
    }
    return nullptr;
}

QString HtmlRewriter::Private::serialized(const Node *node, bool withNode) const
{
    QByteArray out;
    engine::Serializer serializer(tree(), out);
    // withNode writes the node's own tags around its children; otherwise only the children are
    // written.
    if (withNode) {
        serializer.serializeNode(node);
    } else {
        serializer.serializeChildren(node);
    }
    return QString::fromUtf8(out);
}

// An attribute value lives in the document's arena: a new one is kept there
// too, and the old one stays until the page is freed.
void HtmlRewriter::Private::setValue(Node *element, string_view name, const QString &value) const
{
    // Only the first attribute of that name in no namespace is set; nothing happens when there is
    // none.
    for (std::uint32_t index = 0; index < element->size; ++index) {
        const ElementAttribute &attribute = element->attributes()[index];
        if (attribute.ns() == AttributeNamespace::None && attribute.name() == name) {
            setValueAt(tree(), element, index, value);
            return;
        }
    }
}

void HtmlRewriter::Private::rewriteAttributes(Node *element, HtmlRewriting &rewriting) const
{
    if (!rewriting.keepsAutofocus()) {
        // Removal comes before the loop, so the indexes below run over the shortened list;
        // element->size is read on every pass.
        tree().removeAttribute(element, "autofocus");
    }
    for (std::uint32_t index = 0; index < element->size; ++index) {
        const ElementAttribute &attribute = element->attributes()[index];
        const std::optional<AttributeRole> role = roleOf(tree(), element, attribute);
        // Empty values never reach the callback, so href="" is left as it is.
        if (!role || attribute.value().empty()) {
            continue;
        }
        const QString rewritten = rewriting.attribute(*role, fromUtf8(attribute.value()));
        if (!rewritten.isNull()) {
            setValueAt(tree(), element, index, rewritten);
        }
    }
}

void HtmlRewriter::Private::rewriteStyleText(Node *style, HtmlRewriting &rewriting) const
{
    Node *text = style->firstChild;
    // Only a <style> whose sole child is one text node is rewritten; an empty one, or one split
    // over several nodes, is kept.
    if (text == nullptr || text->type != Node::Type::Text || text->nextSibling) {
        return;
    }
    const QString rewritten = rewriting.styleSheet(textOf(style));
    if (!rewritten.isNull()) {
        // The text node is pointed at the stored copy, with pointer, size and capacity set
        // together as in replaceEverywhere.
        const string_view characters = stored(tree(), rewritten);
        text->characters = characters.data();
        text->size = std::uint32_t(characters.size());
        text->capacity = 0;
    }
}

HtmlRewriter::HtmlRewriter()
    : d(std::make_unique<Private>())
{
}

HtmlRewriter::~HtmlRewriter() = default;

void HtmlRewriter::read(HtmlDocument &page)
{
    d->page = &page;
}

// Every node, <template> contents too: a stack of the subtrees still to walk.
void HtmlRewriter::replaceEverywhere(QByteArrayView from, QByteArrayView to)
{
    engine::Document &tree = d->tree();
    // Template contents are not reached through a template's children, so each one is pushed as a
    // separate subtree. The walk from a subtree root includes the root itself.
    std::vector<Node *> subtrees{tree.root()};
    while (!subtrees.empty()) {
        Node *root = subtrees.back();
        subtrees.pop_back();
        for (Node *node = root; node; node = nextNode(node, root)) {
            if (node->type == Node::Type::Text || node->type == Node::Type::Comment) {
                const string_view text = replaced(tree, node->text(), from, to);
                // replaced returns the same pointer when nothing matched, so only changed nodes
                // are touched.
                if (text.data() != node->characters) {
                    node->characters = text.data();
                    node->size = std::uint32_t(text.size());
                    node->capacity = 0;
                }
            } else if (node->type == Node::Type::Element) {
                for (std::uint32_t index = 0; index < node->size; ++index) {
                    const ElementAttribute &attribute = node->attributes()[index];
                    // Names are replaced as well as values, so a marker inside an attribute name
                    // is caught too.
                    const string_view name = replaced(tree, attribute.name(), from, to);
                    const string_view value = replaced(tree, attribute.value(), from, to);
                    if (name.data() != attribute.name().data() || value.data() != attribute.value().data()) {
                        tree.setAttribute(node, index, {name, value, attribute.ns()});
                    }
                }
                if (Node *contents = node->isHtml(Tag::Template) ? tree.templateContents(node) : nullptr) {
                    subtrees.push_back(contents);
                }
            }
        }
    }
}

QString HtmlRewriter::title() const
{
    const Node *title = d->firstInHead(Tag::Title);
    // simplified trims and collapses white space runs: "  A \n B " gives "A B". With no <title>
    // the result is null.
    return title ? textOf(title).simplified() : QString();
}

QString HtmlRewriter::baseHref() const
{
    // Requiring href skips an earlier <base target> that has no href. With no such element the
    // result is null.
    const Node *base = d->firstInHead(Tag::Base, "href");
    return base ? valueOf(base, "href") : QString();
}

QString HtmlRewriter::bodyAttribute(const char *name) const
{
    // The name is compared exactly as given.
    return valueOf(d->body(), name);
}

QList<PageStyle> HtmlRewriter::takeStyles(HtmlRewriting &rewriting)
{
    QList<PageStyle> styles;
    auto styleOf = [](const Node *style) { return PageStyle{textOf(style), valueOf(style, "media"), QString(), QString()}; };
    Node *head = d->head();
    Node *node = head ? head->firstChild : nullptr;
    while (node) {
        // The contents of <noscript> and <template> in the head are skipped, so sheets inside them
        // are not collected.
        const bool inert = node->isHtml(Tag::Noscript) || node->isHtml(Tag::Template);
        if (node->isHtml(Tag::Style)) {
            styles.append(styleOf(node));
        } else if (isStyleSheetLink(node)) {
            const QString written = valueOf(node, "href");
            // A link without href never reaches the callback.
            const QString rewritten = written.isNull() ? QString() : rewriting.attribute(AttributeRole::StyleSheet, written);
            if (!rewritten.isNull()) {
                d->setValue(node, "href", rewritten);
            }
            const bool applies = !isAlternateStyleSheet(node) && node->attribute("disabled") == nullptr;
            // linkMarkup is serialized after the tree is updated, so it holds the rewritten href,
            // while href keeps the value as written. An alternate or disabled sheet gets a null
            // href.
            styles.append(PageStyle{QString(), valueOf(node, "media"), d->serialized(node, true), applies ? written : QString()});
        }
        node = nextNode(node, head, inert);
    }
    Node *body = d->body();
    std::vector<Node *> taken;
    node = body->firstChild;
    while (node) {
        // The body walk does not enter foreign elements, templates or the styles just taken. An
        // HTML <style> under an SVG element therefore stays in the body.
        const bool foreign = node->type == Node::Type::Element && node->ns != Namespace::Html;
        const bool style = node->isHtml(Tag::Style);
        if (style) {
            styles.append(styleOf(node));
            taken.push_back(node);
        }
        node = nextNode(node, body, style || foreign || node->isHtml(Tag::Template));
    }
    // Removal waits until the walk ends, because nextNode follows links from the current node.
    // Head <style> elements are never removed.
    for (Node *style : taken) {
        d->tree().remove(style);
    }
    return styles;
}

QString HtmlRewriter::bodyMarkup(HtmlRewriting &rewriting)
{
    Node *body = d->body();
    // Every element under the body is visited, inside SVG too, but template contents are not,
    // since they are not children.
    for (Node *node = body->firstChild; node; node = nextNode(node, body)) {
        if (node->type != Node::Type::Element) {
            continue;
        }
        d->rewriteAttributes(node, rewriting);
        // Only HTML <style> elements still in the body are rewritten, such as those takeStyles did
        // not enter.
        if (node->isHtml(Tag::Style)) {
            d->rewriteStyleText(node, rewriting);
        }
    }
    // Only the body's children are written, without the <body> tags.
    return d->serialized(body, false);
}

QByteArray HtmlRewriter::headStyleSheets() const
{
    QByteArray sheets;
    Node *head = d->head();
    engine::Serializer serializer(d->tree(), sheets);
    // Uses the same inert skipping as takeStyles. No rewriting happens here, but any href already
    // set by takeStyles appears in the output.
    for (Node *node = head ? head->firstChild : nullptr; node; node = nextNode(node, head, node->isHtml(Tag::Noscript) || node->isHtml(Tag::Template))) {
        if (node->isHtml(Tag::Style) || isStyleSheetLink(node)) {
            serializer.serializeNode(node);
        }
    }
    return sheets;
}

QStringList splitOnAsciiWhitespace(const QString &value)
{
    QStringList tokens;
    qsizetype start = -1;
    // i runs one past the end, where a virtual space closes the last token: " a\tb " gives ["a",
    // "b"], and an empty value gives none.
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const bool space = i == value.size() || value[i] == u' ' || value[i] == u'\t' || value[i] == u'\n' || value[i] == u'\f' || value[i] == u'\r';
        if (space && start >= 0) {
            tokens.append(value.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return tokens;
}

QString escapedText(const QString &text)
{
    // The escaping functions work on UTF-8 bytes, so the text is encoded and then decoded again.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    engine::appendEscapedText(out, utf8.constData(), utf8.size());
    return QString::fromUtf8(out);
}

QString escapedAttributeValue(const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    engine::appendEscapedAttributeValue(out, utf8.constData(), utf8.size());
    return QString::fromUtf8(out);
}

} // namespace folioweld::join
