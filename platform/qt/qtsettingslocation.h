// The settings file in the user's XDG config folder.
#pragma once

#include "platform/settingslocation.h"

namespace folioweld::platform {

class QtSettingsLocation final : public SettingsLocation
{
public:
    QString settingsFile() const override;
};

} // namespace folioweld::platform
