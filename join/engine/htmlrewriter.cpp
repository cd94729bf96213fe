#include "htmlrewriter.h"

#include "htmlserializer.h"

#include "app/core/failure.h"

#include <mycore/utils/mchar_async.h>
#include <myhtml/api.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace folioweld::join {

namespace {

using std::string_view;

constexpr auto s_parserFailed = "the HTML parser failed with status %1 in %2";

struct MyhtmlDeleter {
    void operator()(myhtml_t *myhtml) const { myhtml_destroy(myhtml); }
};
struct TreeDeleter {
    void operator()(myhtml_tree_t *tree) const { myhtml_tree_destroy(tree); }
};

void check(mystatus_t status, const char *call)
{
    if (status != MyHTML_STATUS_OK) {
        throw app::Failure(QString::fromLatin1(s_parserFailed).arg(status).arg(QLatin1String(call)));
    }
}

bool isHtml(myhtml_tree_node_t *node, myhtml_tag_id_t tag)
{
    return myhtml_node_tag_id(node) == tag && myhtml_node_namespace(node) == MyHTML_NAMESPACE_HTML;
}

bool isElement(myhtml_tree_node_t *node)
{
    const myhtml_tag_id_t tag = myhtml_node_tag_id(node);
    return tag != MyHTML_TAG__TEXT && tag != MyHTML_TAG__COMMENT && tag != MyHTML_TAG__DOCTYPE;
}

string_view keyOf(myhtml_tree_attr_t *attribute)
{
    size_t length = 0;
    const char *key = myhtml_attribute_key(attribute, &length);
    return key ? string_view(key, length) : string_view();
}

QString valueOf(myhtml_tree_attr_t *attribute)
{
    size_t length = 0;
    const char *value = myhtml_attribute_value(attribute, &length);
    return value ? QString::fromUtf8(value, qsizetype(length)) : QString();
}

// The first attribute of that name; the document ignores later duplicates.
myhtml_tree_attr_t *attributeOf(myhtml_tree_node_t *element, string_view name)
{
    return myhtml_attribute_by_key(element, name.data(), name.size());
}

void setValue(myhtml_tree_attr_t *attribute, const QString &value)
{
    mycore_string_t *string = myhtml_attribute_value_string(attribute);
    if (string == nullptr || string->data == nullptr || string->mchar == nullptr) {
        return; // an attribute without a value has nothing to rewrite
    }
    const QByteArray utf8 = value.toUtf8();
    const size_t length = size_t(utf8.size());
    char *data = string->data;
    // A longer value gets new memory and the old stays with the tree until it
    // is cleaned: freeing each old value costs the allocator a search of its
    // free list every time, which made long pages slow.
    if (length >= string->size) {
        data = mchar_async_malloc(string->mchar, string->node_idx, length + 1);
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        string->data = data;
        string->size = length + 1;
    }
    std::memcpy(data, utf8.constData(), length);
    data[length] = '\0';
    string->length = length;
}

QString textOf(myhtml_tree_node_t *element)
{
    QString text;
    for (myhtml_tree_node_t *child = myhtml_node_child(element); child; child = myhtml_node_next(child)) {
        size_t length = 0;
        const char *data = myhtml_node_tag_id(child) == MyHTML_TAG__TEXT ? myhtml_node_text(child, &length) : nullptr;
        if (data) {
            text += QString::fromUtf8(data, qsizetype(length));
        }
    }
    return text;
}

// The next node in document order below root, or nullptr; with skipChildren
// the children of node are passed over.
myhtml_tree_node_t *nextNode(myhtml_tree_node_t *node, myhtml_tree_node_t *root, bool skipChildren = false)
{
    if (!skipChildren && myhtml_node_child(node)) {
        return myhtml_node_child(node);
    }
    while (node && node != root) {
        if (myhtml_node_next(node)) {
            return myhtml_node_next(node);
        }
        node = myhtml_node_parent(node);
    }
    return nullptr;
}

const string_view s_idReferences[] = {"for", "headers", "list", "form", "popovertarget", "aria-activedescendant", "aria-controls", "aria-describedby",
    "aria-details", "aria-errormessage", "aria-flowto", "aria-labelledby", "aria-owns"};
const string_view s_urls[] = {"src", "poster", "action", "formaction", "background", "usemap"};
const string_view s_svgPaint[] = {"fill", "stroke", "clip-path", "mask", "filter", "marker-start", "marker-mid", "marker-end"};

bool isLinkElement(myhtml_tree_node_t *element)
{
    const myhtml_tag_id_t tag = myhtml_node_tag_id(element);
    return tag == MyHTML_TAG_A || (tag == MyHTML_TAG_AREA && myhtml_node_namespace(element) == MyHTML_NAMESPACE_HTML);
}

template<std::size_t N>
bool among(string_view key, const string_view (&names)[N])
{
    for (const string_view name : names) {
        if (key == name) {
            return true;
        }
    }
    return false;
}

bool isStyleSheetLink(myhtml_tree_node_t *element)
{
    myhtml_tree_attr_t *rel = attributeOf(element, "rel");
    if (!isHtml(element, MyHTML_TAG_LINK) || rel == nullptr) {
        return false;
    }
    return splitOnAsciiWhitespace(valueOf(rel)).contains(QStringLiteral("stylesheet"), Qt::CaseInsensitive);
}

// An alternate sheet applies only when the reader picks it.
bool isAlternateStyleSheet(myhtml_tree_node_t *element)
{
    return splitOnAsciiWhitespace(valueOf(attributeOf(element, "rel"))).contains(QStringLiteral("alternate"), Qt::CaseInsensitive);
}

bool isAutofocus(myhtml_tree_attr_t *attribute)
{
    const myhtml_namespace_t space = myhtml_attribute_namespace(attribute);
    return (space == MyHTML_NAMESPACE_HTML || space == MyHTML_NAMESPACE_UNDEF) && keyOf(attribute) == "autofocus";
}

std::optional<AttributeRole> roleOf(myhtml_tree_node_t *element, myhtml_tree_attr_t *attribute)
{
    const string_view key = keyOf(attribute);
    const myhtml_namespace_t space = myhtml_attribute_namespace(attribute);
    if (space == MyHTML_NAMESPACE_XLINK) {
        if (key != "href") {
            return std::nullopt;
        }
        return isLinkElement(element) ? AttributeRole::Link : AttributeRole::Url;
    }
    if (space != MyHTML_NAMESPACE_HTML && space != MyHTML_NAMESPACE_UNDEF) {
        return std::nullopt;
    }
    if (key == "id") {
        return AttributeRole::Id;
    }
    if (key == "href") {
        return isLinkElement(element) ? AttributeRole::Link : isStyleSheetLink(element) ? AttributeRole::StyleSheet : AttributeRole::Url;
    }
    if (key == "style") {
        return AttributeRole::Declarations;
    }
    if (key == "srcset") {
        return AttributeRole::UrlList;
    }
    if (among(key, s_urls) || (key == "data" && isHtml(element, MyHTML_TAG_OBJECT))) {
        return AttributeRole::Url;
    }
    if (key == "name" && (isHtml(element, MyHTML_TAG_A) || isHtml(element, MyHTML_TAG_MAP))) {
        return AttributeRole::Id;
    }
    if (among(key, s_idReferences)) {
        return AttributeRole::IdReferences;
    }
    if (myhtml_node_namespace(element) == MyHTML_NAMESPACE_SVG && among(key, s_svgPaint)) {
        return AttributeRole::Declarations;
    }
    return std::nullopt;
}

} // namespace

struct HtmlRewriter::Private {
    std::unique_ptr<myhtml_t, MyhtmlDeleter> myhtml;
    std::unique_ptr<myhtml_tree_t, TreeDeleter> tree;
    bool parsed = false;

    myhtml_tree_node_t *head() const { return myhtml_tree_get_node_head(tree.get()); }
    myhtml_tree_node_t *body() const;
    myhtml_tree_node_t *firstInHead(myhtml_tag_id_t tag, string_view withAttribute = {}) const;
    QString serialized(myhtml_tree_node_t *node, bool withNode) const;
    void rewriteAttributes(myhtml_tree_node_t *element, HtmlRewriting &rewriting) const;
    void rewriteStyleText(myhtml_tree_node_t *style, HtmlRewriting &rewriting) const;
};

myhtml_tree_node_t *HtmlRewriter::Private::body() const
{
    myhtml_tree_node_t *root = myhtml_tree_get_node_html(tree.get());
    myhtml_tree_node_t *body = myhtml_tree_get_node_body(tree.get());
    if (body && myhtml_node_parent(body) == root) {
        return body;
    }
    for (myhtml_tree_node_t *child = root ? myhtml_node_child(root) : nullptr; child; child = myhtml_node_next(child)) {
        if (isHtml(child, MyHTML_TAG_BODY) || isHtml(child, MyHTML_TAG_FRAMESET)) {
            return child;
        }
    }
    return nullptr;
}

myhtml_tree_node_t *HtmlRewriter::Private::firstInHead(myhtml_tag_id_t tag, string_view withAttribute) const
{
    myhtml_tree_node_t *start = head();
    for (myhtml_tree_node_t *node = start ? myhtml_node_child(start) : nullptr; node; node = nextNode(node, start)) {
        if (isHtml(node, tag) && (withAttribute.empty() || attributeOf(node, withAttribute))) {
            return node;
        }
    }
    return nullptr;
}

QString HtmlRewriter::Private::serialized(myhtml_tree_node_t *node, bool withNode) const
{
    QByteArray out;
    HtmlSerializer serializer(tree.get(), out);
    if (withNode) {
        serializer.serializeNode(node);
    } else {
        serializer.serializeChildren(node);
    }
    return QString::fromUtf8(out);
}

void HtmlRewriter::Private::rewriteAttributes(myhtml_tree_node_t *element, HtmlRewriting &rewriting) const
{
    myhtml_tree_attr_t *next = nullptr;
    for (myhtml_tree_attr_t *attribute = myhtml_node_attribute_first(element); attribute; attribute = next) {
        next = myhtml_attribute_next(attribute);
        if (isAutofocus(attribute) && !rewriting.keepsAutofocus()) {
            myhtml_attribute_delete(tree.get(), element, attribute);
            continue;
        }
        const std::optional<AttributeRole> role = roleOf(element, attribute);
        if (!role || attributeOf(element, keyOf(attribute)) != attribute) {
            continue;
        }
        const QString value = valueOf(attribute);
        if (value.isEmpty()) {
            continue;
        }
        const QString rewritten = rewriting.attribute(*role, value);
        if (!rewritten.isNull()) {
            setValue(attribute, rewritten);
        }
    }
}

void HtmlRewriter::Private::rewriteStyleText(myhtml_tree_node_t *style, HtmlRewriting &rewriting) const
{
    myhtml_tree_node_t *text = myhtml_node_child(style);
    if (text == nullptr || myhtml_node_tag_id(text) != MyHTML_TAG__TEXT || myhtml_node_next(text)) {
        return;
    }
    const QString rewritten = rewriting.styleSheet(textOf(style));
    if (!rewritten.isNull()) {
        const QByteArray utf8 = rewritten.toUtf8();
        myhtml_node_text_set(text, utf8.constData(), size_t(utf8.size()), MyENCODING_UTF_8);
    }
}

HtmlRewriter::HtmlRewriter()
    : d(std::make_unique<Private>())
{
    d->myhtml.reset(myhtml_create());
    if (!d->myhtml) {
        throw std::bad_alloc();
    }
    check(myhtml_init(d->myhtml.get(), MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0), "myhtml_init");
    d->tree.reset(myhtml_tree_create());
    if (!d->tree) {
        throw std::bad_alloc();
    }
    check(myhtml_tree_init(d->tree.get(), d->myhtml.get()), "myhtml_tree_init");
}

HtmlRewriter::~HtmlRewriter() = default;

void HtmlRewriter::parse(const QByteArray &utf8Page)
{
    if (d->parsed) {
        myhtml_tree_clean(d->tree.get());
    }
    d->parsed = true;
    check(myhtml_parse_single(d->tree.get(), MyENCODING_UTF_8, utf8Page.constData(), size_t(utf8Page.size())), "myhtml_parse_single");
}

QString HtmlRewriter::title() const
{
    myhtml_tree_node_t *title = d->firstInHead(MyHTML_TAG_TITLE);
    return title ? textOf(title).simplified() : QString();
}

QString HtmlRewriter::baseHref() const
{
    myhtml_tree_node_t *base = d->firstInHead(MyHTML_TAG_BASE, "href");
    return base ? valueOf(attributeOf(base, "href")) : QString();
}

QString HtmlRewriter::bodyAttribute(const char *name) const
{
    myhtml_tree_node_t *body = d->body();
    myhtml_tree_attr_t *attribute = body ? attributeOf(body, name) : nullptr;
    return attribute ? valueOf(attribute) : QString();
}

QList<PageStyle> HtmlRewriter::takeStyles(HtmlRewriting &rewriting)
{
    QList<PageStyle> styles;
    auto styleOf = [](myhtml_tree_node_t *style) {
        myhtml_tree_attr_t *media = attributeOf(style, "media");
        return PageStyle{textOf(style), media ? valueOf(media) : QString(), QString(), QString()};
    };
    myhtml_tree_node_t *head = d->head();
    myhtml_tree_node_t *node = head ? myhtml_node_child(head) : nullptr;
    while (node) {
        const bool inert = isHtml(node, MyHTML_TAG_NOSCRIPT) || isHtml(node, MyHTML_TAG_TEMPLATE);
        if (isHtml(node, MyHTML_TAG_STYLE)) {
            styles.append(styleOf(node));
        } else if (isStyleSheetLink(node)) {
            myhtml_tree_attr_t *href = attributeOf(node, "href");
            myhtml_tree_attr_t *media = attributeOf(node, "media");
            const QString written = href ? valueOf(href) : QString();
            const QString rewritten = href ? rewriting.attribute(AttributeRole::StyleSheet, written) : QString();
            if (!rewritten.isNull()) {
                setValue(href, rewritten);
            }
            const bool applies = !isAlternateStyleSheet(node) && attributeOf(node, "disabled") == nullptr;
            styles.append(PageStyle{QString(), media ? valueOf(media) : QString(), d->serialized(node, true), applies ? written : QString()});
        }
        node = nextNode(node, head, inert);
    }
    myhtml_tree_node_t *body = d->body();
    std::vector<myhtml_tree_node_t *> taken;
    node = body ? myhtml_node_child(body) : nullptr;
    while (node) {
        const bool foreign = isElement(node) && myhtml_node_namespace(node) != MyHTML_NAMESPACE_HTML;
        const bool style = isHtml(node, MyHTML_TAG_STYLE);
        if (style) {
            styles.append(styleOf(node));
            taken.push_back(node);
        }
        node = nextNode(node, body, style || foreign || isHtml(node, MyHTML_TAG_TEMPLATE));
    }
    for (myhtml_tree_node_t *style : taken) {
        myhtml_node_delete_recursive(style);
    }
    return styles;
}

QString HtmlRewriter::bodyMarkup(HtmlRewriting &rewriting)
{
    myhtml_tree_node_t *body = d->body();
    if (body == nullptr) {
        return QString();
    }
    for (myhtml_tree_node_t *node = myhtml_node_child(body); node; node = nextNode(node, body)) {
        if (!isElement(node)) {
            continue;
        }
        d->rewriteAttributes(node, rewriting);
        if (isHtml(node, MyHTML_TAG_STYLE)) {
            d->rewriteStyleText(node, rewriting);
        }
    }
    return d->serialized(body, false);
}

QStringList splitOnAsciiWhitespace(const QString &value)
{
    QStringList tokens;
    qsizetype start = -1;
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
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    appendEscapedText(out, utf8.constData(), utf8.size());
    return QString::fromUtf8(out);
}

QString escapedAttributeValue(const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    appendEscapedAttributeValue(out, utf8.constData(), utf8.size());
    return QString::fromUtf8(out);
}

} // namespace folioweld::join
