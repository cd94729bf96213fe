/*
 * Reads and writes string settings in one section of an INI file. It uses a single QSettings
 * object that is opened at construction and kept for the life of the object.
 */
#include "settings.h"

#include "failure.h"
#include "platform/settingslocation.h"

#include <QFileInfo>
#include <QSettings>

namespace folioweld::app {
namespace {

const QString s_section = QStringLiteral("Folioweld");

QString keyInSection(const QString &key)
{
    return s_section + QLatin1Char('/') + key;
}

} // namespace

Settings::Settings(const platform::SettingsLocation &location)
    : m_file(location.settingsFile())
    , m_store(std::make_unique<QSettings>(m_file, QSettings::IniFormat))
{
}

Settings::~Settings() = default;

QString Settings::GetSetting(const QString &key, const QString &defaultValue) const
{
    // A file that QSettings could not parse answers every key with its default.
    if (m_store->status() == QSettings::FormatError) {
        return defaultValue; // a damaged file is as good as an empty one
    }
    const QVariant value = m_store->value(keyInSection(key));
    return value.isValid() ? value.toString() : defaultValue;
}

QString Settings::GetSetting(const QString &key, bool defaultValue) const
{
    // For example, GetSetting(key, true) returns "True" for a missing key.
    return GetSetting(key, defaultValue ? QStringLiteral("True") : QStringLiteral("False"));
}

void Settings::SaveSetting(const QString &key, const QString &value)
{
    m_store->setValue(keyInSection(key), value);
    // The sync flushes to disk so that the status reflects this write; any status other than
    // NoError throws.
    m_store->sync();
    if (m_store->status() != QSettings::NoError) {
        throw Failure(QStringLiteral("The settings file %1 cannot be written.").arg(QFileInfo(m_file).absoluteFilePath()));
    }
}

} // namespace folioweld::app
