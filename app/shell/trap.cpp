#include "trap.h"

#include "errorbox.h"

#include <algorithm>
#include <new>

namespace folioweld::app {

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
            row = std::find_if(steps.begin(), steps.end(), [line](const Step &step) { return step.line == line; });
            if (row == steps.end()) {
                break; // the table around this one knows the line
            }
            m_target.reset();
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
    try {
        step.statement();
    } catch (const Failure &failure) {
        fire(failure);
    } catch (const std::bad_alloc &) {
        fire(Failure(QStringLiteral("Out of memory.")));
    } catch (const std::exception &error) {
        fire(Failure(QString::fromLocal8Bit(error.what())));
    }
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
