#include "settings.h"

#include "app/core/failure.h"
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
{
}

QString Settings::GetSetting(const QString &key, const QString &defaultValue) const
{
    if (const auto unsaved = m_unsaved.constFind(key); unsaved != m_unsaved.constEnd()) {
        return *unsaved;
    }
    // A store of its own for each call, because its status is that of the
    // file as this call found it. Only a damaged file is passed over: one that
    // cannot be written still answers what it holds (QSettings reports the
    // write it could not make to every later store of that file), and one that
    // cannot be read holds nothing.
    const QSettings store(m_file, QSettings::IniFormat);
    if (store.status() == QSettings::FormatError) {
        return defaultValue; // a damaged file is as good as an empty one
    }
    const QVariant value = store.value(keyInSection(key));
    return value.isValid() ? value.toString() : defaultValue;
}

QString Settings::GetSetting(const QString &key, bool defaultValue) const
{
    return GetSetting(key, defaultValue ? QStringLiteral("True") : QStringLiteral("False"));
}

void Settings::SaveSetting(const QString &key, const QString &value)
{
    QSettings store(m_file, QSettings::IniFormat);
    store.setValue(keyInSection(key), value);
    store.sync();
    if (store.status() != QSettings::AccessError) { // a damaged file is simply rewritten
        m_unsaved.remove(key);
        return;
    }
    m_unsaved.insert(key, value);
    if (!m_failureReported) { // once a start: the store will not heal while the user types
        m_failureReported = true;
        throw Failure(QStringLiteral("The settings file %1 cannot be written. Folioweld keeps its settings until it is closed.")
                          .arg(QFileInfo(m_file).absoluteFilePath()));
    }
}

} // namespace folioweld::app
