// What a command runs on in tests: the fake platform, a real settings store in
// the fakes' settings location, the error box over the fake message box, the
// pointer, and an empty program folder, assembled into one Context.
#pragma once

#include "app/shell/context.h"
#include "app/shell/errorbox.h"
#include "app/shell/mousepointer.h"
#include "app/shell/settings.h"
#include "platform/fakeservices.h"

#include <QTemporaryDir>

namespace folioweld::fixtures {

struct FakeContext {
    platform::FakeServices fakes;
    QTemporaryDir programFolder; // empty unless a test puts something there
    app::Settings settings{fakes.settingsLocation};
    app::ErrorBox errorBox{fakes.messages};
    app::MousePointer pointer;
    app::Context context{fakes.services(), settings, errorBox, pointer, programFolder.path()};
};

} // namespace folioweld::fixtures
