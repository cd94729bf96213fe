// The "Application Error" box that every trapped procedure shows.
#pragma once

#include <QString>

namespace folioweld::platform {
class MessageBox;
}

namespace folioweld::app {

inline constexpr auto s_supportAddress = "support@folioweld.org";
inline constexpr auto s_errorBoxTitle = "Application Error";

// The box text: description, CR LF, location, "at line ", number, CR CR and the
// request to e-mail a screenshot; extraLines follow unchanged.
QString errorBoxText(const QString &description, const QString &location, int line, const QString &extraLines = {});

class ErrorBox
{
public:
    explicit ErrorBox(platform::MessageBox &messages);
    // Shows the box with the exclamation icon and OK; returns once it is closed.
    void report(const QString &description, const QString &location, int line, const QString &extraLines = {});

private:
    platform::MessageBox &m_messages;
};

} // namespace folioweld::app
