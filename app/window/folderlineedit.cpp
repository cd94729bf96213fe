/*
 * Lets Text1 take a folder dragged from the file manager. A drag whose data is exactly one local
 * URL naming a directory is accepted; any other drag that carries URLs is refused; a drag with no
 * URLs goes to the ordinary line edit handling. A dropped folder replaces the whole text.
 */
#include "folderlineedit.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace folioweld::app {

std::optional<QString> FolderLineEdit::droppedFolder(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    // Two URLs, or one that is not a local file, give no folder even when the first is a
    // directory.
    if (urls.size() != 1 || !urls.first().isLocalFile()) {
        return std::nullopt;
    }
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path).isDir() ? std::optional<QString>(path) : std::nullopt;
}

bool FolderLineEdit::offerFolder(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls()) {
        return false;
    }
    if (droppedFolder(*event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
    // True also when the drag was refused, so the line edit never handles a URL drag itself.
    return true;
}

void FolderLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (!offerFolder(event)) {
        QLineEdit::dragEnterEvent(event);
    }
}

void FolderLineEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (!offerFolder(event)) {
        QLineEdit::dragMoveEvent(event);
    }
}

void FolderLineEdit::dropEvent(QDropEvent *event)
{
    if (!offerFolder(event)) {
        QLineEdit::dropEvent(event);
        return;
    }
    if (const std::optional<QString> folder = droppedFolder(*event->mimeData())) {
        // The slash is added once: C:/Data becomes C:/Data/, and C:/Data/ stays as it is.
        setText(folder->endsWith(u'/') ? *folder : *folder + u'/');
    }
}

} // namespace folioweld::app
