/*
 * Turns a drag's URLs into local paths and feeds them to the FileList. Plain files go in as they
 * are; folders are walked with GetSubDirectories2016 and ListFolderFiles; paths that cannot be
 * named go to the WalkReport instead. The drop handler adds without a trap, through runUntrapped,
 * and tells the report once at the end.
 */
#include "droppedfiles.h"

#include "filelist.h"
#include "folderwalk.h"
#include "walkreport.h"

#include "app/core/filenames.h"
#include "app/core/paths.h"
#include "app/shell/context.h"
#include "app/shell/trap.h"
#include "platform/messagebox.h"

#include <QMimeData>
#include <QUrl>

namespace folioweld::filelist {
namespace {

// Every file, whatever the setting "Extension" holds.
const QString s_everyFile = QStringLiteral("*.*");

// Trailing slashes are stripped before taking the last name, so "/data/.cache/" gives ".cache";
// the size guard keeps "/" whole instead of chopping it to nothing.
QString ownName(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    return app::FileNameOfPath(trimmed);
}

// The local path of url with every byte of it: toLocalFile() would turn bytes
// that are not UTF-8 into U+FFFD, and the name into another one.
QString localPath(const QUrl &url)
{
    // Only URLs without a host are decoded byte by byte; a URL with a host goes through Qt's
    // conversion.
    if (!url.host().isEmpty()) {
        return url.toLocalFile();
    }
    // The fully encoded path is ASCII, so toLatin1 loses nothing, and percent-decoding it gives
    // back the raw bytes for decodedName.
    return app::decodedName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace

DroppedFiles::DroppedFiles(app::Context &context, FileList &list)
    : m_context(context)
    , m_list(list)
{
}

bool DroppedFiles::canDrop(const QMimeData &data)
{
    return !droppedPaths(data).isEmpty();
}

QStringList DroppedFiles::droppedPaths(const QMimeData &data)
{
    QStringList paths;
    if (!data.hasUrls()) {
        return paths;
    }
    for (const QUrl &url : data.urls()) {
        // URLs that are not local, or whose path comes out empty, are dropped, so canDrop is false
        // when nothing usable remains.
        if (url.isLocalFile() && !localPath(url).isEmpty()) {
            paths.append(localPath(url));
        }
    }
    return paths;
}

void DroppedFiles::ListView1_OLEDragDrop(const QMimeData &data)
{
    const QStringList paths = droppedPaths(data);
    WalkReport report;
    app::runUntrapped(m_context.errorBox, QLatin1String(s_dropLocation), [&] { addDroppedPaths(paths, report); });
    report.tell(m_context.platform.messages);
}

void DroppedFiles::addDroppedPaths(const QStringList &paths, WalkReport &report)
{
    for (const QString &path : paths) {
        // cannotBeNamed returns a null string for a usable path; isNull tells that apart from a
        // message.
        if (const QString refusal = cannotBeNamed(path); !refusal.isNull()) {
            report.leftOut(refusal); // it would only fail, later and less clearly
        } else if (isDroppedFolder(path)) {
            addFolder(path, report);
        } else {
            m_list.Add(path);
        }
    }
}

bool DroppedFiles::isDroppedFolder(const QString &path)
{
    // A dot-folder fails this test and is added as a plain path instead of being walked.
    return app::FolderExists(path) && !ownName(path).startsWith(QLatin1Char('.'));
}

void DroppedFiles::addFolder(const QString &folder, WalkReport &report)
{
    // The walk works on entries ending in "/"; the slash is chopped again before each entry is
    // listed.
    QStringList folders{folder + QLatin1Char('/')};
    GetSubDirectories2016(folders, true, m_context.errorBox, report);
    for (QString entry : std::as_const(folders)) {
        entry.chop(1);
        for (const QString &name : ListFolderFiles(entry, s_everyFile, &report)) { // openable files only
            if (!IsSkippedName(name)) {
                m_list.Add(app::NormalizeBackslashes(FilePathIn(entry, name)));
            }
        }
    }
}

} // namespace folioweld::filelist
