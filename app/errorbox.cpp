/*
 * Builds the "Application Error" text and shows it through the given message box with OK and the
 * exclamation icon, without any run handling.
 */
#include "errorbox.h"

#include "platform/messagebox.h"

namespace folioweld::app {

QString errorBoxText(const QString &description, const QString &location, int line, const QString &extraLines)
{
    // The location is joined to "at line " with nothing between them, and CR CR comes before the
    // closing request.
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") + QString::number(line)
        + QStringLiteral("\r\rPlease email screenshot of this message to ") + QLatin1String(s_supportAddress) + extraLines;
}

ErrorBox::ErrorBox(platform::MessageBox &messages)
    : m_messages(messages)
{
}

void ErrorBox::report(const QString &description, const QString &location, int line, const QString &extraLines)
{
    m_messages.show(errorBoxText(description, location, line, extraLines), QLatin1String(s_errorBoxTitle), platform::MessageButtons::Ok,
        platform::MessageIcon::Exclamation);
}

} // namespace folioweld::app
