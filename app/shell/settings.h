// The per-user settings store: string values of application "Kestrelco",
// section "Folioweld", written at the moment they change.
#pragma once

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
    // Throws Failure naming the file when the store cannot be written.
    void SaveSetting(const QString &key, const QString &value);

private:
    QString m_file;
};

} // namespace folioweld::app
