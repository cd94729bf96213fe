/*
 * Runs the folder command as numbered trap steps: ask for an extension and save it, pick a folder
 * starting from the saved last folder, then walk it with GetSubDirectories2016 and append each
 * file that ListFolderFiles yields for "*.<extension>". LoopPosition lives on this stack and is
 * read by the trap's extra lines, so an error box names the folder and file the loop stood at. The
 * WalkReport collects what the walk left out and is told once, after every step has run.
 */
#include "addfoldercommand.h"

#include "filelist.h"
#include "folderwalk.h"
#include "walkreport.h"

#include "app/core/paths.h"
#include "app/shell/context.h"
#include "app/shell/mousepointer.h"
#include "app/shell/settings.h"
#include "app/shell/trap.h"
#include "platform/folderdialog.h"
#include "platform/inputbox.h"
#include "platform/messagebox.h"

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
    LoopPosition position;
    // The lambda captures position by reference, so the extra lines show where the loop stands
    // when a failure happens, not where it stood when the trap was set up.
    trap.setExtraLines([&] { return QStringLiteral("\r\nname: ") + position.folder + QStringLiteral("\r\nf(x): ") + position.file; });
    QString extension;
    QString folder;
    QStringList folders;
    WalkReport report;
    trap.run({
        {100, [&] { extension = askExtension(); }},
        {100, [&] { return !extension.isEmpty(); }, [&] { m_context.settings.SaveSetting(QLatin1String(s_extensionKey), extension); }},
        {102, [&] { return extension.isEmpty(); }, [&] { trap.stop(); }},
        {104,
            [&] {
                // The dialog opens at the folder saved under s_lastFolderKey; a cancelled dialog
                // gives an empty folder, which step 106 stops on before anything is saved.
                m_lastFolder = m_context.settings.GetSetting(QLatin1String(s_lastFolderKey), QString());
                folder = m_context.platform.folders.pickFolder(QLatin1String(s_folderPrompt), m_lastFolder);
            }},
        {106, [&] { return folder.isEmpty(); }, [&] { trap.stop(); }},
        {333, [&] { m_lastFolder = folder; }},
        {334, [&] { m_context.settings.SaveSetting(QLatin1String(s_lastFolderKey), m_lastFolder); }},
        {112, [&] { m_context.pointer.set(app::MousePointer::Hourglass); }},
        {114, [&] { folders = QStringList{folder + QLatin1Char('/')}; }},
        {116, [&] { GetSubDirectories2016(folders, true, m_context.errorBox, report); }},
        {118, [&] { addMatchingFiles(trap, folders, QStringLiteral("*.") + extension, position, report); }},
        {136, [&] { m_context.pointer.set(app::MousePointer::Default); }},
    });
    // Runs after trap.run returns, so what the walk left out is shown in one box after all the
    // steps.
    report.tell(m_context.platform.messages);
}

// Example: " *.htm " trims to "*.htm" and loses "*.", giving "htm"; "*.*" gives "*", so the
// pattern becomes "*.*", which matchesAnyForm takes as every name. Only one prefix is removed, so
// "..htm" gives ".htm". Blank input gives "", which step 102 treats as a cancel.
QString typedExtension(QString typed)
{
    typed = typed.trimmed();
    if (typed.startsWith(QLatin1String("*."))) {
        typed.remove(0, 2);
    } else if (typed.startsWith(u'.')) {
        typed.remove(0, 1);
    }
    return typed;
}

QString AddFolderCommand::askExtension()
{
    const QString remembered = m_context.settings.GetSetting(QLatin1String(s_extensionKey), QLatin1String(s_extensionDefault));
    // A cancelled box has no value, which becomes an empty string and stops the command at step
    // 102. The saved extension, or "htm" when none is saved, is handed to the box.
    return typedExtension(m_context.platform.input.ask(QLatin1String(s_extensionPrompt), QString(), remembered).value_or(QString()));
}

void AddFolderCommand::addMatchingFiles(app::Trap &trap, const QStringList &folders, const QString &pattern, LoopPosition &position, WalkReport &report)
{
    for (const QString &entry : folders) {
        // Each walked entry ends in "/", which step 120 chops off. The file is cleared so an error
        // box never names a file from the previous folder.
        position.folder = entry;
        position.file.clear();
        QStringList names;
        trap.run({
            {120, [&] { position.folder.chop(1); }},
            {122, [&] { names = ListFolderFiles(position.folder, pattern, &report); }},
            // ListFolderFiles has just found every name openable; testing each path
            // again would double the cost of a large walk for nothing but a file
            // removed in between, which the join reports anyway.
            {124,
                [&] {
                    for (const QString &name : std::as_const(names)) {
                        position.file = name;
                        // skipped starts true, so if its test step does not set it, step 132 adds
                        // nothing for that name.
                        bool skipped = true;
                        QString path;
                        trap.run({
                            {126, [&] { skipped = IsSkippedName(name); }},
                            {128, [&] { path = FilePathIn(position.folder, name); }},
                            {132, [&] { return !skipped; }, [&] { m_list.Add(app::NormalizeBackslashes(path)); }},
                        });
                    }
                }},
        });
    }
    // Cleared after the loop so a later failure's extra lines name no stale folder or file.
    position = {};
}

} // namespace folioweld::filelist
