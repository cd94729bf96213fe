/*
 * Drives the trap, which runs a table of rows, each with a line number and either a step or a
 * decision with its action, and turns a failure raised in a row into an error box naming that
 * row's line. The tests show which rows run after a failure, goTo, stop or an interceptor, how
 * nested tables and untrapped helpers report, and the exact box text. They share one fake message
 * box, the error box over it and a trap for one fixed location, and record what ran in a trail.
 */
#include "app/shell/errorbox.h"
#include "app/shell/trap.h"
#include "platform/fakemessagebox.h"

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

// Ends with a blank, so in the box text "at line" and the number follow the location directly.
const QString s_location = QStringLiteral("in Weldpage2021/08/31.Form1.PushButton2_Click ");

// Raises the failure the tests use; being noreturn lets it stand alone in lambdas that must return
// bool.
[[noreturn]] void fail(const char *description)
{
    throw app::Failure(QString::fromUtf8(description));
}

// A helper without a trap of its own: its failure belongs to the calling row.
int untrappedCallee(QStringList &trail)
{
    trail.append(QStringLiteral("callee starts"));
    fail("File not found");
    trail.append(QStringLiteral("callee goes on")); // never runs
    return 0;
}

class TrapTest : public ::testing::Test
{
protected:
    // The texts of every box shown so far, in order.
    QStringList boxes() const { return messages.texts(); }
    // The exact text a box for this description at this line must have, with no extra lines.
    QString boxFor(const char *description, int line) const { return app::errorBoxText(QString::fromUtf8(description), s_location, line); }

    platform::FakeMessageBox messages;
    app::ErrorBox errorBox{messages};
    app::Trap trap{errorBox, s_location};
    QStringList trail;
};

} // namespace

TEST(ErrorBoxText, IsExactlyDescriptionLocationLineAndRequest)
{
    // The text is the description, CR LF, the location with "at line" and the number, two CRs,
    // then the request line.
    EXPECT_EQ(app::errorBoxText(QStringLiteral("Path not found"), s_location, 114),
        QStringLiteral("Path not found\r\nin Weldpage2021/08/31.Form1.PushButton2_Click at line 114\r\r"
                       "Please email screenshot of this message to support@folioweld.org"));
    // An empty description leaves the first line empty.
    EXPECT_TRUE(app::errorBoxText(QString(), s_location, 100).startsWith(QStringLiteral("\r\nin Weldpage")));
    // Extra lines are added after the request line exactly as given.
    EXPECT_TRUE(app::errorBoxText(QStringLiteral("x"), s_location, 100, QStringLiteral("\r\nname: a\r\nf(x): "))
                    .endsWith(QStringLiteral("support@folioweld.org\r\nname: a\r\nf(x): ")));
}

TEST_F(TrapTest, FailingStepShowsItsLineAndTheNextStepRuns)
{
    // Rows 102 and 104 each fail and each shows its own box; the table goes on with the next row
    // every time, so 106 still runs.
    trap.run({
        {100, [&] { trail.append(QStringLiteral("100")); }},
        {102, [&] { fail("Disk full"); }},
        {104, [&] { fail("Access denied"); }},
        {106, [&] { trail.append(QStringLiteral("106")); }},
    });
    EXPECT_EQ(trail, QStringList({QStringLiteral("100"), QStringLiteral("106")}));
    EXPECT_EQ(boxes(), QStringList({boxFor("Disk full", 102), boxFor("Access denied", 104)}));
    // Each box is shown with the same title, the exclamation icon and a single OK button.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(messages.shown[0].buttons, platform::MessageButtons::Ok);
}

TEST_F(TrapTest, FailingDecisionRunsTheStatementItGoverns)
{
    bool cleared = false;
    // The test throws, so it gives no answer; with the default for a failed test the action still
    // runs, and the box names the decision's line.
    trap.run({
        {100, [&]() -> bool { fail("Object required"); }, [&] { cleared = true; }},
    });
    EXPECT_TRUE(cleared);
    EXPECT_EQ(boxes(), QStringList({boxFor("Object required", 100)}));
}

TEST_F(TrapTest, DecisionRunsItsActionOnTrueAndOnAFailedTestUnlessTheRowSkipsIt)
{
    struct Case {
        const char *name;
        std::function<bool()> test;
        app::WhenTestFails whenTestFails;
        bool actionRuns;
        int boxes;
    };
    // Only a failing test tells RunAction from SkipAction; a true or false answer behaves the same
    // under both.
    const Case cases[] = {
        {"true", [] { return true; }, app::WhenTestFails::RunAction, true, 0},
        {"false", [] { return false; }, app::WhenTestFails::RunAction, false, 0},
        {"false, skipping", [] { return false; }, app::WhenTestFails::SkipAction, false, 0},
        {"true, skipping", [] { return true; }, app::WhenTestFails::SkipAction, true, 0},
        {"failed, skipping", []() -> bool { fail("Object required"); }, app::WhenTestFails::SkipAction, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The box count is checked per case, so boxes from earlier cases are cleared.
        messages.shown.clear();
        bool ran = false;
        trap.run({
            {124, c.test, [&] { ran = true; }, c.whenTestFails},
            {126, [&] { trail.append(QStringLiteral("126")); }},
        });
        EXPECT_EQ(ran, c.actionRuns);
        EXPECT_EQ(messages.shown.size(), c.boxes);
    }
    // Row 126 adds one entry in each of the five cases, even the one whose test failed.
    EXPECT_EQ(trail.size(), 5); // the next row runs every time
}

TEST_F(TrapTest, FailingActionShowsTheDecisionsLine)
{
    trap.run({
        {150, [] { return true; }, [&] { fail("Disk full"); }},
        {152, [&] { trail.append(QStringLiteral("152")); }},
    });
    EXPECT_EQ(boxes(), QStringList({boxFor("Disk full", 150)}));
    EXPECT_EQ(trail, QStringList({QStringLiteral("152")}));
}

TEST_F(TrapTest, CalleeFailureIsReportedWithTheCallingLine)
{
    // The failure ends the callee at once, so "callee goes on" is never added, yet the box names
    // row 120 and row 122 runs.
    trap.run({
        {120, [&] { untrappedCallee(trail); }},
        {122, [&] { trail.append(QStringLiteral("after the call")); }},
    });
    EXPECT_EQ(trail, QStringList({QStringLiteral("callee starts"), QStringLiteral("after the call")}));
    EXPECT_EQ(boxes(), QStringList({boxFor("File not found", 120)}));
}

TEST_F(TrapTest, LoopShowsOneBoxPerFailingPassAndGoesOn)
{
    const QStringList files{QStringLiteral("a"), QStringLiteral("bad"), QStringLiteral("c")};
    // The inner table runs once per file; the failure at 202 for "bad" skips only that row, so 214
    // records every file, and afterwards the outer row 226 fails on its own.
    trap.run({
        {190,
            [&] {
                for (const QString &file : files) {
                    trap.run({
                        {202,
                            [&] {
                                if (file == QLatin1String("bad")) {
                                    fail("cannot load");
                                }
                            }},
                        {214, [&] { trail.append(file); }},
                    });
                }
            }},
        {226, [&] { fail("after the loop"); }},
    });
    EXPECT_EQ(trail, files);
    EXPECT_EQ(boxes(), QStringList({boxFor("cannot load", 202), boxFor("after the loop", 226)}));
}

TEST_F(TrapTest, StopEndsEveryTableAndGoToJumpsAhead)
{
    // goTo(250) skips row 106; at 252 the inner table's stop ends it at 300 and ends the outer
    // table too, so neither 302 nor 254 runs and no box is shown.
    trap.run({
        {104, [&] { trap.goTo(250); }},
        {106, [&] { trail.append(QStringLiteral("106")); }},
        {250, [&] { trail.append(QStringLiteral("250")); }},
        {252,
            [&] {
                trap.run({{300, [&] { trap.stop(); }}, {302, [&] { trail.append(QStringLiteral("302")); }}});
            }},
        {254, [&] { trail.append(QStringLiteral("254")); }},
    });
    EXPECT_EQ(trail, QStringList({QStringLiteral("250")}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(TrapTest, GoToStaysInItsOwnTable)
{
    // A line the running table does not hold ends that table; the table
    // around it goes on with its own next row.
    trap.run({
        {190,
            [&] {
                // goTo(236) ends the inner table before 202 runs, and the outer one then runs 226
                // and 236 in order.
                trap.run({{200, [&] { trap.goTo(236); }}, {202, [&] { trail.append(QStringLiteral("202")); }}});
            }},
        {226, [&] { trail.append(QStringLiteral("226")); }},
        {236, [&] { trail.append(QStringLiteral("236")); }},
    });
    EXPECT_EQ(trail, QStringList({QStringLiteral("226"), QStringLiteral("236")}));
}

TEST_F(TrapTest, InterceptedFailureShowsNoBoxAndEndsTheProcedure)
{
    // The interceptor claims a failure by returning true; here it claims only failures carrying
    // the number thrown below.
    trap.setInterceptor([](const app::Failure &failure) { return failure.number() == 20476; });
    trap.run({
        {112, [&] { throw app::Failure(QStringLiteral("buffer too small"), 20476); }},
        {114, [&] { trail.append(QStringLiteral("114")); }},
    });
    // A claimed failure shows no box and the rest of the table is not run, so row 114 is skipped.
    EXPECT_TRUE(trail.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(TrapTest, ExtraLinesAreComputedWhenTheTrapFires)
{
    QString folder;
    // The extra lines are built when the failure is reported, so they see the folder set by row
    // 118 rather than its empty value at this point.
    trap.setExtraLines([&] { return QStringLiteral("\r\nname: ") + folder; });
    trap.run({
        {118, [&] { folder = QStringLiteral("/data"); }},
        {122, [&] { fail("Bad file name"); }},
    });
    EXPECT_EQ(boxes(), QStringList({app::errorBoxText(QStringLiteral("Bad file name"), s_location, 122, QStringLiteral("\r\nname: /data"))}));
}

TEST_F(TrapTest, UntrappedHandlerFailureShowsTheBoxAtLineZeroAndEndsTheHandler)
{
    app::runUntrapped(errorBox, QStringLiteral("in Weldpage2021/08/31.Form1.Text1_Change "), [&] {
        untrappedCallee(trail);
        trail.append(QStringLiteral("handler goes on")); // never runs
    });
    EXPECT_EQ(trail, QStringList({QStringLiteral("callee starts")}));
    EXPECT_EQ(boxes(), QStringList({app::errorBoxText(QStringLiteral("File not found"), QStringLiteral("in Weldpage2021/08/31.Form1.Text1_Change "), 0)}));
}

// Once the rest is left to the end, a gathered failure of the run names its
// file; a failure of another command while the run yields is not the run's
// file's, and after the run has let go of its file none is named.
TEST_F(TrapTest, GatheredFailuresNameTheRunsFileOnlyForTheRunsOwnFailures)
{
    // A second location, standing for another command whose failure is reported while the run is
    // going.
    const QString elsewhere = QStringLiteral("in Weldpage2021/08/31.Form1.Text1_Change ");
    // The fake's answer asks for the rest of the run's failures to be reported at the end.
    messages.answers = {platform::MessageAnswer::ReportRestAtEnd};
    errorBox.startRun(s_location);
    // The same failure is reported four times here; with the summary after endRun, five boxes are
    // shown in all.
    for (int shown = 0; shown < 4; ++shown) {
        errorBox.report(QStringLiteral("Bad file"), s_location, 110);
    }
    // From here the run's own failures are listed with this path in front.
    errorBox.setSubject(QStringLiteral("/in/a.html"));
    errorBox.report(QStringLiteral("Permission denied"), s_location, 110);
    errorBox.report(QStringLiteral("Cannot write /in/a.html"), s_location, 110);
    errorBox.report(QStringLiteral("Access denied"), elsewhere, 0);
    errorBox.setSubject(QString());
    errorBox.report(QStringLiteral("Disk full"), s_location, 120);
    errorBox.endRun();
    ASSERT_EQ(messages.shown.size(), 5);
    // The first two lines of the last box are skipped; of the four gathered failures only
    // "Permission denied" gets the path, the text already holding the path stays as is, the other
    // command's failure gets none, and neither does "Disk full" after the subject is cleared.
    EXPECT_EQ(messages.shown[4].text.split(QStringLiteral("\r\n")).mid(2),
        QStringList({QStringLiteral("/in/a.html: Permission denied"), QStringLiteral("Cannot write /in/a.html"), QStringLiteral("Access denied"),
            QStringLiteral("Disk full")}));
}
