/*
 * Checks that a failure in a one-row table shows exactly one box through the fake message box.
 */
#include "app/errorbox.h"
#include "app/trap.h"
#include "platform/fakemessagebox.h"

#include <gtest/gtest.h>

using namespace folioweld;

TEST(Trap, Smoke)
{
    platform::FakeMessageBox messages;
    app::ErrorBox box(messages);
    app::Trap trap(box, QStringLiteral("in X.Y.Z "));
    trap.run({{100, [] { throw app::Failure(QStringLiteral("bad")); }}});
    ASSERT_EQ(messages.shown.size(), 1);
}
