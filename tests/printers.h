// Readable failure messages: GoogleTest prints Qt's strings as text. Every test
// file gets this header through the test build.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *out << (i ? ", " : "") << '"' << texts[i].toStdString() << '"';
    }
    *out << ']';
}
