// What the commands of the file list run on in tests: the fake platform, a real
// settings store in a temporary folder, the error box, the pointer and a list.
#pragma once

#include "app/shell/context.h"
#include "app/shell/errorbox.h"
#include "app/shell/mousepointer.h"
#include "app/shell/settings.h"
#include "filelist/filelist.h"
#include "platform/fakeservices.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace folioweld::filelist::testing {

class CommandFixture : public ::testing::Test
{
protected:
    QStringList entries() const
    {
        QStringList texts;
        for (int position = 1; position <= list.Count(); ++position) {
            texts.append(list.Text(position));
        }
        return texts;
    }

    platform::FakeServices fakes;
    QTemporaryDir programFolder;
    app::Settings settings{fakes.settingsLocation};
    app::ErrorBox errorBox{fakes.messages};
    app::MousePointer pointer;
    app::Context context{fakes.services(), settings, errorBox, pointer, programFolder.path()};
    FileList list;
};

} // namespace folioweld::filelist::testing
