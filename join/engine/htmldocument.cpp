#include "htmldocument.h"

#include "htmlserializer.h"

#include "app/core/failure.h"

// The internal tree header, for the depth of the stack of open elements; it
// replaces <myhtml/api.h>, which declares the same types again.
#include <myhtml/myhtml.h>
#include <myhtml/tree.h>

#include <QStringDecoder>

#include <atomic>
#include <vector>

namespace folioweld::join {

namespace {

constexpr auto s_tooDeep = "it nests elements more than %1 levels deep";
constexpr auto s_parserFailed = "the HTML parser failed with status %1 in %2";
constexpr auto s_noBody = "the page has neither a body nor a frameset";
constexpr auto s_unsupportedPosition = "insertAdjacentHTML: the position \"%1\" is not supported; only \"beforeEnd\" is";
constexpr auto s_notOnRoot = "insertAdjacentHTML is supported on the body only";
constexpr auto s_beforeEnd = "beforeend";

struct MyhtmlDeleter {
    void operator()(myhtml_t *myhtml) const { myhtml_destroy(myhtml); }
};
struct TreeDeleter {
    void operator()(myhtml_tree_t *tree) const { myhtml_tree_destroy(tree); }
};
using MyhtmlPointer = std::unique_ptr<myhtml_t, MyhtmlDeleter>;
using TreePointer = std::unique_ptr<myhtml_tree_t, TreeDeleter>;

void check(mystatus_t status, const char *call)
{
    if (status != MyHTML_STATUS_OK) {
        throw app::Failure(QString::fromLatin1(s_parserFailed).arg(status).arg(QLatin1String(call)));
    }
}

MyhtmlPointer createParser()
{
    MyhtmlPointer myhtml(myhtml_create());
    if (!myhtml) {
        throw std::bad_alloc();
    }
    check(myhtml_init(myhtml.get(), MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0), "myhtml_init");
    return myhtml;
}

// What the callback below watches while a page is parsed.
struct ParseGuard {
    bool tooDeep = false;
    const std::atomic_bool *cancelled = nullptr; // set by whoever no longer wants the page
};

// Runs before the tree builder takes each token: once too many elements are
// open, or the page is no longer wanted, the rest of the input is only
// tokenized, in linear time.
void *guardDepth(myhtml_tree_t *tree, myhtml_token_node_t *, void *context)
{
    auto *guard = static_cast<ParseGuard *>(context);
    const bool cancelled = guard->cancelled && guard->cancelled->load(std::memory_order_relaxed);
    if (!guard->tooDeep && tree->open_elements && tree->open_elements->length > size_t(HtmlDocument::s_maximumDepth)) {
        guard->tooDeep = true;
    }
    if (guard->tooDeep || cancelled) {
        myhtml_tree_parse_flags_set(tree, MyHTML_TREE_PARSE_FLAGS_WITHOUT_BUILD_TREE);
    }
    return context;
}

bool isRawTextElement(myhtml_tree_node_t *node)
{
    if (node == nullptr || myhtml_node_namespace(node) != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    switch (myhtml_node_tag_id(node)) {
    case MyHTML_TAG_STYLE:
    case MyHTML_TAG_XMP:
    case MyHTML_TAG_IFRAME:
    case MyHTML_TAG_NOEMBED:
    case MyHTML_TAG_NOFRAMES:
        return true;
    default:
        return false;
    }
}

// Runs before each token's text is processed. modest marks the text of a
// raw-text element (<style>, <xmp>, ...) as ordinary data once an end tag of
// another name occurs in it, and then decodes its character references:
// "&lt;/style&gt;" would become a real "</style>" and end the element when the
// result is read again. The text keeps its raw-text kind here.
void *keepRawText(myhtml_tree_t *tree, myhtml_token_node_t *token, void *context)
{
    constexpr auto decoded = MyHTML_TOKEN_TYPE_DATA | MyHTML_TOKEN_TYPE_RCDATA;
    if (token->tag_id == MyHTML_TAG__TEXT && (token->type & decoded) && tree->open_elements && tree->open_elements->length > 0
        && isRawTextElement(tree->open_elements->list[tree->open_elements->length - 1])) {
        token->type = myhtml_token_type((token->type & ~decoded) | MyHTML_TOKEN_TYPE_RAWTEXT);
    }
    return context;
}

TreePointer createTree(myhtml_t *myhtml, ParseGuard *guard)
{
    TreePointer tree(myhtml_tree_create());
    if (!tree) {
        throw std::bad_alloc();
    }
    check(myhtml_tree_init(tree.get(), myhtml), "myhtml_tree_init");
    myhtml_callback_before_token_done_set(tree.get(), keepRawText, nullptr);
    myhtml_callback_after_token_done_set(tree.get(), guardDepth, guard);
    return tree;
}

// modest's removal of NUL characters from text corrupts the text around them
// once two or more occur ("\0\0abc\0yz" comes out as "abcby"). Every NUL becomes
// U+FFFD before parsing instead, as the standard does everywhere but in the
// text of HTML elements, where browsers drop it.
QByteArray withoutNul(const QByteArray &utf8)
{
    if (!utf8.contains('\0')) {
        return utf8;
    }
    QByteArray replaced = utf8;
    return replaced.replace(QByteArrayView("\0", 1), QByteArrayView("\xEF\xBF\xBD"));
}

bool isHtmlElement(myhtml_tree_node_t *node, myhtml_tag_id_t tag)
{
    return myhtml_node_tag_id(node) == tag && myhtml_node_namespace(node) == MyHTML_NAMESPACE_HTML;
}

} // namespace

struct HtmlDocument::Private {
    MyhtmlPointer myhtml;
    ParseGuard guard; // its address is the callback's context
    TreePointer tree;
    TreePointer fragmentTree;
    myhtml_tree_node_t *root = nullptr;
    myhtml_tree_node_t *body = nullptr;
    std::vector<QByteArray> appended; // markup added to the body, each piece serialized once

    void findElements();
    void throwIfTooDeep() const;
    QByteArray markup(myhtml_tree_node_t *node, bool withNode) const;
    QString text(myhtml_tree_node_t *node, bool withNode) const;
};

// The markup as text, decoded piece by piece into one string, so that the
// appended fragments are never copied into one more UTF-8 buffer first.
QString HtmlDocument::Private::text(myhtml_tree_node_t *node, bool withNode) const
{
    QByteArray out;
    HtmlSerializer serializer(tree.get(), out);
    serializer.setAppended(body, nullptr);
    if (withNode) {
        serializer.serializeNode(node);
    } else {
        serializer.serializeChildren(node);
    }
    const qsizetype offset = serializer.appendedOffset();
    const bool holdsAppended = offset >= 0;
    qsizetype length = out.size();
    if (holdsAppended) {
        for (const QByteArray &fragment : appended) {
            length += fragment.size();
        }
    }
    // UTF-8 never has fewer bytes than UTF-16 has code units.
    QString result(length, Qt::Uninitialized);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QChar *end = result.data();
    if (!holdsAppended) {
        end = decoder.appendToBuffer(end, out);
    } else {
        end = decoder.appendToBuffer(end, QByteArrayView(out).first(offset));
        for (const QByteArray &fragment : appended) {
            end = decoder.appendToBuffer(end, fragment);
        }
        end = decoder.appendToBuffer(end, QByteArrayView(out).sliced(offset));
    }
    result.truncate(end - result.constData());
    return result;
}

QByteArray HtmlDocument::Private::markup(myhtml_tree_node_t *node, bool withNode) const
{
    QByteArray out;
    HtmlSerializer serializer(tree.get(), out);
    serializer.setAppended(body, &appended);
    if (withNode) {
        serializer.serializeNode(node);
    } else {
        serializer.serializeChildren(node);
    }
    return out;
}

void HtmlDocument::Private::findElements()
{
    root = myhtml_tree_get_node_html(tree.get());
    if (root == nullptr) {
        throw app::Failure(QLatin1String(s_noBody));
    }
    // A <frameset> may have replaced the body the parser first made.
    body = myhtml_tree_get_node_body(tree.get());
    if (body && myhtml_node_parent(body) == root) {
        return;
    }
    body = nullptr;
    for (myhtml_tree_node_t *child = myhtml_node_child(root); child; child = myhtml_node_next(child)) {
        if (isHtmlElement(child, MyHTML_TAG_BODY) || isHtmlElement(child, MyHTML_TAG_FRAMESET)) {
            body = child;
            return;
        }
    }
    throw app::Failure(QLatin1String(s_noBody));
}

void HtmlDocument::Private::throwIfTooDeep() const
{
    if (guard.tooDeep) {
        throw app::Failure(QString::fromLatin1(s_tooDeep).arg(s_maximumDepth));
    }
}

HtmlDocument::HtmlDocument(std::unique_ptr<Private> d)
    : d(std::move(d))
{
}

HtmlDocument::~HtmlDocument() = default;

std::unique_ptr<HtmlDocument> HtmlDocument::blank()
{
    return parse(QByteArray());
}

std::unique_ptr<HtmlDocument> HtmlDocument::parse(const QByteArray &utf8, const std::atomic_bool *cancelled)
{
    auto d = std::make_unique<Private>();
    d->guard.cancelled = cancelled;
    d->myhtml = createParser();
    d->tree = createTree(d->myhtml.get(), &d->guard);
    const QByteArray input = withoutNul(utf8);
    check(myhtml_parse_single(d->tree.get(), MyENCODING_UTF_8, input.constData(), size_t(input.size())), "myhtml_parse_single");
    d->throwIfTooDeep();
    d->guard.cancelled = nullptr; // later fragments are always wanted
    d->findElements();
    return std::unique_ptr<HtmlDocument>(new HtmlDocument(std::move(d)));
}

HtmlElement HtmlDocument::body()
{
    return HtmlElement(*this, HtmlElement::Role::Body);
}

HtmlElement HtmlDocument::documentElement()
{
    return HtmlElement(*this, HtmlElement::Role::Root);
}

QByteArray HtmlDocument::bodyMarkup() const
{
    return d->markup(d->body, false);
}

QByteArray HtmlDocument::pageMarkup() const
{
    return d->markup(d->root, true);
}

void HtmlDocument::appendToBody(const QByteArray &utf8Markup)
{
    if (!d->fragmentTree) {
        d->fragmentTree = createTree(d->myhtml.get(), &d->guard);
    }
    myhtml_tree_t *tree = d->fragmentTree.get();
    d->guard.tooDeep = false;
    myhtml_tree_parse_flags_set(tree, MyHTML_TREE_PARSE_FLAGS_CLEAN);
    const QByteArray input = withoutNul(utf8Markup);
    check(myhtml_parse_fragment_single(tree, MyENCODING_UTF_8, input.constData(), size_t(input.size()), MyHTML_TAG_BODY, MyHTML_NAMESPACE_HTML),
        "myhtml_parse_fragment_single");
    const bool tooDeep = d->guard.tooDeep;
    d->guard.tooDeep = false;
    if (tooDeep) {
        throw app::Failure(QString::fromLatin1(s_tooDeep).arg(s_maximumDepth));
    }
    myhtml_tree_node_t *context = myhtml_tree_get_node_html(tree);
    QByteArray fragment;
    if (context) {
        HtmlSerializer serializer(tree, fragment);
        serializer.serializeChildren(context);
    }
    if (!fragment.isEmpty()) {
        d->appended.push_back(std::move(fragment));
    }
}

HtmlElement::HtmlElement(HtmlDocument &document, Role role)
    : m_document(&document)
    , m_role(role)
{
}

QString HtmlElement::InnerHTML() const
{
    const HtmlDocument::Private &d = *m_document->d;
    return d.text(m_role == Role::Body ? d.body : d.root, false);
}

QString HtmlElement::outerHTML() const
{
    const HtmlDocument::Private &d = *m_document->d;
    return d.text(m_role == Role::Body ? d.body : d.root, true);
}

void HtmlElement::insertAdjacentHTML(const QString &where, const QString &markup)
{
    if (where.compare(QLatin1String(s_beforeEnd), Qt::CaseInsensitive) != 0) {
        throw app::Failure(QString::fromLatin1(s_unsupportedPosition).arg(where));
    }
    if (m_role != Role::Body) {
        throw app::Failure(QLatin1String(s_notOnRoot));
    }
    m_document->appendToBody(markup.toUtf8());
}

} // namespace folioweld::join
