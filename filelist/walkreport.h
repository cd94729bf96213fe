// What a folder walk had to leave out: names that cannot be named (bytes that
// are not UTF-8), folders that cannot be read or searched, paths too long to
// be opened. Gathered while a walk goes on, told in one box when it ends.
#pragma once

#include <QString>
#include <QStringList>

namespace folioweld::platform {
class MessageBox;
}

namespace folioweld::filelist {

inline constexpr auto s_leftOutHeading = "These were left out, because Folioweld cannot name or read them:";
// The box names at most this many; the rest are counted.
inline constexpr qsizetype s_leftOutShown = 30;

class WalkReport
{
public:
    // One sentence that names what was left out (as app::shownName() writes
    // it, so that every byte can be seen) and why.
    void leftOut(const QString &sentence);

    qsizetype count() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // The heading, then one line per item left out.
    QString text() const;

    // Shows text() in one box when anything was left out, then starts anew.
    void tell(platform::MessageBox &messages);

private:
    QStringList m_lines;
};

} // namespace folioweld::filelist
