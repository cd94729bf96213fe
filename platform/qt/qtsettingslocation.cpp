/*
 * Builds the settings path by appending the INI file name to Qt's writable generic config folder.
 */
#include "qtsettingslocation.h"

#include <QStandardPaths>

namespace folioweld::platform {

QString QtSettingsLocation::settingsFile() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kestrelco.ini");
}

} // namespace folioweld::platform
