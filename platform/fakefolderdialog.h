// A folder dialog for tests: answers in the order scripted.
#pragma once

#include "folderdialog.h"

#include <QStringList>

namespace folioweld::platform {

class FakeFolderDialog final : public FolderDialog
{
public:
    QStringList answers; // consumed in order; unscripted: Cancel ("")
    QStringList prompts; // every prompt shown
    QStringList initialFolders; // the folder each dialog started at

    QString pickFolder(const QString &prompt, const QString &initialFolder) override
    {
        prompts.append(prompt);
        initialFolders.append(initialFolder);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

} // namespace folioweld::platform
