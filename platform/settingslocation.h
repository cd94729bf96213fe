// Where the per-user settings file lives.
#pragma once

#include <QString>

namespace folioweld::platform {

class SettingsLocation
{
public:
    virtual ~SettingsLocation() = default;
    // The INI file that holds the settings of application "Kestrelco".
    virtual QString settingsFile() const = 0;
};

} // namespace folioweld::platform
