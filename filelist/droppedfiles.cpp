#include "droppedfiles.h"

#include "filelist.h"
#include "folderwalk.h"

#include "app/core/paths.h"
#include "app/shell/context.h"
#include "app/shell/trap.h"

#include <QMimeData>
#include <QUrl>

namespace folioweld::filelist {
namespace {

// Every file, whatever the setting "Extension" holds.
const QString s_everyFile = QStringLiteral("*.*");

QString ownName(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    return app::FileNameOfPath(trimmed);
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
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

void DroppedFiles::ListView1_OLEDragDrop(const QMimeData &data)
{
    const QStringList paths = droppedPaths(data);
    app::runUntrapped(m_context.errorBox, QLatin1String(s_dropLocation), [&] { addDroppedPaths(paths); });
}

void DroppedFiles::addDroppedPaths(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (isDroppedFolder(path)) {
            addFolder(path);
        } else {
            m_list.Add(path);
        }
    }
}

bool DroppedFiles::isDroppedFolder(const QString &path)
{
    return app::FolderExists(path) && !ownName(path).startsWith(QLatin1Char('.'));
}

void DroppedFiles::addFolder(const QString &folder)
{
    QStringList folders{folder + QLatin1Char('/')};
    GetSubDirectories2016(folders, true, m_context.errorBox);
    for (QString entry : std::as_const(folders)) {
        entry.chop(1);
        for (const QString &name : ListFolderFiles(entry, s_everyFile)) { // openable files only
            if (!IsSkippedName(name)) {
                m_list.Add(app::NormalizeBackslashes(FilePathIn(entry, name)));
            }
        }
    }
}

} // namespace folioweld::filelist
