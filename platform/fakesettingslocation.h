// A settings file in a folder of the test's own.
#pragma once

#include "settingslocation.h"

namespace folioweld::platform {

class FakeSettingsLocation final : public SettingsLocation
{
public:
    QString file;
    QString settingsFile() const override { return file; }
};

} // namespace folioweld::platform
