// A second look at one loaded page for the headless command's options and the
// word processor: its title, its base address and its style sheets, and its
// body markup with the attributes that hold URLs and ids rewritten by the
// caller. It walks the tree of the page's one parse and changes it in place.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace folioweld::join {

class HtmlDocument;

// What an attribute value holds, so the caller knows how to rewrite it.
enum class AttributeRole {
    Url, // one URL: src, href (not on links), poster, data, action, formaction, background, usemap
    Link, // the href of <a> and <area>: a URL that may lead to another joined page
    StyleSheet, // the href of <link rel="stylesheet">
    UrlList, // srcset
    Declarations, // a style attribute, or an SVG paint attribute such as fill="url(#g)"
    Id, // id, and the name of <a> and <map>
    IdReferences, // ids separated by white space: for, headers, list, form, popovertarget, aria-labelledby, ...
};

class HtmlRewriting
{
public:
    virtual ~HtmlRewriting() = default;
    // The new value of an attribute, or a null QString to keep it.
    virtual QString attribute(AttributeRole role, const QString &value) = 0;
    // The new text of a <style> element left in the body, or a null QString to keep it.
    virtual QString styleSheet(const QString &css) = 0;
    // Whether the page's elements keep their autofocus attributes.
    virtual bool keepsAutofocus() { return true; }
};

// A style sheet of the page: a <style> element's text and media, or a
// <link rel="stylesheet"> element's markup, href as written and media.
struct PageStyle {
    QString css;
    QString media;
    QString linkMarkup; // not empty for a link
    QString href; // a link's href before rewriting; null for an alternate or disabled sheet, which stays a link
};

class HtmlRewriter
{
public:
    HtmlRewriter();
    ~HtmlRewriter();
    HtmlRewriter(const HtmlRewriter &) = delete;
    HtmlRewriter &operator=(const HtmlRewriter &) = delete;

    // Reads page from now on, in place of the one read before; page must stay
    // alive while the rewriter reads it.
    void read(HtmlDocument &page);

    // Puts `to` in place of every `from` (UTF-8) in the page's text, comments,
    // attribute names and values: the caller's markers never come from a page.
    void replaceEverywhere(QByteArrayView from, QByteArrayView to);

    // The text of the first <title>, its white space collapsed as document.title does.
    QString title() const;
    // The href of the first <base> with one, or an empty string.
    QString baseHref() const;
    // An attribute of the <body> (lower-case name), or a null QString.
    QString bodyAttribute(const char *name) const;

    // The style sheets of the head and of the body in document order; the
    // <style> elements of the body are taken out of it. The href of each link
    // goes through rewriting as an AttributeRole::StyleSheet.
    QList<PageStyle> takeStyles(HtmlRewriting &rewriting);

    // The markup of the body's children, with every attribute of a role in
    // AttributeRole and every <style> text still in the body passed through
    // rewriting, and autofocus attributes left out unless rewriting keeps them.
    QString bodyMarkup(HtmlRewriting &rewriting);

    // The <style> and <link rel="stylesheet"> elements of the head, serialized
    // one after the other in document order.
    QByteArray headStyleSheets() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The tokens of an attribute value split on ASCII white space, as HTML splits
// class names, rel keywords and id lists.
QStringList splitOnAsciiWhitespace(const QString &value);

// Text and attribute values escaped as the serializer escapes them, for
// markup written around the serialized pages.
QString escapedText(const QString &text);
QString escapedAttributeValue(const QString &value);

} // namespace folioweld::join
