/*
 * Passes the prompt and starting folder to the given folder dialog and returns its answer
 * unchanged.
 */
#include "browseforfolder.h"

#include "platform/folderdialog.h"

namespace folioweld::app {

QString BrowseForFolder(platform::FolderDialog &dialog, const QString &prompt, const QString &initialFolder)
{
    return dialog.pickFolder(prompt, initialFolder);
}

} // namespace folioweld::app
