/*
 * Turns one linked style sheet into a list of parts, with the local sheets it imports spliced in
 * where their @import rules stood. readLinkedStyleSheet reads the sheet through readStyleSheet.
 * That function lets StyleSheetFolder::admitted canonicalize and check the path, reads the bytes
 * with readRegularFile and decodes them. ImportReader then walks the leading imports recursively:
 * it appends the stretch before each import it follows, reads the imported sheet in its place and
 * resumes after the rule. The reader keeps a stack of open sheets and a running size total across
 * that recursion.
 */
#include "linkedstylesheet.h"

#include "htmldecoding.h"
#include "stylesheetrewrite.h"
#include "urlrebase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folioweld::join {

namespace {

const QString s_fileScheme = QStringLiteral("file");
const QString s_charsetRuleStart = QStringLiteral("@charset \"");
const QString s_charsetRuleEnd = QStringLiteral("\";");
const QString s_styleSheetSuffix = QStringLiteral("css");

// The canonical folder that holds the file at path, or an empty text.
QString canonicalFolderOf(const QString &path)
{
    // QFileInfo("/a/b/page.html") gives the folder "/a/b"; its canonical form resolves links and
    // is empty when the folder does not exist.
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
}

// The deepest folder that holds both (canonical paths, without trailing "/").
QString commonFolder(const QString &left, const QString &right)
{
    const QStringList a = left.split(u'/');
    const QStringList b = right.split(u'/');
    qsizetype same = 0;
    while (same < a.size() && same < b.size() && a[same] == b[same]) {
        ++same;
    }
    // Canonical paths begin with "/", so both lists start with an empty item: "/a/b/c" and "/a/d"
    // agree on 2 items and give "/a". Sharing only the root leaves one empty item, which joins to
    // an empty text, hence the "/".
    const QString common = a.first(same).join(u'/');
    return common.isEmpty() ? QStringLiteral("/") : common;
}

bool isInside(const QString &path, const QString &folder)
{
    // Appending "/" keeps "/a/bc" out of "/a/b"; the folder itself does not count as inside it.
    return folder == u'/' ? path.startsWith(u'/') : path.startsWith(folder + u'/');
}

// The bytes of the regular file at path, opened without following a link put
// there in the meantime, and without waiting on a pipe or a device.
std::optional<QByteArray> readRegularFile(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    QFile file;
    struct stat status;
    // fstat checks the file that was actually opened, not whatever the path names now. Every
    // failure in this test closes the descriptor here; after a successful open the QFile owns it
    // and closes it.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > s_maximumStyleSheetSize
        || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    // One byte past the limit reveals a file that grew after fstat: with 4 MiB, reading 4194305
    // bytes means too large.
    const QByteArray bytes = file.read(s_maximumStyleSheetSize + 1);
    if (bytes.size() > s_maximumStyleSheetSize || file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

// An import whose conditions go beyond a media query list is not followed:
// layer() and supports() have no place around the rules of a <style>.
bool takesOnlyMedia(const QString &conditions)
{
    // Lower-cased so that "LAYER" and "Supports(" match too; the "layer" prefix catches both a
    // bare layer and layer(name).
    const QString lower = conditions.toLower();
    return !lower.startsWith(QStringLiteral("layer")) && !lower.startsWith(QStringLiteral("supports("));
}

class ImportReader
{
public:
    // Starting the total at the linked sheet's own length makes that sheet share the size limit
    // with its imports.
    ImportReader(qsizetype linkedSize, const StyleSheetFolder &folder)
        : m_folder(folder)
        , m_total(linkedSize)
    {
    }

    QList<StyleSheetPart> parts;

    void read(const QString &path, const QString &css, const QStringList &media)
    {
        // Pushed here and popped at the end, the chain holds just the sheets that are open around
        // this one.
        m_chain.append(path);
        UrlRebase from{QStringLiteral("/")};
        from.setPage(path, QString());
        qsizetype partStart = 0;
        // Without the closing quote and semicolon, partStart stays 0 and the rule stays in the
        // text.
        if (css.startsWith(s_charsetRuleStart)) { // it has done its work, and has no place in a <style>
            const qsizetype end = css.indexOf(s_charsetRuleEnd);
            partStart = end < 0 ? 0 : end + s_charsetRuleEnd.size();
        }
        for (const StyleSheetImport &import : leadingImports(css)) {
            const std::optional<QString> target = localStyleSheetPath(from, import.url);
            // partStart does not move, so a skipped import stays in the next part's text as an
            // @import rule.
            if (!target || !takesOnlyMedia(import.conditions)) {
                continue;
            }
            // When a.css imports b.css, which imports a.css, the chain is [a, b]: the rule is cut
            // out and the text before it is kept.
            if (m_chain.contains(*target)) {
                append(path, media, QStringView(css).mid(partStart, import.start - partStart));
                partStart = import.end;
                continue;
            }
            // The chain counts the current sheet, so imports are followed until the chain holds 9
            // sheets: the linked sheet and 8 levels.
            if (m_chain.size() > s_maximumImportDepth) {
                continue;
            }
            const std::optional<QString> imported = readStyleSheet(*target, m_folder);
            // With 3 Mi characters already counted, a 2 Mi import makes 5 Mi, which is over the
            // limit, so it stays an @import.
            if (!imported || m_total + imported->size() > s_maximumStyleSheetSize) {
                continue;
            }
            m_total += imported->size();
            append(path, media, QStringView(css).mid(partStart, import.start - partStart));
            partStart = import.end;
            // The text before the rule is appended first, so parts keep the order of the text. An
            // import with no conditions inherits the enclosing media; "print" inside ["screen"]
            // gives ["screen", "print"].
            read(*target, *imported, import.conditions.isEmpty() ? media : media + QStringList{import.conditions});
        }
        append(path, media, QStringView(css).mid(partStart));
        m_chain.removeLast();
    }

private:
    // Only leading white space is dropped, so the "\n" between two followed imports yields no
    // part.
    void append(const QString &path, const QStringList &media, QStringView css)
    {
        while (!css.isEmpty() && css.first().isSpace()) {
            css = css.sliced(1);
        }
        if (!css.isEmpty()) {
            parts.append(StyleSheetPart{path, media, css.toString()});
        }
    }

    const StyleSheetFolder &m_folder;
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
    // A path ending in "/" names a folder, not a sheet.
    if (path.isEmpty() || path.endsWith(u'/')) {
        return std::nullopt;
    }
    return path;
}

StyleSheetFolder::StyleSheetFolder(const QStringList &inputs)
{
    for (const QString &input : inputs) {
        const QString folder = canonicalFolderOf(input);
        if (!folder.isEmpty()) {
            m_root = m_root.isEmpty() ? folder : commonFolder(m_root, folder);
        }
    }
}

std::optional<QString> StyleSheetFolder::admitted(const QString &path) const
{
    // Canonicalizing first means the suffix and the folder are checked on the file that a link
    // leads to. A missing file gives an empty path, which does not exist.
    const QFileInfo sheet(QFileInfo(path).canonicalFilePath());
    if (m_root.isEmpty() || !sheet.exists() || sheet.suffix().compare(s_styleSheetSuffix, Qt::CaseInsensitive) != 0 || !isInside(sheet.filePath(), m_root)) {
        return std::nullopt;
    }
    return sheet.filePath();
}

std::optional<QString> readStyleSheet(const QString &path, const StyleSheetFolder &folder)
{
    const std::optional<QString> admitted = folder.admitted(path);
    const std::optional<QByteArray> bytes = admitted ? readRegularFile(*admitted) : std::nullopt;
    if (!bytes) {
        return std::nullopt;
    }
    return QString::fromUtf8(decodeStyleSheetBytes(*bytes).utf8);
}

std::optional<QList<StyleSheetPart>> readLinkedStyleSheet(const QString &path, const StyleSheetFolder &folder)
{
    const std::optional<QString> css = readStyleSheet(path, folder);
    if (!css) {
        return std::nullopt;
    }
    ImportReader reader(css->size(), folder);
    reader.read(path, *css, {});
    return reader.parts;
}

} // namespace folioweld::join
