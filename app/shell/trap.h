// The error trap of a procedure written as a table of numbered steps.
//
// Each row holds the line number that the error box reports and one statement,
// or a decision: a test and the action it governs. A row that throws shows the
// "Application Error" box with its own number, and then the next row runs: the
// trap stays armed and restores nothing. Callees without a trap simply throw,
// so the calling row reports their failures.
#pragma once

#include "app/core/failure.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace folioweld::app {

class ErrorBox;

// What a decision row does when its test fails.
enum class WhenTestFails {
    RunAction, // the box, then the action, as a trapped procedure resumes inside its If
    SkipAction, // the box, and not the action: for rows where running it would do harm
};

// One row of a table: a statement, or a decision {line, test, action}.
struct Step {
    Step(int line, std::function<void()> statement);
    Step(int line, std::function<bool()> test, std::function<void()> action, WhenTestFails whenTestFails = WhenTestFails::RunAction);

    int line;
    std::function<bool()> test; // empty in a statement row
    std::function<void()> action; // the statement, or what the test governs
    WhenTestFails whenTestFails = WhenTestFails::RunAction;
};

class Trap
{
public:
    Trap(ErrorBox &errorBox, QString location);

    // Runs the rows in order, each failing row followed by its box. A decision
    // runs its action when the test answers true, and when the test fails
    // unless the row says WhenTestFails::SkipAction. May be nested inside a
    // row, for loops: the inner rows report their own numbers.
    void run(std::initializer_list<Step> steps);

    // Ends the procedure: no further row of any table of this trap runs.
    void stop();
    bool stopped() const { return m_stopped; }

    // Continues at the first row numbered line of the running table once the
    // current row is done. A line that is not in the table ends the table.
    void goTo(int line);

    // Lines appended to every box of this trap, computed when it fires.
    void setExtraLines(std::function<QString()> extraLines);

    // Sees each failure first; when it answers true the failure is handled:
    // no box is shown and the procedure ends.
    void setInterceptor(std::function<bool(const Failure &)> interceptor);

private:
    void runRow(const Step &step);
    bool attempt(const std::function<void()> &statement);
    void fire(const Failure &failure);

    ErrorBox &m_errorBox;
    QString m_location;
    int m_line = 0;
    bool m_stopped = false;
    std::optional<int> m_target;
    std::function<QString()> m_extraLines;
    std::function<bool(const Failure &)> m_interceptor;
};

// Runs an event handler that has no trap of its own. A failure cannot go to a
// caller, and must not end the program, so it shows the error box with the
// handler's location and line 0 (no numbered step ran), and the handler ends.
void runUntrapped(ErrorBox &errorBox, const QString &location, const std::function<void()> &handler);

} // namespace folioweld::app
