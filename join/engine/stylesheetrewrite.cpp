/*
 * Rewrites CSS text in three ways: url() and @import targets go through rewrite.url, id selectors
 * get rewrite.idPrefix, and selectors are moved under rewrite.scope. rewriteRules walks a sheet's
 * top level and hands each at-rule to rewriteAtRule and everything else to rewriteStyleRule;
 * grouping at-rules recurse into rewriteRules, while other blocks and declaration lists only have
 * their URLs rewritten. The scanners share one convention: each returns the index just past the
 * comment, string, escape or block it skipped, or the text's size. Unfinished input therefore ends
 * the walk rather than stalling it. leadingImports reads the statements at the head of a sheet
 * without changing anything, and reports each @import with its offsets, URL and trailing
 * conditions.
 */
#include "stylesheetrewrite.h"

#include <QList>

#include <cctype>
#include <optional>

namespace folioweld::join {

namespace {

// At-rules whose block holds style rules of the same sheet.
const QStringList s_groupingRules{QStringLiteral("media"), QStringLiteral("supports"), QStringLiteral("layer"), QStringLiteral("container"),
    QStringLiteral("document"), QStringLiteral("-moz-document"), QStringLiteral("starting-style")};
// Compared with at-rule names after they are lowered; rewriteImport also uses its length to step
// over "@import".
const QString s_import = QStringLiteral("import");
// Its length (4) is how much of the original spelling is copied before a rewritten or skipped URL.
const QString s_url = QStringLiteral("url(");

bool isWhitespace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isIdentCharacter(QChar c)
{
    // Any code unit at or above 0x80 counts, so a non-ASCII name is read as one identifier.
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.unicode() >= 0x80;
}

bool startsWith(QStringView s, qsizetype i, QLatin1StringView text)
{
    // Taking mid(i) first means an i at the end gives an empty view and a false result.
    return s.mid(i).startsWith(text, Qt::CaseInsensitive);
}

// The index after the comment that starts at i ("/*"), or the end.
qsizetype skipComment(QStringView s, qsizetype i)
{
    const qsizetype end = s.indexOf(QLatin1StringView("*/"), i + 2);
    return end < 0 ? s.size() : end + 2;
}

// The index after the string that starts with the quote at i; an unescaped
// newline ends a string as well.
qsizetype skipString(QStringView s, qsizetype i)
{
    const QChar quote = s[i];
    // A backslash skips the character after it, so an escaped quote does not end the string.
    for (++i; i < s.size(); ++i) {
        if (s[i] == u'\\') {
            ++i;
        } else if (s[i] == quote) {
            return i + 1;
        } else if (s[i] == u'\n') {
            // Returns the newline's own index rather than the index after it, so the caller sees
            // the newline again.
            return i;
        }
    }
    return s.size();
}

// Walks s from i, passing over comments, strings and escaped characters, and
// returns the index of the first other character for which stop(c) is true, or the end.
template<typename Stop>
qsizetype scanUntil(QStringView s, qsizetype i, Stop stop)
{
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            i = skipComment(s, i);
        } else if (c == u'"' || c == u'\'') {
            i = skipString(s, i);
        } else if (c == u'\\') {
            // May step past the end on a trailing backslash; the loop condition then stops and
            // s.size() is returned.
            i += 2;
        } else if (stop(c)) {
            return i;
        } else {
            ++i;
        }
    }
    return s.size();
}

// The index of the first '{' or ';' outside brackets, or the end.
qsizetype preludeEnd(QStringView s, qsizetype i)
{
    int depth = 0;
    // Depth counts parentheses and brackets, so in "@import url(a;b);" the ';' inside url(...) is
    // passed over and the outer one is returned.
    return scanUntil(s, i, [&depth](QChar c) {
        if (c == u'(' || c == u'[') {
            ++depth;
        } else if ((c == u')' || c == u']') && depth > 0) {
            --depth;
        }
        return depth == 0 && (c == u'{' || c == u';');
    });
}

// The index of the '}' that closes the block whose content starts at i, or the end.
qsizetype blockEnd(QStringView s, qsizetype i)
{
    int depth = 0;
    return scanUntil(s, i, [&depth](QChar c) {
        if (c == u'{') {
            ++depth;
        } else if (c == u'}' && depth-- == 0) {
            return true;
        }
        return false;
    });
}

QString withoutComments(QStringView s)
{
    QString out;
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            i = skipComment(s, i);
            out += u' ';
        } else if (s[i] == u'"' || s[i] == u'\'') {
            const qsizetype end = skipString(s, i);
            out += s.mid(i, end - i);
            i = end;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// A URL written back: in its old quotes, or quoted when it cannot stand bare.
QString urlText(const QString &url, QChar quote)
{
    // An existing quote is always kept; a bare URL is quoted only when it holds a character that
    // cannot stand in an unquoted url token. For example, "a b" becomes "\"a b\"".
    bool needsQuotes = quote != QChar();
    for (const QChar c : url) {
        if (isWhitespace(c) || c == u'"' || c == u'\'' || c == u'(' || c == u')' || c == u'\\' || c.unicode() < 0x20) {
            needsQuotes = true;
        }
    }
    if (!needsQuotes) {
        return url;
    }
    if (quote == QChar()) {
        quote = u'"';
    }
    QString text(quote);
    for (const QChar c : url) {
        if (c == quote || c == u'\\') {
            text += u'\\';
            text += c;
        } else if (c == u'\n') {
            // "\a " is the CSS hex escape for a line feed; the trailing space ends the escape so a
            // following hex digit is not read into it.
            text += QStringLiteral("\\a ");
        } else {
            text += c;
        }
    }
    return text + quote;
}

// A url( ... ) token starting at i (at "url("): its end, the URL and its quote;
// nullopt when it is malformed or holds escapes, which are left as they are.
struct UrlToken {
    qsizetype end;
    QString url;
    QChar quote;
};

// Example: "url( 'x.png' )" gives the URL x.png, the quote ' and an end just after ')'. Escapes,
// newlines in quotes and stray quotes or '(' in a bare URL return nullopt, so such tokens are
// copied unchanged.
std::optional<UrlToken> readUrl(QStringView s, qsizetype i)
{
    qsizetype j = i + s_url.size();
    while (j < s.size() && isWhitespace(s[j])) {
        ++j;
    }
    if (j >= s.size()) {
        return std::nullopt;
    }
    UrlToken token;
    qsizetype k = j;
    if (s[j] == u'"' || s[j] == u'\'') {
        token.quote = s[j];
        for (k = j + 1; k < s.size() && s[k] != token.quote; ++k) {
            if (s[k] == u'\\' || s[k] == u'\n') {
                return std::nullopt;
            }
        }
        if (k >= s.size()) {
            return std::nullopt;
        }
        token.url = s.mid(j + 1, k - j - 1).toString();
        ++k;
    } else {
        while (k < s.size() && s[k] != u')' && !isWhitespace(s[k])) {
            if (s[k] == u'\\' || s[k] == u'"' || s[k] == u'\'' || s[k] == u'(') {
                return std::nullopt;
            }
            ++k;
        }
        token.url = s.mid(j, k - j).toString();
    }
    while (k < s.size() && isWhitespace(s[k])) {
        ++k;
    }
    if (k >= s.size() || s[k] != u')') {
        return std::nullopt;
    }
    token.end = k + 1;
    return token;
}

QString rewriteUrls(QStringView s, const StyleSheetRewrite &rewrite)
{
    // With no URL callback the text is copied as it is.
    if (!rewrite.url) {
        return s.toString();
    }
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            const qsizetype end = skipComment(s, i);
            out += s.mid(i, end - i);
            i = end;
        } else if (c == u'"' || c == u'\'') {
            const qsizetype end = skipString(s, i);
            out += s.mid(i, end - i);
            i = end;
        } else if (c == u'\\') {
            out += s.mid(i, 2);
            i += 2;
        } else if ((c == u'u' || c == u'U') && (i == 0 || !isIdentCharacter(s[i - 1])) && startsWith(s, i, QLatin1StringView("url("))) {
            const std::optional<UrlToken> token = readUrl(s, i);
            const QString replacement = token ? rewrite.url(token->url) : QString();
            // A malformed token or a null result from the callback copies only "url(" and scanning
            // goes on inside the token, so its quoted parts are still skipped whole.
            if (replacement.isNull()) {
                out += s.mid(i, s_url.size());
                i += s_url.size();
            } else {
                out += s.mid(i, s_url.size());
                // A bare URL has an empty quote here, and urlText then decides whether the new URL
                // needs quotes.
                out += urlText(replacement, token->quote) + u')';
                i = token->end;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// "@import 'sheet.css' ..." with its string form rewritten; url() forms go through rewriteUrls.
QString rewriteImport(QStringView statement, const StyleSheetRewrite &rewrite)
{
    // Expects the statement to begin with '@' followed by "import"; i lands on the first character
    // after the name and any white space.
    qsizetype i = 1 + s_import.size();
    while (i < statement.size() && isWhitespace(statement[i])) {
        ++i;
    }
    if (!rewrite.url || i >= statement.size() || (statement[i] != u'"' && statement[i] != u'\'')) {
        return rewriteUrls(statement, rewrite);
    }
    const qsizetype end = skipString(statement, i);
    const QStringView url = statement.mid(i + 1, end - i - 2);
    // A string that is cut off by a newline or the end, or that holds an escape, leaves the whole
    // statement unchanged.
    if (end - i < 2 || statement[end - 1] != statement[i] || url.contains(u'\\')) {
        return statement.toString();
    }
    const QString replacement = rewrite.url(url.toString());
    if (replacement.isNull()) {
        return statement.toString();
    }
    // The replacement keeps the old quote, and any media or layer conditions after the string are
    // kept.
    return statement.first(i).toString() + urlText(replacement, statement[i]) + statement.mid(end).toString();
}

// The identifier starting at i, with its escapes decoded; end is set after it.
QString readIdent(QStringView s, qsizetype i, qsizetype &end)
{
    // An escape takes up to six hex digits as a code point and eats one white space after them, so
    // "\31 0a" reads as "10a". A non-hex escaped character is taken as itself. A backslash before
    // a newline, or at the end, ends the identifier.
    QString ident;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'\\' && i + 1 < s.size() && s[i + 1] != u'\n') {
            ++i;
            qsizetype hexEnd = i;
            // Non-ASCII units are tested as 'g', which is not a hex digit, so isxdigit only ever
            // sees ASCII.
            while (hexEnd < s.size() && hexEnd - i < 6 && isxdigit(s[hexEnd].unicode() < 0x80 ? s[hexEnd].toLatin1() : 'g')) {
                ++hexEnd;
            }
            if (hexEnd > i) {
                const char32_t code = s.mid(i, hexEnd - i).toUInt(nullptr, 16);
                ident += QString::fromUcs4(&code, 1);
                i = hexEnd;
                if (i < s.size() && isWhitespace(s[i])) {
                    ++i;
                }
            } else {
                ident += s[i++];
            }
        } else if (isIdentCharacter(c)) {
            ident += c;
            ++i;
        } else {
            break;
        }
    }
    end = i;
    return ident;
}

// The selectors with rewrite.idPrefix after the '#' of every id selector.
QString prefixIds(QStringView s, const StyleSheetRewrite &rewrite)
{
    // Example: with a callback that returns "p-", "#main" becomes "#p-main". The callback gets the
    // decoded id, but the original spelling, escapes included, is kept after what it returns.
    if (!rewrite.idPrefix) {
        return s.toString();
    }
    QString out;
    int brackets = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = skipString(s, i);
            out += s.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == u'[') {
            ++brackets;
        } else if (c == u']' && brackets > 0) {
            --brackets;
        } else if (c == u'#' && brackets == 0 && i + 1 < s.size() && (isIdentCharacter(s[i + 1]) || s[i + 1] == u'\\')) {
            qsizetype end = i + 1;
            const QString id = readIdent(s, i + 1, end);
            out += u'#' + rewrite.idPrefix(id);
            out += s.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Steps over one character of a selector, or over a whole string or escape,
// keeping count of the brackets open; returns where the next one starts.
qsizetype stepOver(QStringView s, qsizetype i, int &depth)
{
    // Strings and two-character escapes are passed whole, so a comma or bracket inside them never
    // changes the count.
    const QChar c = s[i];
    if (c == u'"' || c == u'\'') {
        return skipString(s, i);
    }
    if (c == u'\\') {
        return i + 2;
    }
    if (c == u'(' || c == u'[') {
        ++depth;
    } else if ((c == u')' || c == u']') && depth > 0) {
        --depth;
    }
    return i + 1;
}

// The top-level pieces of a selector list, split at commas.
QList<QStringView> splitTopLevel(QStringView s, QChar separator)
{
    // Example: "a, :is(b,c)" splits into "a" and " :is(b,c)"; an empty list gives one empty part.
    QList<QStringView> parts;
    int depth = 0;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] == separator && depth == 0) {
            parts.append(s.mid(start, i - start));
            start = i + 1;
        }
        i = stepOver(s, i, depth);
    }
    parts.append(s.mid(start));
    return parts;
}

struct Compound {
    qsizetype start;
    qsizetype end;
};

// The compound selectors of one complex selector, by position.
QList<Compound> compoundsOf(QStringView s)
{
    // Example: "ul > li" gives [0,2) and [5,7). A run of combinators and spaces makes no empty
    // compound, and a '+' inside :nth-child(2n+1) is not a combinator because it sits at depth
    // one.
    QList<Compound> compounds;
    int depth = 0;
    qsizetype start = -1;
    qsizetype i = 0;
    auto close = [&](qsizetype end) {
        if (start >= 0) {
            compounds.append({start, end});
            start = -1;
        }
    };
    while (i < s.size()) {
        const QChar c = s[i];
        if (depth == 0 && (isWhitespace(c) || c == u'>' || c == u'+' || c == u'~')) {
            close(i);
            ++i;
            continue;
        }
        if (start < 0) {
            start = i;
        }
        i = stepOver(s, i, depth);
    }
    close(s.size());
    return compounds;
}

enum class RootKind {
    None,
    Html,
    Body
};

// Whether a compound selector starts with html, :root or body, and how long that is.
RootKind rootKind(QStringView compound, qsizetype &length)
{
    struct Name {
        QLatin1StringView text;
        RootKind kind;
    };
    for (const Name &name :
        {Name{QLatin1StringView("html"), RootKind::Html}, Name{QLatin1StringView(":root"), RootKind::Html}, Name{QLatin1StringView("body"), RootKind::Body}}) {
        // The name must not run on into an identifier, so "bodyx" or "html-x" is not a root; the
        // match ignores case.
        if (compound.startsWith(name.text, Qt::CaseInsensitive) && (compound.size() == name.text.size() || !isIdentCharacter(compound[name.text.size()]))) {
            length = name.text.size();
            return name.kind;
        }
    }
    return RootKind::None;
}

// One complex selector (trimmed) under the scope: a leading html, :root or body
// stands for the scope element itself; the body's own classes and attributes
// stay, since the scope element carries them; those of html are dropped.
QString scopeSelector(QStringView selector, const QString &scope)
{
    const QList<Compound> compounds = compoundsOf(selector);
    // A selector that starts with a combinator, such as "> a", simply goes after the scope.
    if (compounds.isEmpty() || compounds.first().start != 0) {
        return scope + u' ' + selector.toString();
    }
    QString qualifiers;
    qsizetype taken = 0;
    // Every leading html, :root or body compound is taken. With scope "#s", "html body.dark .x"
    // becomes "#s.dark .x" and "html > body" becomes "#s".
    while (taken < compounds.size()) {
        const QStringView compound = selector.mid(compounds[taken].start, compounds[taken].end - compounds[taken].start);
        qsizetype length = 0;
        const RootKind kind = rootKind(compound, length);
        if (kind == RootKind::None) {
            break;
        }
        if (kind == RootKind::Body) {
            qualifiers += compound.mid(length);
        }
        ++taken;
    }
    if (taken == 0) {
        return scope + u' ' + selector.toString();
    }
    if (taken == compounds.size()) {
        return scope + qualifiers;
    }
    const qsizetype previousEnd = compounds[taken - 1].end;
    // The combinator is rebuilt between spaces, so "body>p" becomes "#s > p"; plain white space
    // becomes one space.
    QString combinator = selector.mid(previousEnd, compounds[taken].start - previousEnd).trimmed().toString();
    combinator = combinator.isEmpty() ? QStringLiteral(" ") : u' ' + combinator + u' ';
    return scope + qualifiers + combinator + selector.mid(compounds[taken].start).toString();
}

QString rewriteRules(QStringView s, const StyleSheetRewrite &rewrite);

QString rewriteAtRule(QStringView s, qsizetype &i, const StyleSheetRewrite &rewrite)
{
    qsizetype nameEnd = i + 1;
    const QString name = readIdent(s, i + 1, nameEnd).toLower();
    // Searching from the '@' is enough because '@' never stops the prelude, so end always lies
    // past i.
    const qsizetype end = preludeEnd(s, i);
    // A statement at-rule ends at ';' or at the end of the text.
    if (end >= s.size() || s[end] == u';') {
        const qsizetype statementEnd = qMin(end + 1, s.size());
        const QStringView statement = s.mid(i, statementEnd - i);
        i = statementEnd;
        return name == s_import ? rewriteImport(statement, rewrite) : rewriteUrls(statement, rewrite);
    }
    const qsizetype close = blockEnd(s, end + 1);
    const QStringView inner = s.mid(end + 1, close - end - 1);
    QString out = s.mid(i, end + 1 - i).toString();
    // Only grouping rules hold style rules to scope; other blocks, such as @font-face, only have
    // their URLs rewritten.
    out += s_groupingRules.contains(name) ? rewriteRules(inner, rewrite) : rewriteUrls(inner, rewrite);
    // When the block is never closed, no '}' is added, so the output does not gain a brace the
    // input lacked.
    if (close < s.size()) {
        out += u'}';
    }
    i = qMin(close + 1, s.size());
    return out;
}

QString rewriteStyleRule(QStringView s, qsizetype &i, const StyleSheetRewrite &rewrite)
{
    const qsizetype end = preludeEnd(s, i);
    // A prelude with no '{' before ';' or the end is copied up to and including that ';'.
    if (end >= s.size() || s[end] == u';') {
        const qsizetype garbageEnd = qMin(end + 1, s.size()); // not a rule: left for the browser to drop
        const QString garbage = s.mid(i, garbageEnd - i).toString();
        i = garbageEnd;
        return garbage;
    }
    const qsizetype close = blockEnd(s, end + 1);
    // Comments are removed from the selectors before scoping, so a comment cannot hide a compound
    // or a comma from the split.
    QString out = scopeSelectorList(withoutComments(s.mid(i, end - i)), rewrite);
    out += u'{' + rewriteUrls(s.mid(end + 1, close - end - 1), rewrite);
    if (close < s.size()) {
        out += u'}';
    }
    i = qMin(close + 1, s.size());
    return out;
}

QString rewriteRules(QStringView s, const StyleSheetRewrite &rewrite)
{
    QString out;
    // Room is reserved for a quarter more, since prefixes and scopes lengthen the sheet.
    out.reserve(s.size() + s.size() / 4);
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        // A stray '}' at the top level is copied as it is. Each branch moves i forward by at least
        // one, so the loop always ends.
        if (isWhitespace(c) || c == u'}') {
            out += c;
            ++i;
        } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            const qsizetype end = skipComment(s, i);
            out += s.mid(i, end - i);
            i = end;
        } else if (startsWith(s, i, QLatin1StringView("<!--")) || startsWith(s, i, QLatin1StringView("-->"))) {
            const qsizetype length = s[i] == u'<' ? 4 : 3; // old pages hide their sheet in a comment
            out += s.mid(i, length);
            i += length;
        } else if (c == u'@') {
            out += rewriteAtRule(s, i, rewrite);
        } else {
            out += rewriteStyleRule(s, i, rewrite);
        }
    }
    return out;
}

} // namespace

// Ids are prefixed first, then each top-level selector is scoped. The white space around each part
// is kept, and empty parts, such as the one after a trailing comma, stay as they are.
QString scopeSelectorList(QStringView selectors, const StyleSheetRewrite &rewrite)
{
    const QString withIds = prefixIds(selectors, rewrite);
    if (rewrite.scope.isEmpty()) {
        return withIds;
    }
    QStringList scoped;
    for (const QStringView part : splitTopLevel(withIds, u',')) {
        const QStringView trimmed = part.trimmed();
        if (trimmed.isEmpty()) {
            scoped.append(part.toString());
            continue;
        }
        // Only white space comes before the first character of the trimmed part, so this finds
        // where it starts.
        const qsizetype lead = part.indexOf(trimmed.first(1));
        scoped.append(part.first(lead).toString() + scopeSelector(trimmed, rewrite.scope) + part.mid(lead + trimmed.size()).toString());
    }
    return scoped.join(u',');
}

// Steps past white space, comments and "<!--"/"-->". Each statement-form @import is listed with
// its offsets, its URL and the conditions that follow it; @charset and @layer statements are
// passed over. The scan stops at the first rule with a block or at any other token.
QList<StyleSheetImport> leadingImports(QStringView css)
{
    QList<StyleSheetImport> imports;
    qsizetype i = 0;
    while (i < css.size()) {
        if (isWhitespace(css[i])) {
            ++i;
            continue;
        }
        if (startsWith(css, i, QLatin1StringView("/*"))) {
            i = skipComment(css, i);
            continue;
        }
        if (startsWith(css, i, QLatin1StringView("<!--")) || startsWith(css, i, QLatin1StringView("-->"))) {
            i += css[i] == u'<' ? 4 : 3;
            continue;
        }
        if (css[i] != u'@') {
            break;
        }
        qsizetype nameEnd = i + 1;
        const QString name = readIdent(css, i + 1, nameEnd).toLower();
        const qsizetype end = preludeEnd(css, i);
        if (end < css.size() && css[end] == u'{') {
            break; // a block: the imports are over
        }
        const qsizetype statementEnd = qMin(end + 1, css.size());
        if (name == s_import) {
            qsizetype u = nameEnd;
            while (u < end && isWhitespace(css[u])) {
                ++u;
            }
            StyleSheetImport import{i, statementEnd, {}, {}};
            qsizetype urlEnd = -1;
            if (u < end && (css[u] == u'"' || css[u] == u'\'')) {
                urlEnd = skipString(css, u);
                const QStringView url = css.mid(u + 1, urlEnd - u - 2);
                if (urlEnd - u < 2 || css[urlEnd - 1] != css[u] || url.contains(u'\\')) {
                    urlEnd = -1;
                } else {
                    import.url = url.toString();
                }
            } else if (startsWith(css, u, QLatin1StringView("url("))) {
                const std::optional<UrlToken> token = readUrl(css, u);
                // The url() token must end inside the prelude, so a ';' in the URL cannot stretch
                // the import.
                if (token && token->end <= end) {
                    urlEnd = token->end;
                    import.url = token->url;
                }
            }
            // An @import whose URL cannot be read cleanly is left out, but the scan still goes on
            // past it. Example: "@import url(a.css) screen;" gives the URL a.css with the
            // conditions "screen".
            if (urlEnd >= 0) {
                import.conditions = css.mid(urlEnd, end - urlEnd).trimmed().toString();
                imports.append(import);
            }
        } else if (name != u"charset" && name != u"layer") {
            break;
        }
        i = statementEnd;
    }
    return imports;
}

QString rewriteStyleSheet(QStringView css, const StyleSheetRewrite &rewrite)
{
    return rewriteRules(css, rewrite);
}

QString rewriteDeclarations(QStringView css, const StyleSheetRewrite &rewrite)
{
    // A declaration list holds no selectors, so only its URLs are rewritten.
    return rewriteUrls(css, rewrite);
}

} // namespace folioweld::join
