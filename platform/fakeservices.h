// Every fake platform component, for tests that build the real main window.
#pragma once

#include "fakedesktop.h"
#include "fakefolderdialog.h"
#include "fakeinputbox.h"
#include "fakemessagebox.h"
#include "fakeopenfiledialog.h"
#include "fakepointerposition.h"
#include "fakerandomdraw.h"
#include "fakesettingslocation.h"
#include "services.h"

#include <QTemporaryDir>

namespace folioweld::platform {

class FakeServices
{
public:
    // The settings live in a temporary folder of their own.
    FakeServices() { settingsLocation.file = m_settingsDir.filePath(QStringLiteral("Kestrelco.ini")); }

    Services services() { return Services{messages, input, openFiles, folders, desktop, random, pointer, settingsLocation}; }

    FakeMessageBox messages;
    FakeInputBox input;
    FakeOpenFileDialog openFiles;
    FakeFolderDialog folders;
    FakeDesktop desktop;
    FakeRandomDraw random;
    FakePointerPosition pointer;
    FakeSettingsLocation settingsLocation;

private:
    QTemporaryDir m_settingsDir;
};

} // namespace folioweld::platform
