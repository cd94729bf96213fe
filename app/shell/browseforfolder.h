// The browse-for-folder dialog, as the output folder's browse button and
// adding a folder use it.
#pragma once

#include <QString>

namespace folioweld::platform {
class FolderDialog;
}

namespace folioweld::app {

// The full path of the folder the user picks in a dialog that offers only
// folders, shows prompt and starts at initialFolder (at its own starting
// point when that is empty); "" when the user cancels.
QString BrowseForFolder(platform::FolderDialog &dialog, const QString &prompt, const QString &initialFolder);

} // namespace folioweld::app
