// The folder dialog as QFileDialog::getExistingDirectory.
#pragma once

#include "platform/folderdialog.h"

namespace folioweld::platform {

class QtFolderDialog final : public FolderDialog
{
public:
    QString pickFolder(const QString &prompt, const QString &initialFolder) override;
};

} // namespace folioweld::platform
