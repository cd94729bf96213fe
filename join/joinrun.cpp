#include "joinrun.h"

#include "app/core/eventloop.h"
#include "app/core/failure.h"
#include "app/core/paths.h"
#include "app/shell/errorbox.h"
#include "app/shell/mousepointer.h"
#include "app/shell/trap.h"
#include "filelist/filelist.h"
#include "join/engine/webbrowser.h"
#include "joinshaping.h"
#include "platform/desktop.h"
#include "platform/messagebox.h"
#include "textstorage.h"
#include "wordsteps.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace folioweld::join {
namespace {

const QString s_location = QStringLiteral("in Weldpage2021/08/31.Form1.PushButton2_Click ");
const QString s_resultFileName = QStringLiteral("/joined.html");
const QString s_aboutBlank = QStringLiteral("about:blank");
const QString s_beforeEnd = QStringLiteral("beforeEnd");
const QString s_processing = QStringLiteral("Processing: ");
const QString s_idleProgressText = QStringLiteral("Progress Bar");
const QString s_done = QStringLiteral("Done.");
const QString s_cannotJoin = QStringLiteral("Can not join.");
const QString s_folderMissing = QStringLiteral("Folder does not exist. Please select another folder.");
const QString s_noFilesAdded = QStringLiteral("No files added.");
const QString s_spoiledSource = QStringLiteral("src=\"about:");
const QString s_repairedSource = QStringLiteral("src=\"");
constexpr int s_complete = 4;
constexpr int s_waitBudget = 500000;

// Waits, one yield a pass, until browser is complete or the run's budget is spent.
void waitForCompletion(WebBrowser &browser, int &waitBudget)
{
    while (browser.ReadyState() != s_complete && waitBudget < s_waitBudget) {
        waitPass();
        ++waitBudget;
    }
}

} // namespace

QString repairAboutSources(QString html)
{
    return std::move(html.replace(s_spoiledSource, s_repairedSource, Qt::CaseInsensitive)); // in place: the text can be large
}

void waitPass()
{
    QAbstractEventDispatcher *dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher) {
        return;
    }
    if (dispatcher->processEvents(QEventLoop::AllEvents)) {
        return;
    }
    QTimer wakeUp; // bounds the wait for the next event
    wakeUp.setSingleShot(true);
    wakeUp.start(1);
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

JoinRun::JoinRun(const app::Context &context, const Parts &parts)
    : m_context(context)
    , m_parts(parts)
{
}

JoinOutcome JoinRun::PushButton2_Click()
{
    app::Trap trap(m_context.errorBox, s_location);
    bool wordFlag = false;
    bool resultExists = true; // a failing test still runs what it governs
    QString outputPath;
    m_outcome = JoinOutcome::TurnedAway;
    trap.run({
        {100, [&] { return m_isJoining; }, [&] { trap.stop(); }},
        {102,
            [&] {
                m_isJoining = true;
                m_context.errorBox.startRun(s_location);
                m_shaping = m_parts.shaping ? m_parts.shaping() : nullptr;
            }},
        {104, [&] { return takeTheList() == 0; }, [&] { trap.goTo(250); }},
        {106, [&] { return !app::FolderExists(m_parts.outputFolder()); }, [&] { trap.goTo(248); }},
        {108, [&] { showBusy(); }},
        {110, [&] { outputPath = m_parts.outputFolder() + s_resultFileName; }},
        {112, [&] { outputPath = app::NormalizeBackslashes(outputPath); }},
        {114, [&] { DeleteFileForced(outputPath); }},
        {116, [&] { wordFlag = false; }},
        {118, [&] { findWordDocument(trap, wordFlag); }},
        {130, [&] { wordFlag ? joinThroughWordProcessor(trap, outputPath) : joinThroughEngine(trap, outputPath); }},
        {236, [&] { m_context.pointer.set(app::MousePointer::Default); }},
        {238, [&] { Q_EMIT progressValueChanged(0); }},
        {240, [&] { Q_EMIT progressTextChanged(s_idleProgressText); }},
        {242, [&] { resultExists = QFileInfo(outputPath).isFile(); }},
        {244, [&] { return resultExists; },
            [&] {
                trap.goTo(252); // a way to the result that fails is reported here, and the run still ends
                announceDone(outputPath);
            }},
        {246,
            [&] {
                inform(s_cannotJoin, JoinOutcome::CannotJoin);
                trap.goTo(252);
            }},
        {248,
            [&] {
                inform(s_folderMissing, JoinOutcome::FolderMissing);
                trap.goTo(252);
            }},
        {250, [&] { inform(s_noFilesAdded, JoinOutcome::NoFilesAdded); }},
        {252, [&] { m_isJoining = false; }},
    });
    return m_outcome;
}

int JoinRun::takeTheList()
{
    // The run joins the list as it stood at the click: the list stays open to
    // carrying and adding while the run yields, and those edits are for the next run.
    m_paths = m_parts.list.paths();
    return entryCount();
}

int JoinRun::entryCount() const
{
    return static_cast<int>(m_paths.size());
}

QString JoinRun::entryPath(int position)
{
    const QString path = m_paths.at(position - 1);
    m_context.errorBox.setSubject(path); // the failures from here on are about this file
    return path;
}

void JoinRun::findWordDocument(app::Trap &trap, bool &wordFlag)
{
    const int count = entryCount();
    for (int i = 1; i <= count && !wordFlag && !trap.stopped(); ++i) {
        QString path;
        bool marked = false;
        trap.run({
            {120, [&] { app::yieldOnce(); }},
            {122, [&] { path = entryPath(i); }},
            // A file whose check fails is not taken for the word processor's:
            // that would send the whole run through the word processor.
            {124, [&] { return IsWordDocument(path); }, [&] { marked = true; }, app::WhenTestFails::SkipAction},
            {126, [&] { return marked; }, [&] { wordFlag = true; }},
        });
    }
    m_context.errorBox.setSubject(QString()); // the run goes on with no file in hand
}

void JoinRun::joinThroughWordProcessor(app::Trap &trap, const QString &outputPath)
{
    const int count = entryCount();
    for (int i = 1; i <= count && !trap.stopped(); ++i) {
        QString path;
        bool first = true;
        bool last = true;
        trap.run({
            {134, [&] { path = entryPath(i); }},
            {136, [&] { Q_EMIT progressValueChanged(double(i) / entryCount() * 100); }},
            {138, [&] { Q_EMIT progressTextChanged(s_processing + app::FileNameOfPath(path)); }},
            {140, [&] { app::yieldOnce(); }},
            {142, [&] { showBusy(); }},
            {144, [&] { m_parts.word.CopyWordDocument(path); }},
            {146, [&] { showBusy(); }},
            {148, [&] { first = i == 1; }},
            {150, [&] { return first; }, [&] { m_parts.word.StartWordResult(outputPath); }},
            {152, [&] { last = i == entryCount(); }},
            {154, [&] { return !first && last; }, [&] { m_parts.word.FinishWordResult(outputPath); }},
            {156, [&] { return !first && !last; }, [&] { m_parts.word.AppendWordResult(outputPath); }},
            {158, [&] { showBusy(); }},
        });
    }
}

void JoinRun::joinThroughEngine(app::Trap &trap, const QString &outputPath)
{
    int waitBudget = 0;
    if (!emptyBothDocuments(trap, waitBudget)) {
        return; // on with the caller's next step, 236
    }
    WebBrowser &result = m_parts.WebBrowser1;
    QString html;
    trap.run({
        {190,
            [&] {
                const int count = entryCount();
                for (int i = 1; i <= count && !trap.stopped(); ++i) {
                    appendFile(trap, i, waitBudget);
                }
            }},
        {226, [&] { html = repairAboutSources(finishedPage(result)); }},
        {232, [&] { m_parts.storage.setSaveAsUnicode(NeedsUnicode(html)); }},
        {234, [&] { m_parts.storage.SaveStringToFileFSO(html, outputPath); }},
    });
}

bool JoinRun::emptyBothDocuments(app::Trap &trap, int &waitBudget)
{
    WebBrowser &result = m_parts.WebBrowser1;
    WebBrowser &loader = m_parts.WebBrowser2;
    bool bothReady = false; // a failing test counts as not ready
    trap.run({
        {162, [&] { result.setSilent(true); }},
        {164, [&] { loader.setSilent(true); }},
        {166, [&] { result.Navigate2(s_aboutBlank); }},
        {168, [&] { loader.Navigate2(s_aboutBlank); }},
        {170, [&] { waitBudget = 0; }},
        {172, [&] { waitForCompletion(result, waitBudget); }},
        {180, [&] { waitForCompletion(loader, waitBudget); }},
        {188, [&] { bothReady = result.ReadyState() == s_complete && loader.ReadyState() == s_complete; }},
    });
    return bothReady;
}

void JoinRun::appendFile(app::Trap &trap, int position, int &waitBudget)
{
    WebBrowser &loader = m_parts.WebBrowser2;
    QString path;
    trap.run({
        {192, [&] { path = entryPath(position); }},
        {194, [&] { Q_EMIT progressValueChanged(double(position) / entryCount() * 100); }},
        {196, [&] { Q_EMIT progressTextChanged(s_processing + app::FileNameOfPath(path)); }},
        {198, [&] { app::yieldOnce(); }},
        {200, [&] { showBusy(); }},
        {202, [&] { loader.Navigate2(path); }},
        {204, [&] { waitForCompletion(loader, waitBudget); }},
        // A file that never loads is named, not skipped without a word; a test
        // that fails has had its box, and a second one would name it twice.
        {212, [&] { return loader.ReadyState() != s_complete; },
            [&] { throw app::Failure(QStringLiteral("The file %1 did not finish loading in time and is not joined.").arg(path)); },
            app::WhenTestFails::SkipAction},
        {214, [&] { appendBody(path, position, loader.Document()); }},
    });
}

void JoinRun::appendBody(const QString &path, int position, HtmlDocument &page)
{
    HtmlDocument &result = m_parts.WebBrowser1.Document();
    if (m_shaping) {
        result.body().insertAdjacentHTML(s_beforeEnd, m_shaping->pageMarkup(path, position, entryCount(), page));
        return;
    }
    // body().insertAdjacentHTML("beforeEnd", body().InnerHTML()) in the engine's
    // own UTF-8, without turning every page into UTF-16 and back.
    result.appendToBody(page.bodyMarkup());
}

QString JoinRun::finishedPage(WebBrowser &result)
{
    m_context.errorBox.setSubject(QString()); // what fails from here on is the result's
    QString html = result.Document().documentElement().outerHTML();
    return m_shaping ? m_shaping->finish(std::move(html)) : html;
}

void JoinRun::showBusy()
{
    m_context.pointer.set(app::MousePointer::Hourglass);
}

void JoinRun::inform(const QString &text, JoinOutcome outcome)
{
    m_outcome = outcome;
    m_context.errorBox.endRun(); // the failures left to the end come before the run's last word
    m_context.platform.messages.inform(text);
}

void JoinRun::announceDone(const QString &outputPath)
{
    m_outcome = JoinOutcome::Done;
    m_context.errorBox.endRun();
    const platform::MessageAnswer answer =
        m_context.platform.messages.show(s_done, QString(), platform::MessageButtons::OkOpenShowInFolder, platform::MessageIcon::None);
    if (answer == platform::MessageAnswer::Open) {
        m_context.platform.desktop.openUrl(QUrl::fromLocalFile(outputPath));
    } else if (answer == platform::MessageAnswer::ShowInFolder) {
        m_context.platform.desktop.openUrl(QUrl::fromLocalFile(QFileInfo(outputPath).absolutePath()));
    }
}

} // namespace folioweld::join
