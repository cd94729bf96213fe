/*
 * Turns a page's relative-path URLs into URLs that reach the same files from the output folder.
 * setPage stores the folder, or the web base, that later resolve calls start from. resolve splits
 * off the fragment and query, percent-decodes the rest and cleans it against that folder.
 * relativeUrl climbs from the output folder to the shared prefix and back down. rebased and
 * rebasedSrcset return a null QString when the text would stay as written.
 */
#include "urlrebase.h"

#include <QDir>
#include <QFileInfo>

namespace folioweld::join {

namespace {

bool isAsciiWhitespace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

QStringList partsOf(const QString &cleanAbsolutePath)
{
    // Empty parts are skipped, so "/a//b/" gives ["a", "b"] and the root gives an empty list.
    return cleanAbsolutePath.split(u'/', Qt::SkipEmptyParts);
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// A file path written as the path of a URL: the characters that would end
// the path or be read another way are percent-encoded, others stay readable.
QString encodedPath(const QString &path)
{
    static const QString s_special = QStringLiteral(" \"#%<>?\\^`{|}");
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || s_special.contains(c)) {
            // Two uppercase hex digits after '%': a tab (0x09) becomes "%09" and a space "%20".
            out += QStringLiteral("%%1").arg(uint(c.unicode()), 2, 16, QChar(u'0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

UrlRebase::UrlRebase(const QString &outputFolder)
    : m_outputParts(partsOf(cleanAbsolute(outputFolder)))
{
}

void UrlRebase::setPage(const QString &pagePath, const QString &baseHref)
{
    m_pageFolder = QDir::cleanPath(QFileInfo(pagePath).absolutePath());
    m_webBase.reset();
    const QString base = baseHref.trimmed();
    if (base.isEmpty()) {
        return;
    }
    // The trailing slash makes a base such as "sub/" resolve inside the page's folder rather than
    // beside it.
    const QUrl resolved = QUrl::fromLocalFile(m_pageFolder + u'/').resolved(QUrl(base));
    if (!resolved.isValid()) {
        return;
    }
    if (resolved.isLocalFile()) {
        const QString local = resolved.toLocalFile();
        // A base ending in '/' names its folder itself; otherwise its file's folder is taken, so
        // "x/index.html" gives folder x.
        m_pageFolder = QDir::cleanPath(local.endsWith(u'/') ? local : QFileInfo(local).path());
    } else {
        m_webBase = resolved;
    }
}

QStringView UrlRebase::trimmed(QStringView url)
{
    while (!url.isEmpty() && isAsciiWhitespace(url.first())) {
        url = url.sliced(1);
    }
    while (!url.isEmpty() && isAsciiWhitespace(url.last())) {
        url.chop(1);
    }
    return url;
}

bool UrlRebase::isRelativeReference(QStringView url)
{
    if (url.isEmpty() || url[0] == u'/' || url[0] == u'\\' || url[0] == u'#' || url[0] == u'?') {
        return false;
    }
    // A first character that is not an ASCII letter cannot begin a scheme, so "./a" or "1:x" are
    // relative.
    if (!url[0].isLetter() || url[0].unicode() >= 0x80) {
        return true;
    }
    for (const QChar c : url.mid(1)) {
        if (c == u':') {
            return false; // a scheme
        }
        // A character a scheme may not hold, met before any ':', means a later colon belongs to
        // the path: "a/b:c" stays relative.
        if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))) {
            return true;
        }
    }
    return true;
}

std::optional<UrlRebase::Target> UrlRebase::resolve(QStringView url) const
{
    url = trimmed(url);
    if (!isRelativeReference(url)) {
        return std::nullopt;
    }
    Target target;
    if (m_webBase) {
        target.webUrl = m_webBase->resolved(QUrl(url.toString())).toString(QUrl::FullyEncoded);
        return target;
    }
    // The fragment is cut off first, so in "a.html#x?y" the '?' stays in the fragment "#x?y".
    const qsizetype hash = url.indexOf(u'#');
    if (hash >= 0) {
        target.fragment = url.sliced(hash).toString();
        url = url.first(hash);
    }
    const qsizetype question = url.indexOf(u'?');
    if (question >= 0) {
        target.query = url.sliced(question).toString();
        url = url.first(question);
    }
    // A browser reads a backslash in a file URL's path as a slash.
    QString path = QUrl::fromPercentEncoding(url.toString().replace(u'\\', u'/').toUtf8());
    const bool folder = path.endsWith(u'/');
    target.path = QDir::cleanPath(m_pageFolder + u'/' + path);
    // From folder "/a", "../../b" cleans to "/../b", which this loop turns into "/b".
    while (target.path.startsWith(QStringLiteral("/.."))) { // as in a URL, ".." stops at the root
        target.path = target.path.size() == 3 ? QStringLiteral("/") : target.path.mid(3);
    }
    // cleanPath drops the trailing slash, which is put back so a folder URL still ends in '/'.
    if (folder && !target.path.endsWith(u'/')) {
        target.path += u'/';
    }
    return target;
}

QString UrlRebase::relativeUrl(const QString &absolutePath) const
{
    const QStringList target = partsOf(absolutePath);
    qsizetype common = 0;
    // With output parts [out, html] and target "/out/img/a.png", common is 1 and the result is
    // "../img/a.png".
    while (common < target.size() && common < m_outputParts.size() && target[common] == m_outputParts[common]) {
        ++common;
    }
    QString relative;
    for (qsizetype i = common; i < m_outputParts.size(); ++i) {
        relative += QStringLiteral("../");
    }
    relative += target.mid(common).join(u'/');
    if (absolutePath.endsWith(u'/') && !relative.isEmpty() && !relative.endsWith(u'/')) {
        relative += u'/';
    }
    // The output folder itself is written "./", since an empty URL would name the page.
    if (relative.isEmpty()) {
        return QStringLiteral("./");
    }
    return encodedPath(relative);
}

QString UrlRebase::rebased(QStringView url) const
{
    const std::optional<Target> target = resolve(url);
    if (!target) {
        return QString();
    }
    const QString rebased = target->webUrl.isEmpty() ? relativeUrl(target->path) + target->query + target->fragment : target->webUrl;
    // Compared with the untrimmed input, so a URL with spaces around it still comes back trimmed.
    return rebased == url ? QString() : rebased;
}

QString UrlRebase::rebasedSrcset(QStringView srcset) const
{
    QStringList candidates;
    bool changed = false;
    qsizetype i = 0;
    while (i < srcset.size()) {
        // Whitespace and commas between candidates are skipped.
        while (i < srcset.size() && (isAsciiWhitespace(srcset[i]) || srcset[i] == u',')) {
            ++i;
        }
        if (i >= srcset.size()) {
            break;
        }
        const qsizetype urlStart = i;
        while (i < srcset.size() && !isAsciiWhitespace(srcset[i])) {
            ++i;
        }
        QStringView url = srcset.mid(urlStart, i - urlStart);
        QStringView descriptors;
        // A URL ending in a comma ends its candidate with no descriptors.
        if (url.endsWith(u',')) {
            while (url.endsWith(u',')) {
                url.chop(1);
            }
        } else {
            const qsizetype descriptorStart = i;
            int parentheses = 0;
            // A comma inside parentheses does not end the descriptors.
            while (i < srcset.size() && (srcset[i] != u',' || parentheses > 0)) {
                parentheses += srcset[i] == u'(' ? 1 : srcset[i] == u')' ? -1 : 0;
                ++i;
            }
            descriptors = srcset.mid(descriptorStart, i - descriptorStart).trimmed();
        }
        const QString rebasedUrl = rebased(url);
        // The list comes back only when at least one URL changed; otherwise the result is null.
        changed = changed || !rebasedUrl.isNull();
        const QString candidate = rebasedUrl.isNull() ? url.toString() : rebasedUrl;
        candidates.append(descriptors.isEmpty() ? candidate : candidate + u' ' + descriptors.toString());
    }
    return changed ? candidates.join(QStringLiteral(", ")) : QString();
}

} // namespace folioweld::join
