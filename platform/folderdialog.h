// The browse-for-folder dialog.
#pragma once

#include <QString>

namespace folioweld::platform {

class FolderDialog
{
public:
    virtual ~FolderDialog() = default;
    // Shows only folders, starting at initialFolder when it is not empty, with
    // prompt as its title. The full path of the chosen folder, or "" on cancel.
    virtual QString pickFolder(const QString &prompt, const QString &initialFolder) = 0;
};

} // namespace folioweld::platform
