// A failure that a trapped procedure reports in the "Application Error" box.
#pragma once

#include <QString>

#include <exception>

namespace folioweld::app {

class Failure : public std::exception
{
public:
    // description is what the box shows first; number is the platform's error
    // number where a handler must tell one failure from another (0 otherwise).
    explicit Failure(QString description, int number = 0)
        : m_description(std::move(description))
        , m_number(number)
        , m_what(m_description.toUtf8())
    {
    }

    const QString &description() const { return m_description; }
    int number() const { return m_number; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    int m_number;
    QByteArray m_what;
};

} // namespace folioweld::app
