#include "linkedstylesheet.h"

#include "htmldecoding.h"
#include "stylesheetrewrite.h"
#include "urlrebase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace folioweld::join {

namespace {

const QString s_fileScheme = QStringLiteral("file");
const QString s_charsetRuleStart = QStringLiteral("@charset \"");
const QString s_charsetRuleEnd = QStringLiteral("\";");

// An import whose conditions go beyond a media query list is not followed:
// layer() and supports() have no place around the rules of a <style>.
bool takesOnlyMedia(const QString &conditions)
{
    const QString lower = conditions.toLower();
    return !lower.startsWith(QStringLiteral("layer")) && !lower.startsWith(QStringLiteral("supports("));
}

class ImportReader
{
public:
    explicit ImportReader(qsizetype linkedSize)
        : m_total(linkedSize)
    {
    }

    QList<StyleSheetPart> parts;

    void read(const QString &path, const QString &css, const QStringList &media)
    {
        m_chain.append(path);
        UrlRebase from{QStringLiteral("/")};
        from.setPage(path, QString());
        qsizetype partStart = 0;
        if (css.startsWith(s_charsetRuleStart)) { // it has done its work, and has no place in a <style>
            const qsizetype end = css.indexOf(s_charsetRuleEnd);
            partStart = end < 0 ? 0 : end + s_charsetRuleEnd.size();
        }
        for (const StyleSheetImport &import : leadingImports(css)) {
            const std::optional<QString> target = localStyleSheetPath(from, import.url);
            if (!target || !takesOnlyMedia(import.conditions)) {
                continue;
            }
            if (m_chain.contains(*target)) {
                append(path, media, QStringView(css).mid(partStart, import.start - partStart));
                partStart = import.end;
                continue;
            }
            if (m_chain.size() > s_maximumImportDepth) {
                continue;
            }
            const std::optional<QString> imported = readStyleSheet(*target);
            if (!imported || m_total + imported->size() > s_maximumStyleSheetSize) {
                continue;
            }
            m_total += imported->size();
            append(path, media, QStringView(css).mid(partStart, import.start - partStart));
            partStart = import.end;
            read(*target, *imported, import.conditions.isEmpty() ? media : media + QStringList{import.conditions});
        }
        append(path, media, QStringView(css).mid(partStart));
        m_chain.removeLast();
    }

private:
    void append(const QString &path, const QStringList &media, QStringView css)
    {
        while (!css.isEmpty() && css.first().isSpace()) {
            css = css.sliced(1);
        }
        if (!css.isEmpty()) {
            parts.append(StyleSheetPart{path, media, css.toString()});
        }
    }

    QStringList m_chain; // the sheets being read, the outermost first
    // All the text read for one link: a sheet that imports another twice, which
    // imports another twice, ... grows as fast as it nests.
    qsizetype m_total;
};

} // namespace

std::optional<QString> localStyleSheetPath(const UrlRebase &from, QStringView url)
{
    url = UrlRebase::trimmed(url);
    QString path;
    if (UrlRebase::isRelativeReference(url)) {
        const std::optional<UrlRebase::Target> target = from.resolve(url);
        if (!target || !target->webUrl.isEmpty()) {
            return std::nullopt;
        }
        path = target->path;
    } else {
        const QUrl fileUrl(url.toString());
        if (!fileUrl.isValid() || fileUrl.scheme().compare(s_fileScheme, Qt::CaseInsensitive) != 0 || !fileUrl.host().isEmpty()) {
            return std::nullopt;
        }
        path = QDir::cleanPath(fileUrl.toLocalFile());
    }
    if (path.isEmpty() || path.endsWith(u'/')) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> readStyleSheet(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > s_maximumStyleSheetSize) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(s_maximumStyleSheetSize + 1);
    if (bytes.size() > s_maximumStyleSheetSize || file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return QString::fromUtf8(decodeStyleSheetBytes(bytes).utf8);
}

std::optional<QList<StyleSheetPart>> readLinkedStyleSheet(const QString &path)
{
    const std::optional<QString> css = readStyleSheet(path);
    if (!css) {
        return std::nullopt;
    }
    ImportReader reader(css->size());
    reader.read(path, *css, {});
    return reader.parts;
}

} // namespace folioweld::join
