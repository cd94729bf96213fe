/*
 * Provides the desktop services through Qt. The desktop folder falls back to the home folder, an
 * address that cannot be opened throws, and ending the program exits at once.
 */
#include "qtdesktop.h"

#include "app/core/failure.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace folioweld::platform {

std::optional<QString> QtDesktop::desktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A path Qt names that is not an existing folder is passed over in favour of the home folder.
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) {
        return desktop;
    }
    const QString home = QDir::homePath();
    if (!home.isEmpty() && QFileInfo(home).isDir()) {
        return home;
    }
    return std::nullopt;
}

void QtDesktop::openUrl(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url)) {
        throw app::Failure(QStringLiteral("No program could be started to open %1.").arg(url.toDisplayString()));
    }
}

void QtDesktop::endProgram()
{
    // Output still held in stdio buffers is written first, because _Exit skips that flush and
    // every destructor.
    std::fflush(nullptr);
    std::_Exit(0); // settings are already on disk; nothing else is kept
}

} // namespace folioweld::platform
