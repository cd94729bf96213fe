/*
 * Adds the files picked in an open-file dialog to the file list, run as numbered steps under an
 * app::Trap. An interceptor turns the dialog's buffer-too-small failure into a "too many files"
 * message that ends the command, and leaves every other failure to the trap. The dialog gives
 * either one path, or a folder followed by names, all split by a NUL character. A single part is
 * added exactly as given; otherwise each name is joined to the folder, its backslashes are
 * normalized, and the result is added.
 */
#include "addfilescommand.h"

#include "filelist.h"

#include "app/core/paths.h"
#include "app/shell/context.h"
#include "app/shell/trap.h"
#include "platform/messagebox.h"
#include "platform/openfiledialog.h"

#include <QStringList>

namespace folioweld::filelist {
namespace {

// A single selection holds no NUL, so splitting it gives one part, the full path; a multiple
// selection gives the folder first and then one part per name.
const QChar s_nameSeparator(0); // between the folder and each name of a multiple selection
const QChar s_pathSeparator = QLatin1Char('/');

} // namespace

AddFilesCommand::AddFilesCommand(app::Context &context, FileList &list)
    : m_context(context)
    , m_list(list)
{
}

void AddFilesCommand::PushButton1_Click()
{
    platform::OpenFileDialog &dialog = m_context.platform.openFiles;
    app::Trap trap(m_context.errorBox, QLatin1String(s_addFilesLocation));
    // Returning false hands the failure back to the trap's own handling; only the buffer-too-small
    // number is taken over here.
    trap.setInterceptor([&](const app::Failure &failure) {
        if (failure.number() != platform::s_bufferTooSmallError) {
            return false;
        }
        m_context.platform.messages.inform(QLatin1String(s_tooManyFilesMessage));
        return true; // the message ends the command
    });
    QStringList parts;
    QString folder;
    QStringList names;
    QString path;
    trap.run({
        {104, [&] { dialog.setFileName(QString()); }},
        {106, [&] { dialog.setFlags(s_addFilesFlags); }},
        {108, [&] { dialog.setDialogTitle(QLatin1String(s_addFilesTitle)); }},
        {110, [&] { dialog.setFilter(QLatin1String(s_addFilesFilter)); }},
        {112, [&] { dialog.ShowOpen(); }},
        {114, [&] { return dialog.fileName().isEmpty(); }, [&] { trap.stop(); }},
        {116, [&] { parts = dialog.fileName().split(s_nameSeparator); }},
        {118, [&] { return parts.size() != 1; }, [&] { trap.goTo(124); }},
        {120, [&] { path = parts.value(0); }},
        {122, [&] { m_list.Add(path); }}, // one file goes in exactly as the dialog named it
        {122, [&] { trap.stop(); }},
        {124, [&] { return parts.size() <= 1; }, [&] { trap.stop(); }},
        {126, [&] { folder = parts.value(0); }},
        {128, [&] { names = parts.mid(1); }},
        {134,
            [&] {
                // Each name runs as its own steps 136 to 140 under the same trap, so every name is
                // joined, normalized and added before the next one begins.
                for (const QString &name : std::as_const(names)) {
                    trap.run({
                        {136, [&] { path = folder + s_pathSeparator + name; }},
                        {138, [&] { path = app::NormalizeBackslashes(path); }},
                        {140, [&] { m_list.Add(path); }},
                    });
                }
            }},
    });
}

} // namespace folioweld::filelist
