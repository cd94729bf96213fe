#include "addfoldercommand.h"

#include "filelist.h"
#include "folderwalk.h"

#include "app/context.h"
#include "app/mousepointer.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/trap.h"
#include "platform/folderdialog.h"
#include "platform/inputbox.h"

namespace folioweld::filelist {

AddFolderCommand::AddFolderCommand(app::Context &context, FileList &list)
    : m_context(context)
    , m_list(list)
{
}

void AddFolderCommand::PushButton3_Click()
{
    app::Trap trap(m_context.errorBox, QLatin1String(s_addFolderLocation));
    // Kept here, not in members, because the walk yields and this command may
    // run again inside itself.
    QString currentFolder;
    QString currentFile;
    trap.setExtraLines([&] { return QStringLiteral("\r\nname: ") + currentFolder + QStringLiteral("\r\nf(x): ") + currentFile; });
    QString extension;
    QString folder;
    QStringList folders;
    trap.run({
        {100, [&] { extension = m_context.platform.input.ask(QLatin1String(s_extensionPrompt), QString(),
                                                             m_context.settings.GetSetting(QLatin1String(s_extensionKey), QLatin1String(s_extensionDefault)))
                                    .value_or(QString()); }},
        {100, [&] { if (!extension.isEmpty()) { m_context.settings.SaveSetting(QLatin1String(s_extensionKey), extension); } }},
        {102, [&] { if (extension.isEmpty()) { trap.stop(); } }},
        {104, [&] { m_lastFolder = m_context.settings.GetSetting(QLatin1String(s_lastFolderKey), QString());
                    folder = m_context.platform.folders.pickFolder(QLatin1String(s_folderPrompt), m_lastFolder); }},
        {106, [&] { if (folder.isEmpty()) { trap.stop(); } }},
        {333, [&] { m_lastFolder = folder; }},
        {334, [&] { m_context.settings.SaveSetting(QLatin1String(s_lastFolderKey), m_lastFolder); }},
        {112, [&] { m_context.pointer.set(app::MousePointer::Hourglass); }},
        {114, [&] { folders = QStringList{folder + QLatin1Char('/')}; }},
        {116, [&] { GetSubDirectories2016(folders, true, m_context.errorBox); }},
        {118, [&] { for (const QString &entry : std::as_const(folders)) {
                        currentFolder = entry;
                        currentFile.clear();
                        QStringList names;
                        trap.run({
                            {120, [&] { currentFolder.chop(1); }},
                            {122, [&] { names = ListFolderFiles(currentFolder, QStringLiteral("*.") + extension); }},
                            // ListFolderFiles has just found every name openable; testing each path
                            // again would double the cost of a large walk for nothing but a file
                            // removed in between, which the join reports anyway.
                            {124, [&] { for (const QString &name : std::as_const(names)) {
                                            currentFile = name;
                                            bool skipped = true;
                                            QString path;
                                            trap.run({
                                                {126, [&] { skipped = IsSkippedName(name); }},
                                                {128, [&] { path = FilePathIn(currentFolder, name); }},
                                                {132, [&] { if (!skipped) { m_list.Add(app::NormalizeBackslashes(path)); } }},
                                            });
                                        } }},
                        });
                    }
                    currentFolder.clear();
                    currentFile.clear(); }},
        {136, [&] { m_context.pointer.set(app::MousePointer::Default); }},
    });
}

} // namespace folioweld::filelist
