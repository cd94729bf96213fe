// What the commands of the file list run on in tests: the fake context and a list.
#pragma once

#include "../app/shell/fakecontext.h"
#include "filelist/filelist.h"

#include <gtest/gtest.h>

namespace folioweld::filelist::testing {

class CommandFixture : public ::testing::Test, public fixtures::FakeContext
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

    FileList list;
};

} // namespace folioweld::filelist::testing
