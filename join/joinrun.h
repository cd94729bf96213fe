// The join run behind "Start Joining": the list's files, in list order, become
// one joined.html in the output folder, through the HTML engine or, when a
// listed page was made by the word processor, through the word processor.
#pragma once

#include "app/shell/context.h"
#include "join/engine/pagelookahead.h"
#include "joinedfile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace folioweld::app {
class Trap;
}

namespace folioweld::filelist {
class FileList;
}

namespace folioweld::join {

class HtmlDocument;
class JoinShaping;
class TextStorage;
class WebBrowser;
class WordSteps;

enum class JoinOutcome {
    Done, // "Done.": this run wrote the result file
    CannotJoin, // "Can not join."
    NoFilesAdded, // "No files added."
    FolderMissing, // "Folder does not exist. Please select another folder."
    TurnedAway, // a run was already under way
    ResultInList, // the list holds the result file itself: nothing was joined
};

class JoinRun : public QObject
{
    Q_OBJECT

public:
    struct Parts {
        filelist::FileList &list;
        std::function<QString()> outputFolder; // the text of Text1, read when needed
        WebBrowser &WebBrowser1; // holds the result document
        WebBrowser &WebBrowser2; // loads each input file
        TextStorage &storage;
        WordSteps &word;
        // Asked once as each run starts: the shaping of that run, or none
        // (each body as it stands). Empty: never any shaping.
        std::function<JoinShaping *()> shaping;
    };

    JoinRun(const app::Context &context, const Parts &parts);

    // One click of "Start Joining". Every failing step shows the error box with
    // its line and the run goes on; the outcome is what the closing message said.
    JoinOutcome PushButton2_Click();

    bool IsJoining() const { return m_isJoining; }
    // How many entries of the last run went into the result.
    int joinedFiles() const { return m_joinedFiles; }

Q_SIGNALS:
    void progressValueChanged(double percent);
    void progressTextChanged(const QString &text);

private:
    int takeTheList();
    int entryCount() const;
    QString entryPath(int position);
    void findWordDocument(app::Trap &trap, bool &wordFlag);
    // Both joins set resultWritten once they have saved a result of this run.
    void joinThroughWordProcessor(app::Trap &trap, const QString &outputPath, bool &resultWritten);
    void joinThroughEngine(app::Trap &trap, const QString &outputPath, bool &resultWritten);
    // Both engine instances emptied and waited for; answers whether both are ready.
    bool emptyBothDocuments(app::Trap &trap);
    void appendFile(app::Trap &trap, int position);
    // Whether an entry names the result file, by another spelling or link too.
    bool listHolds(const QString &resultPath) const;
    // Says why the run does not start, and ends it.
    void refuseResultInList(const QString &resultPath, app::Trap &trap);
    // The result, begun, appended to, finished and saved: written as it grows,
    // or, for a shaping that reads it whole, held in the result document.
    void startResult(const QString &outputPath);
    void appendEveryFile(app::Trap &trap);
    // Starts loading the list's pages ahead, each shown to sniff, if any, as it is read.
    void loadAhead(const PageSniff &sniff);
    void appendBody(const QString &path, int position, WebBrowser &page);
    void finishResult();
    bool resultNeedsUnicode() const;
    bool saveResult(const QString &outputPath);
    QString finishedPage(WebBrowser &result);
    void showBusy();
    void inform(const QString &text, JoinOutcome outcome);
    // "Done.", with the ways to the result: "Open" and "Show in Folder".
    void announceDone(const QString &outputPath);

    app::Context m_context;
    Parts m_parts;
    QStringList m_paths; // the list as it stood when the run started
    JoinShaping *m_shaping = nullptr; // of the run under way
    std::unique_ptr<JoinedFile> m_joined; // the result of a run without shaping
    QString m_wholePage; // the finished result of a run with shaping
    bool m_isJoining = false;
    JoinOutcome m_outcome = JoinOutcome::TurnedAway;
    int m_joinedFiles = 0;
};

// One pass of a wait: the events now pending or, when there are none, the
// first to arrive within about a millisecond, so that waiting costs no CPU.
void waitPass();

} // namespace folioweld::join
