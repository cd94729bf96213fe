/*
 * Writes each box as one message on the terminal, with its title in front, and answers at once
 * without waiting for anyone.
 */
#include "consolemessagebox.h"

#include <cstdio>

namespace folioweld::platform {

ConsoleMessageBox::ConsoleMessageBox(QStringList toStandardOutput)
    : m_toStandardOutput(std::move(toStandardOutput))
{
}

MessageAnswer ConsoleMessageBox::show(const QString &text, const QString &title, MessageButtons buttons, MessageIcon)
{
    QString lines = text;
    // Line ends become \n, with \r\n replaced first, so "a\r\nb\rc" gives "a\nb\nc" and not an
    // extra empty line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (!title.isEmpty()) {
        lines.prepend(title + QStringLiteral(": "));
    }
    // The stream is chosen by the text alone, before the title is put in front, so a listed text
    // matches under any title.
    std::FILE *stream = m_toStandardOutput.contains(text) ? stdout : stderr;
    const QByteArray bytes = (lines + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream); // all of it, a NUL included
    std::fflush(stream);
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

} // namespace folioweld::platform
