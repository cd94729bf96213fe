// Rewriting the CSS of a joined page: the URLs in url() and @import, the id
// selectors, and the scoping of a page's style sheet to the element that holds
// its content, so that pages with clashing styles keep their own look.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

namespace folioweld::join {

struct StyleSheetRewrite {
    // A selector (such as "#folioweld-page-2") put in front of every style
    // rule's selectors; html, :root and body at their start become it. Empty:
    // the selectors stay as they are.
    QString scope;
    // The new text of a URL (as written, without quotes or escapes), or a null
    // QString to keep it. Not set: URLs stay as they are.
    std::function<QString(const QString &url)> url;
    // The text put right after the '#' of an id selector, given the id.
    // Not set: id selectors stay as they are.
    std::function<QString(const QString &id)> idPrefix;
};

// A whole style sheet (the text of a <style> element). Style rules at the top
// level and inside @media, @supports, @layer and @container are scoped;
// @font-face, @keyframes, @page and the other at-rules keep their selectors,
// and only their URLs change. Malformed CSS is passed through as it stands.
QString rewriteStyleSheet(QStringView css, const StyleSheetRewrite &rewrite);

// Declarations (a style attribute, or an SVG attribute such as fill="url(#g)"):
// only their URLs change.
QString rewriteDeclarations(QStringView css, const StyleSheetRewrite &rewrite);

// An @import rule at the start of a style sheet.
struct StyleSheetImport {
    qsizetype start = 0; // where the rule begins
    qsizetype end = 0; // just after its ';' (or the end of the sheet)
    QString url; // as written, without quotes; escapes are not read
    QString conditions; // what follows the URL (media queries, layer(), supports()), trimmed
};

// The @import rules before the sheet's first other rule (@charset and @layer
// statements, comments and white space may come between them), in order.
// Rules whose URL holds escapes are left out.
QList<StyleSheetImport> leadingImports(QStringView css);

// One selector list with rewrite.scope in front of each selector, as above.
QString scopeSelectorList(QStringView selectors, const StyleSheetRewrite &rewrite);

} // namespace folioweld::join
