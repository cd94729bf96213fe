/*
 * Keeps the sentences in the order they arrive, and text() puts the first 30 under the heading and
 * counts the rest. tell shows them and then empties the list.
 */
#include "walkreport.h"

#include "platform/messagebox.h"

namespace folioweld::filelist {

void WalkReport::leftOut(const QString &sentence)
{
    m_lines.append(sentence);
}

QString WalkReport::text() const
{
    QString text = QLatin1String(s_leftOutHeading);
    for (const QString &line : m_lines.first(std::min(m_lines.size(), s_leftOutShown))) {
        text += u'\n' + line;
    }
    if (m_lines.size() > s_leftOutShown) {
        // For 35 sentences, 30 are shown, followed by "... and 5 more."
        text += QStringLiteral("\n... and %1 more.").arg(m_lines.size() - s_leftOutShown);
    }
    return text;
}

void WalkReport::tell(platform::MessageBox &messages)
{
    if (!isEmpty()) {
        messages.show(text(), QString(), platform::MessageButtons::Ok, platform::MessageIcon::Exclamation);
    }
    // The list is cleared even when nothing was shown.
    m_lines.clear();
}

} // namespace folioweld::filelist
