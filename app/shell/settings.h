// The per-user settings store: string values of application "Kestrelco",
// section "Folioweld", written at the moment they change.
#pragma once

#include <QHash>
#include <QString>

namespace folioweld::platform {
class SettingsLocation;
}

namespace folioweld::app {

class Settings
{
public:
    explicit Settings(const platform::SettingsLocation &location);

    // The stored text of key, or defaultValue when the key is missing or the
    // store cannot be read. Never fails.
    QString GetSetting(const QString &key, const QString &defaultValue) const;
    // As above with a Boolean default, which reads back as "True" or "False".
    QString GetSetting(const QString &key, bool defaultValue) const;

    // Stores value under key, visible at once and on disk before returning.
    // When the store cannot be written the value is kept here instead, for as
    // long as this object lives; the first such failure throws Failure naming
    // the file, and later ones pass in silence.
    void SaveSetting(const QString &key, const QString &value);

private:
    QString m_file;
    QHash<QString, QString> m_unsaved; // key -> the value the store would not take
    bool m_failureReported = false;
};

} // namespace folioweld::app
