// What every command of the main window works with: the platform, the settings
// store, the error box, the window's pointer value and the program's folder.
#pragma once

#include "platform/services.h"

#include <QString>

namespace folioweld::app {

class ErrorBox;
class MousePointer;
class Settings;

struct Context {
    platform::Services platform;
    Settings &settings;
    ErrorBox &errorBox;
    MousePointer &pointer;
    QString programFolder; // the folder of the running executable, no trailing "/"
};

} // namespace folioweld::app
