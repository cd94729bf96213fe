/*
 * Keeps the output-folder box and its stored setting in step. At start-up the box is filled from
 * the setting, with the desktop folder as the fallback. Every change of the box is written back to
 * the setting. The browse button replaces the box's text with a picked folder that ends in one
 * "/", and it stores that folder as the start of the next browse for when the box names no
 * existing folder.
 */
#include "outputfolder.h"

#include "app/core/failure.h"
#include "app/core/paths.h"
#include "app/shell/browseforfolder.h"
#include "app/shell/context.h"
#include "app/shell/settings.h"
#include "app/shell/trap.h"
#include "platform/desktop.h"
#include "platform/folderdialog.h"

#include <QDir>

namespace folioweld::join {
namespace {

const QChar s_separator = QLatin1Char('/');

} // namespace

QString defaultOutputFolder(platform::Desktop &desktop)
{
    const std::optional<QString> folder = desktop.desktopFolder();
    if (!folder || folder->isEmpty()) {
        throw app::Failure(QStringLiteral("The desktop folder of the current user cannot be determined."));
    }
    // The separator is added only when it is missing: "/home/u" becomes "/home/u/", while
    // "/home/u/" is returned as it stands.
    return folder->endsWith(s_separator) ? *folder : *folder + s_separator;
}

OutputFolder::OutputFolder(app::Context &context, FolderBox &box)
    : m_context(context)
    , m_box(box)
{
}

QString OutputFolder::text() const
{
    return m_box.text();
}

void OutputFolder::fillAtStartUp()
{
    // The default comes first: when it cannot be found, the stored text is not applied either.
    const QString fallback = defaultOutputFolder(m_context.platform.desktop);
    m_box.setText(m_context.settings.GetSetting(QLatin1String(s_outputFolderKey), fallback));
}

void OutputFolder::Text1_Change()
{
    app::runUntrapped(m_context.errorBox, QLatin1String(s_outputFolderChangeLocation),
        [&] { m_context.settings.SaveSetting(QLatin1String(s_outputFolderKey), m_box.text()); });
}

QString OutputFolder::browsingStart() const
{
    // The folder the result goes to now is where the user most likely wants to look.
    const QString current = m_box.text();
    if (app::FolderExists(current)) {
        // cleanPath drops a trailing separator, so "/home/u/out/" opens the dialog at
        // "/home/u/out".
        return QDir::cleanPath(current);
    }
    return m_context.settings.GetSetting(QLatin1String(s_lastFolderDotKey), QString());
}

void OutputFolder::PushButton12_Click()
{
    app::Trap trap(m_context.errorBox, QLatin1String(s_browseLocation));
    QString folder;
    bool lacksSeparator = true;
    // The steps run in order. An empty answer from the dialog stops the trap at 102, so neither
    // the setting nor the box changes. The check at 104 decides which of 106 and 108 sets the box,
    // so exactly one of them runs.
    trap.run({
        {100, [&] { folder = app::BrowseForFolder(m_context.platform.folders, QLatin1String(s_browsePrompt), browsingStart()); }},
        {102, [&] { return folder.isEmpty(); }, [&] { trap.stop(); }},
        {104, [&] { m_context.settings.SaveSetting(QLatin1String(s_lastFolderDotKey), folder); }},
        {104, [&] { lacksSeparator = !folder.endsWith(s_separator); }}, {106, [&] { return lacksSeparator; }, [&] { m_box.setText(folder + s_separator); }},
        {108, [&] { return !lacksSeparator; }, [&] { m_box.setText(folder); }}, // "/" already ends with one
    });
}

} // namespace folioweld::join
