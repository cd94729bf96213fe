/*
 * Shows failures in the "Application Error" box. Between startRun and endRun it counts the boxes
 * shown, offers to defer the rest once enough have appeared, and gathers the deferred failures
 * into one closing box. Outside a run, report shows every box with a plain OK.
 */
#include "errorbox.h"

#include "platform/messagebox.h"

#include <utility>

namespace folioweld::app {

QString errorBoxText(const QString &description, const QString &location, int line, const QString &extraLines)
{
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") + QString::number(line)
        + QStringLiteral("\r\rPlease email screenshot of this message to ") + QLatin1String(s_supportAddress) + extraLines;
}

ErrorBox::ErrorBox(platform::MessageBox &messages)
    : m_messages(messages)
{
}

void ErrorBox::report(const QString &description, const QString &location, int line, const QString &extraLines)
{
    if (m_run && m_run->keepsTheRest) {
        // Most descriptions name their file already; the others get it in front.
        // The subject is the run's own, so another command's failure meanwhile goes without it.
        const bool named = location != m_run->location || m_run->subject.isEmpty() || description.contains(m_run->subject);
        m_run->kept.append(named ? description : m_run->subject + QStringLiteral(": ") + description);
        return;
    }
    // shown counts the earlier boxes, so with the threshold of 3 the fourth box is the first to
    // offer.
    const bool offers = m_run && m_run->shown >= s_boxesBeforeTheOffer;
    const platform::MessageAnswer answer = m_messages.show(errorBoxText(description, location, line, extraLines), QLatin1String(s_errorBoxTitle),
        offers ? platform::MessageButtons::OkReportRestAtEnd : platform::MessageButtons::Ok, platform::MessageIcon::Exclamation);
    if (m_run) {
        ++m_run->shown;
        // Only the offered answer defers; a plain OK keeps the boxes coming.
        m_run->keepsTheRest = offers && answer == platform::MessageAnswer::ReportRestAtEnd;
    }
}

void ErrorBox::startRun(const QString &location)
{
    // A new run drops any earlier unfinished one along with its kept failures.
    m_run.emplace();
    m_run->location = location;
}

void ErrorBox::setSubject(const QString &file)
{
    if (m_run) {
        m_run->subject = file;
    }
}

void ErrorBox::endRun()
{
    // The run is cleared before the box shows, so any later report is shown at once.
    const std::optional<Run> run = std::exchange(m_run, std::nullopt);
    if (!run || run->kept.isEmpty()) {
        return;
    }
    m_messages.show(QLatin1String(s_gatheredFailuresIntro) + QStringLiteral("\r\n\r\n") + run->kept.join(QStringLiteral("\r\n")),
        QLatin1String(s_errorBoxTitle), platform::MessageButtons::Ok, platform::MessageIcon::Exclamation);
}

} // namespace folioweld::app
