// The "Application Error" box that every trapped procedure shows.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace folioweld::platform {
class MessageBox;
}

namespace folioweld::app {

inline constexpr auto s_supportAddress = "support@folioweld.org";
inline constexpr auto s_errorBoxTitle = "Application Error";

// The box text: description, CR LF, location, "at line ", number, CR CR and the
// request to e-mail a screenshot; extraLines follow unchanged.
QString errorBoxText(const QString &description, const QString &location, int line, const QString &extraLines = {});

// The first line of the box that gathers the failures of a run left to its end.
inline constexpr auto s_gatheredFailuresIntro = "These failures of the run were left to the end:";
// How many boxes a run shows before each further box offers to report the rest at the end.
inline constexpr int s_boxesBeforeTheOffer = 3;

class ErrorBox
{
public:
    explicit ErrorBox(platform::MessageBox &messages);
    // Shows the box with the exclamation icon and OK; returns once it is
    // closed. Within a run it may offer, or keep the failure for the end.
    void report(const QString &description, const QString &location, int line, const QString &extraLines = {});

    // A run over many files begins in the procedure at location: after its
    // third box every box also offers "Report the rest at the end", and once
    // the user takes that, the later failures are kept, not shown.
    void startRun(const QString &location);
    // The file that the failures at the run's location are about from now on; empty for none.
    void setSubject(const QString &file);
    // Shows the kept failures in one box, each file with its reason, and ends the run.
    void endRun();

private:
    struct Run {
        int shown = 0;
        bool keepsTheRest = false;
        QString location;
        QString subject;
        QStringList kept;
    };

    platform::MessageBox &m_messages;
    std::optional<Run> m_run;
};

} // namespace folioweld::app
