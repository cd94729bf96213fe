#include "trap.h"

#include "errorbox.h"

#include <algorithm>
#include <new>

namespace folioweld::app {

Step::Step(int line, std::function<void()> statement)
    : line(line)
    , action(std::move(statement))
{
}

Step::Step(int line, std::function<bool()> test, std::function<void()> action, WhenTestFails whenTestFails)
    : line(line)
    , test(std::move(test))
    , action(std::move(action))
    , whenTestFails(whenTestFails)
{
}

Trap::Trap(ErrorBox &errorBox, QString location)
    : m_errorBox(errorBox)
    , m_location(std::move(location))
{
}

void Trap::run(std::initializer_list<Step> steps)
{
    // A row that ran a nested table reports its own number again afterwards.
    const int enclosingLine = m_line;
    auto row = steps.begin();
    while (row != steps.end() && !m_stopped) {
        runRow(*row);
        ++row;
        if (m_target) {
            const int line = *m_target;
            m_target.reset();
            row = std::find_if(steps.begin(), steps.end(), [line](const Step &step) { return step.line == line; });
        }
    }
    m_line = enclosingLine;
}

void Trap::stop()
{
    m_stopped = true;
}

void Trap::goTo(int line)
{
    m_target = line;
}

void Trap::setExtraLines(std::function<QString()> extraLines)
{
    m_extraLines = std::move(extraLines);
}

void Trap::setInterceptor(std::function<bool(const Failure &)> interceptor)
{
    m_interceptor = std::move(interceptor);
}

void Trap::runRow(const Step &step)
{
    m_line = step.line;
    if (!step.test) {
        attempt(step.action);
        return;
    }
    bool governs = false;
    if (!attempt([&] { governs = step.test(); })) {
        // A trapped procedure resumes with the statement after the failing one,
        // which is the first statement inside the If: a failed test runs the
        // action, unless the row says that would do harm.
        governs = step.whenTestFails == WhenTestFails::RunAction && !m_stopped;
    }
    if (governs) {
        attempt(step.action);
    }
}

// Runs statement; a failure fires the trap. Answers whether it succeeded.
bool Trap::attempt(const std::function<void()> &statement)
{
    try {
        statement();
        return true;
    } catch (const Failure &failure) {
        fire(failure);
    } catch (const std::bad_alloc &) {
        fire(Failure(QStringLiteral("Out of memory.")));
    } catch (const std::exception &error) {
        fire(Failure(QString::fromLocal8Bit(error.what())));
    }
    return false;
}

void Trap::fire(const Failure &failure)
{
    if (m_interceptor && m_interceptor(failure)) {
        stop();
        return;
    }
    m_errorBox.report(failure.description(), m_location, m_line, m_extraLines ? m_extraLines() : QString());
}

void runUntrapped(ErrorBox &errorBox, const QString &location, const std::function<void()> &handler)
{
    Trap trap(errorBox, location);
    trap.run({{0, handler}});
}

} // namespace folioweld::app
