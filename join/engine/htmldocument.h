// A parsed HTML document of Folioweld's engine, with the few element operations
// the join uses: the body's markup, appending to the body, and the whole page.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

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

    // Parses markup as a fragment in the context of a <body> element and adds it
    // after the element's last child; done when it returns. Only "beforeEnd"
    // (letter case ignored) on the body is supported: any other position, or
    // the root element, throws app::Failure, as does markup that nests more
    // than HtmlDocument::s_maximumDepth elements (nothing is added then).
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
    // Parsing stops with a failure once more elements than this are open at
    // once: deeper nesting costs the parser quadratic time.
    static constexpr int s_maximumDepth = 512;

    // The document that "about:blank" gives: <html><head></head><body></body></html>.
    static std::unique_ptr<HtmlDocument> blank();

    // Parses a whole page given as valid UTF-8. Throws app::Failure with the
    // reason (without a file name) when the page nests more than
    // s_maximumDepth elements or the parser fails. Once cancelled is set, the
    // parse stops building and soon returns an unfinished document, which the
    // caller drops.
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

private:
    friend class HtmlElement;
    struct Private;
    explicit HtmlDocument(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace folioweld::join
