/*
 * Asks for a folder through Qt's standard dialog, modal to the active window; cancel gives an
 * empty path.
 */
#include "qtfolderdialog.h"

#include "qtdialogparent.h"

#include <QFileDialog>

namespace folioweld::platform {

QString QtFolderDialog::pickFolder(const QString &prompt, const QString &initialFolder)
{
    return QFileDialog::getExistingDirectory(dialogParent(), prompt, initialFolder, QFileDialog::ShowDirsOnly);
}

} // namespace folioweld::platform
