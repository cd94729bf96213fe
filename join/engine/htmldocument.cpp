/*
 * Wraps one parsed page tree with the body and root located once, and answers the element
 * operations the join needs by serializing that tree on demand. Markup added to the body is never
 * put into the tree: each addition is parsed and serialized once into Private::appended, and every
 * serialization that passes the body's end splices those pieces in where the body closes. Because
 * of this, reads of the page and appends may be interleaved freely, and tree() and bodyNode() show
 * only the markup parsed at first.
 */
#include "htmldocument.h"

#include "dom.h"
#include "serializer.h"
#include "stablemarkup.h"
#include "treebuilder.h"

#include "app/core/failure.h"

#include <QStringDecoder>

#include <vector>

namespace folioweld::join {

namespace {

constexpr auto s_noBody = "the page has neither a body nor a frameset";
constexpr auto s_unsupportedPosition = "insertAdjacentHTML: the position \"%1\" is not supported; only \"beforeEnd\" is";
constexpr auto s_notOnRoot = "insertAdjacentHTML is supported on the body only";
constexpr auto s_beforeEnd = "beforeend";

using engine::Node;
using engine::Tag;

// The view borrows the array's bytes, so the array must outlive every use of it.
std::string_view viewOf(const QByteArray &utf8)
{
    return {utf8.constData(), std::size_t(utf8.size())};
}

// Walks the children in sibling order and returns the first that matches any of the tags, so the
// order of tags in the list gives no priority.
Node *firstChildElement(Node *parent, std::initializer_list<Tag> tags)
{
    for (Node *child = parent->firstChild; child; child = child->nextSibling) {
        for (const Tag tag : tags) {
            if (child->isHtml(tag)) {
                return child;
            }
        }
    }
    return nullptr;
}

// Room for the markup that a tree parsed from sourceSize bytes serializes to:
// about as much, some more where the source left out end tags or quotes.
qsizetype expectedMarkupSize(qsizetype sourceSize)
{
    // For example, a 8000-byte source reserves 8000 + 1000 + 256 = 9256 bytes.
    return sourceSize + sourceSize / 8 + 256;
}

// The markup that body().insertAdjacentHTML("beforeEnd", markup) adds: the
// fragment parsing algorithm with a <body> of a quirks-mode document as context.
QByteArray bodyFragmentMarkup(const QByteArray &utf8Markup)
{
    // The fragment is built in a separate document, so the page's own tree is never changed by an
    // append.
    engine::Document scratch;
    const Node *fragment = engine::TreeBuilder::parseFragment(viewOf(utf8Markup), scratch, {engine::Namespace::Html, "body", engine::QuirksMode::Quirks});
    QByteArray markup;
    markup.reserve(expectedMarkupSize(utf8Markup.size()));
    engine::Serializer(scratch, markup).serializeChildren(fragment);
    return markup;
}

} // namespace

struct HtmlDocument::Private {
    engine::Document tree;
    Node *root = nullptr;
    Node *body = nullptr;
    qsizetype sourceSize = 0; // of the markup parsed
    // Only non-empty pieces are kept, in the order they were added.
    std::vector<QByteArray> appended; // markup added to the body, each piece serialized once

    void findElements();
    QByteArray markup(const Node *node, bool withNode) const;
    QString text(const Node *node, bool withNode) const;
};

// The markup as text, decoded piece by piece into one string, so that the
// appended fragments are never copied into one more UTF-8 buffer first.
QString HtmlDocument::Private::text(const Node *node, bool withNode) const
{
    QByteArray out;
    engine::Serializer serializer(tree, out);
    // With no list given, the serializer only records where the appended pieces belong, and they
    // are decoded straight from their own buffers below.
    serializer.setAppended(body, nullptr);
    if (withNode) {
        serializer.serializeNode(node);
    } else {
        serializer.serializeChildren(node);
    }
    const qsizetype offset = serializer.appendedOffset();
    // A negative offset means this markup has no place for the appended pieces, so they are
    // neither counted nor decoded.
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
        // The same decoder is used for every piece, in order: the markup up to the body's end,
        // each appended piece, then the rest.
        end = decoder.appendToBuffer(end, QByteArrayView(out).first(offset));
        for (const QByteArray &fragment : appended) {
            end = decoder.appendToBuffer(end, fragment);
        }
        end = decoder.appendToBuffer(end, QByteArrayView(out).sliced(offset));
    }
    // The string was sized for the byte count, so it is cut back to the code units actually
    // written.
    result.truncate(end - result.constData());
    return result;
}

QByteArray HtmlDocument::Private::markup(const Node *node, bool withNode) const
{
    QByteArray out;
    out.reserve(expectedMarkupSize(sourceSize));
    engine::Serializer serializer(tree, out);
    // Here the serializer writes the appended pieces into the output itself, at the body's end.
    serializer.setAppended(body, &appended);
    if (withNode) {
        serializer.serializeNode(node);
    } else {
        serializer.serializeChildren(node);
    }
    return out;
}

// A <frameset> may stand where the body would be.
void HtmlDocument::Private::findElements()
{
    root = firstChildElement(tree.root(), {Tag::Html});
    body = root ? firstChildElement(root, {Tag::Body, Tag::Frameset}) : nullptr;
    // Thrown when the tree has no <html> child, or when that element has neither a <body> nor a
    // <frameset> child.
    if (body == nullptr) {
        throw app::Failure(QLatin1String(s_noBody));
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
    // When cancelled, an empty source is parsed instead; it still builds html, head and body (as
    // blank() relies on), so findElements() does not throw and sourceSize stays 0.
    const bool wanted = cancelled == nullptr || !cancelled->load();
    engine::TreeBuilder::parseDocument(viewOf(wanted ? utf8 : QByteArray()), d->tree);
    d->sourceSize = wanted ? utf8.size() : 0;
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
    QByteArray fragment = bodyFragmentMarkup(utf8Markup);
    if (!fragment.isEmpty()) {
        d->appended.push_back(std::move(fragment));
    }
}

std::pair<QByteArray, QByteArray> HtmlDocument::pageMarkupAroundBodyEnd() const
{
    QByteArray out;
    engine::Serializer serializer(d->tree, out);
    serializer.setAppended(d->body, &d->appended);
    serializer.serializeNode(d->root);
    // The offset is where the first appended piece starts, and adding their sizes moves it to
    // their end: with an offset of 100 and pieces of 20 and 30 bytes, the page splits after byte
    // 150.
    qsizetype bodyEnd = serializer.appendedOffset();
    for (const QByteArray &fragment : d->appended) {
        bodyEnd += fragment.size();
    }
    return {out.first(bodyEnd), out.sliced(bodyEnd)};
}

QByteArray bodyInsertion(const HtmlDocument &page)
{
    QByteArray markup = page.bodyMarkup();
    if (engine::reparsesToItself(page.d->tree, page.d->body)) {
        return markup; // the fragment parse would rebuild the body's tree and write this again
    }
    // Otherwise the body markup is parsed again as a body fragment so the result matches what
    // insertAdjacentHTML would build.
    return bodyFragmentMarkup(markup);
}

engine::Document &HtmlDocument::tree()
{
    return d->tree;
}

engine::Node *HtmlDocument::bodyNode()
{
    return d->body;
}

HtmlElement::HtmlElement(HtmlDocument &document, Role role)
    : m_document(&document)
    , m_role(role)
{
}

QString HtmlElement::InnerHTML() const
{
    const HtmlDocument::Private &d = *m_document->d;
    // Both handles read the markup through text(), so the appended pieces are included whenever
    // the body's end is part of what is serialized.
    return d.text(m_role == Role::Body ? d.body : d.root, false);
}

QString HtmlElement::outerHTML() const
{
    const HtmlDocument::Private &d = *m_document->d;
    return d.text(m_role == Role::Body ? d.body : d.root, true);
}

void HtmlElement::insertAdjacentHTML(const QString &where, const QString &markup)
{
    // The position is checked before the role, so a wrong position on the root element reports the
    // position, not the root.
    if (where.compare(QLatin1String(s_beforeEnd), Qt::CaseInsensitive) != 0) {
        throw app::Failure(QString::fromLatin1(s_unsupportedPosition).arg(where));
    }
    if (m_role != Role::Body) {
        throw app::Failure(QLatin1String(s_notOnRoot));
    }
    m_document->appendToBody(markup.toUtf8());
}

} // namespace folioweld::join
