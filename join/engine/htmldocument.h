// A parsed HTML document of Folioweld's engine, with the few element operations
// the join uses: the body's markup, appending to the body, and the whole page.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <utility>

namespace folioweld::engine {
class Document;
struct Node;
} // namespace folioweld::engine

namespace folioweld::join {

class HtmlDocument;

// The body or the root element of a document. A light handle: it stays valid
// as long as its document.
class HtmlElement
{
public:
    // The markup of the element's children, serialized by the HTML standard's
    // fragment serialization algorithm.
    QString InnerHTML() const;

    // The markup of the element itself: its tags around InnerHTML().
    QString outerHTML() const;

    // Parses markup as a fragment in the context of a <body> element of a
    // document in quirks mode (as "about:blank" is) and adds it after the
    // element's last child; done when it returns. Only "beforeEnd" (letter case
    // ignored) on the body is supported: any other position, or the root
    // element, throws app::Failure (nothing is added then).
    void insertAdjacentHTML(const QString &where, const QString &markup);

private:
    friend class HtmlDocument;
    enum class Role {
        Body,
        Root
    };
    HtmlElement(HtmlDocument &document, Role role);

    HtmlDocument *m_document;
    Role m_role;
};

class HtmlDocument
{
public:
    // The document that "about:blank" gives: <html><head></head><body></body></html>.
    static std::unique_ptr<HtmlDocument> blank();

    // Parses a whole page given as valid UTF-8, as a browser with scripting
    // enabled does; nesting of any depth is kept as Chromium keeps it. This is
    // the one parse of a page: every reader of the page walks its tree.
    // Throws std::bad_alloc when memory runs out. When cancelled is already
    // set, nothing is parsed and the empty document comes back, which the
    // caller drops; a parse once started runs to its end, in linear time.
    static std::unique_ptr<HtmlDocument> parse(const QByteArray &utf8, const std::atomic_bool *cancelled = nullptr);

    ~HtmlDocument();
    HtmlDocument(const HtmlDocument &) = delete;
    HtmlDocument &operator=(const HtmlDocument &) = delete;

    // The <body>, or the <frameset> of a frameset page (which has no body), as browsers report it.
    HtmlElement body();
    // The <html> element.
    HtmlElement documentElement();

    // The same as body().InnerHTML(), documentElement().outerHTML() and
    // body().insertAdjacentHTML("beforeEnd", ...), in UTF-8.
    QByteArray bodyMarkup() const;
    QByteArray pageMarkup() const;
    void appendToBody(const QByteArray &utf8Markup);

    // pageMarkup() cut in two where markup appended to the body goes: what
    // comes before it and what after it.
    std::pair<QByteArray, QByteArray> pageMarkupAroundBodyEnd() const;

    // The page's tree and its <body> (or <frameset>), for the units that read
    // and rewrite the page in place (HtmlRewriter). Markup appended to the body
    // is not in the tree.
    engine::Document &tree();
    engine::Node *bodyNode();

private:
    friend class HtmlElement;
    friend QByteArray bodyInsertion(const HtmlDocument &page);
    struct Private;
    explicit HtmlDocument(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

// What body().insertAdjacentHTML("beforeEnd", page.body().InnerHTML()) adds
// to a result document, serialized in UTF-8: the page's body markup parsed as
// a fragment in the context of a <body> of a quirks-mode document. Where the
// page's tree shows that this parse would build the same tree again
// (engine::reparsesToItself(), true for nearly every real page), it is the
// body markup itself, without that second parse. It does not depend on what
// the result holds, so any thread may prepare it.
QByteArray bodyInsertion(const HtmlDocument &page);

} // namespace folioweld::join
