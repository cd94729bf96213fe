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
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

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
const QString s_resultInList =
    QStringLiteral("The list holds %1, the file that the join writes its result to. Nothing has been joined and the file is left as it is: "
                   "remove it from the list or choose another output folder.");
const QString s_notLoadedInTime = QStringLiteral("The file %1 did not finish loading in time and is not joined.");
const QString s_resultNotBegun = QStringLiteral("The result was not begun, so nothing can be added to it.");
constexpr int s_complete = 4;
constexpr int s_waitBudget = 500000;
constexpr qint64 s_checkYieldInterval = 5; // milliseconds

// Yields while the answer is not known yet and, when it is, at least every
// few milliseconds: the check of each file shows nothing, and the window
// stays live without a pass a file.
void waitUntilSniffed(const WebBrowser &loader, int index, QElapsedTimer &sinceYield)
{
    if (sinceYield.elapsed() >= s_checkYieldInterval) {
        app::yieldOnce();
        sinceYield.restart();
    }
    while (!loader.sniffedAhead(index)) {
        waitPass();
        sinceYield.restart();
    }
}

// IsWordDocument of the page at index, from the bytes its worker read.
bool isWordDocumentAhead(const WebBrowser &loader, int index)
{
    const SniffAnswer answer = loader.sniffedAhead(index).value();
    if (!answer.failure.isEmpty()) {
        throw app::Failure(answer.failure);
    }
    return answer.marked;
}

// Waits, one yield a pass, until browser is complete or this wait's own
// budget is spent: one slow page leaves the next its whole budget.
void waitForCompletion(WebBrowser &browser)
{
    for (int pass = 0; browser.ReadyState() != s_complete && pass < s_waitBudget; ++pass) {
        waitPass();
    }
}

QString cleanAbsolutePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The result counts only as the regular file this run wrote, not as a link
// someone put in its place.
bool isRegularFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

} // namespace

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
    bool resultWritten = false;
    bool resultExists = false; // "Done." only for what the test confirms
    QString outputPath;
    m_outcome = JoinOutcome::TurnedAway;
    if (!m_isJoining) {
        m_joinedFiles = 0;
    }
    const QScopeGuard stopLoadingAhead([this, wasJoining = m_isJoining] {
        if (!wasJoining) {
            m_parts.WebBrowser2.stopLoadingAhead();
        }
    });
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
        // The old result is not deleted here: only the rename of a complete new
        // one replaces it. A list that holds it would read the file it replaces,
        // so the run stops, and a test that fails stops it too.
        {114, [&] { return listHolds(outputPath); }, [&] { refuseResultInList(outputPath, trap); }},
        {116, [&] { wordFlag = false; }},
        {118, [&] { findWordDocument(trap, wordFlag); }},
        {130, [&] { wordFlag ? joinThroughWordProcessor(trap, outputPath, resultWritten) : joinThroughEngine(trap, outputPath, resultWritten); }},
        {236, [&] { m_context.pointer.set(app::MousePointer::Default); }},
        {238, [&] { Q_EMIT progressValueChanged(0); }},
        {240, [&] { Q_EMIT progressTextChanged(s_idleProgressText); }},
        // "Done." stands for a result that this run wrote, not for an older file.
        {242, [&] { resultExists = resultWritten && isRegularFile(outputPath); }},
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
    // Each file is read once, ahead of its turn, on worker threads: the
    // bytes that are looked into here are those that the engine's join loads.
    WebBrowser &loader = m_parts.WebBrowser2;
    loadAhead(holdsWordMarker);
    QElapsedTimer sinceYield;
    sinceYield.start();
    app::yieldOnce();
    const int count = entryCount();
    for (int i = 1; i <= count && !wordFlag && !trap.stopped(); ++i) {
        QString path;
        bool marked = false;
        trap.run({
            // The yield lasts until the file's check is known, so the window
            // never waits on a worker.
            {120, [&] { waitUntilSniffed(loader, i - 1, sinceYield); }},
            {122, [&] { path = entryPath(i); }},
            // A file whose check fails is not taken for the word processor's:
            // that would send the whole run through the word processor.
            {124, [&] { return isWordDocumentAhead(loader, i - 1); }, [&] { marked = true; }, app::WhenTestFails::SkipAction},
            {126, [&] { return marked; }, [&] { wordFlag = true; }},
        });
    }
    m_context.errorBox.setSubject(QString()); // the run goes on with no file in hand
}

void JoinRun::joinThroughWordProcessor(app::Trap &trap, const QString &outputPath, bool &resultWritten)
{
    m_parts.WebBrowser2.stopLoadingAhead(); // the word processor reads each file itself
    const int count = entryCount();
    for (int i = 1; i <= count && !trap.stopped(); ++i) {
        QString path;
        bool copied = false;
        bool pasted = false;
        bool first = true;
        bool last = true;
        trap.run({
            {134, [&] { path = entryPath(i); }},
            {136, [&] { Q_EMIT progressValueChanged(double(i) / entryCount() * 100); }},
            {138, [&] { Q_EMIT progressTextChanged(s_processing + app::FileNameOfPath(path)); }},
            {140, [&] { app::yieldOnce(); }},
            {142, [&] { showBusy(); }},
            {144,
                [&] {
                    m_parts.word.CopyWordDocument(path);
                    copied = true;
                }},
            {146, [&] { showBusy(); }},
            // The first page is the first that this run saves: a file that was not
            // copied pastes nothing (the clipboard would hold the file before it),
            // and an earlier run's result is never appended to.
            {148, [&] { first = !resultWritten; }},
            {150, [&] { return copied && first; },
                [&] {
                    m_parts.word.StartWordResult(outputPath);
                    resultWritten = pasted = true;
                }},
            {152, [&] { last = i == entryCount(); }},
            {154, [&] { return copied && !first && last; },
                [&] {
                    m_parts.word.FinishWordResult(outputPath);
                    pasted = true;
                }},
            {156, [&] { return copied && !first && !last; },
                [&] {
                    m_parts.word.AppendWordResult(outputPath);
                    pasted = true;
                }},
            {158, [&] { showBusy(); }},
        });
        m_joinedFiles += pasted;
    }
}

void JoinRun::joinThroughEngine(app::Trap &trap, const QString &outputPath, bool &resultWritten)
{
    if (!emptyBothDocuments(trap)) {
        return; // on with the caller's next step, 236
    }
    trap.run({
        {190,
            [&] {
                startResult(outputPath);
                appendEveryFile(trap);
            }},
        {226, [&] { finishResult(); }},
        {232, [&] { m_parts.storage.setSaveAsUnicode(resultNeedsUnicode()); }},
        {234, [&] { resultWritten = saveResult(outputPath); }},
    });
    m_joined.reset(); // a result not saved leaves no file behind
    m_wholePage.clear();
}

bool JoinRun::emptyBothDocuments(app::Trap &trap)
{
    WebBrowser &result = m_parts.WebBrowser1;
    WebBrowser &loader = m_parts.WebBrowser2;
    bool bothReady = false; // a failing test counts as not ready
    trap.run({
        {162, [&] { result.setSilent(true); }},
        {164, [&] { loader.setSilent(true); }},
        {166, [&] { result.Navigate2(s_aboutBlank); }},
        {168, [&] { loader.Navigate2(s_aboutBlank); }},
        // Each wait has a budget of its own (172, 180, 204): no shared count.
        {172, [&] { waitForCompletion(result); }},
        {180, [&] { waitForCompletion(loader); }},
        {188, [&] { bothReady = result.ReadyState() == s_complete && loader.ReadyState() == s_complete; }},
    });
    return bothReady;
}

void JoinRun::appendFile(app::Trap &trap, int position)
{
    WebBrowser &loader = m_parts.WebBrowser2;
    QString path;
    bool loaded = false;
    trap.run({
        {192, [&] { path = entryPath(position); }},
        {194, [&] { Q_EMIT progressValueChanged(double(position) / entryCount() * 100); }},
        {196, [&] { Q_EMIT progressTextChanged(s_processing + app::FileNameOfPath(path)); }},
        {200, [&] { showBusy(); }},
        {202,
            [&] {
                loader.Navigate2(path);
                loaded = true;
            }},
        // The wait's first pass is the yield that shows the file's progress:
        // a page's ready state advances only through the event loop, so a
        // pass of its own before the load (the old step 198) showed nothing more.
        {204, [&] { waitForCompletion(loader); }},
        // A file that never loads is named, not skipped without a word, and its
        // load is stopped at once rather than left running. A test that fails
        // has had its box, and a second one would name the file twice.
        {212, [&] { return loader.ReadyState() != s_complete; },
            [&] {
                loaded = false;
                loader.Stop();
                throw app::Failure(s_notLoadedInTime.arg(path));
            },
            app::WhenTestFails::SkipAction},
        {214,
            [&] {
                appendBody(path, position, loader);
                m_joinedFiles += loaded;
            }},
    });
}

void JoinRun::startResult(const QString &outputPath)
{
    m_joined.reset();
    m_wholePage.clear();
    if (!m_shaping) {
        const auto [pageStart, pageEnd] = m_parts.WebBrowser1.Document().pageMarkupAroundBodyEnd();
        m_joined = std::make_unique<JoinedFile>(outputPath, pageStart, pageEnd);
    }
}

void JoinRun::appendEveryFile(app::Trap &trap)
{
    // Each file is loaded ahead of its turn on worker threads; its turn still
    // comes through steps 192 to 214, one file after the other.
    WebBrowser &loader = m_parts.WebBrowser2;
    if (!loader.isLoadingAhead()) {
        loadAhead({});
    }
    const QScopeGuard stopLoadingAhead([&loader] { loader.stopLoadingAhead(); });
    const int count = entryCount();
    for (int i = 1; i <= count && !trap.stopped(); ++i) {
        appendFile(trap, i);
    }
}

void JoinRun::loadAhead(const PageSniff &sniff)
{
    m_parts.WebBrowser2.loadAhead(m_paths, m_shaping ? PageKeeping::Document : PageKeeping::BodyInsertion, {}, sniff);
}

void JoinRun::appendBody(const QString &path, int position, WebBrowser &page)
{
    if (m_shaping) {
        HtmlDocument &result = m_parts.WebBrowser1.Document();
        result.body().insertAdjacentHTML(s_beforeEnd, m_shaping->pageMarkup(path, position, entryCount(), page.Document()));
        return;
    }
    // body().insertAdjacentHTML("beforeEnd", body().InnerHTML()), prepared by
    // the worker that loaded the page, written to the result at once.
    if (!m_joined) {
        throw app::Failure(s_resultNotBegun);
    }
    m_joined->append(page.BodyInsertion());
}

void JoinRun::finishResult()
{
    if (m_shaping) {
        m_wholePage = repairAboutSources(finishedPage(m_parts.WebBrowser1));
        return;
    }
    m_context.errorBox.setSubject(QString()); // what fails from here on is the result's
    if (m_joined) {
        m_joined->finish();
    }
}

bool JoinRun::resultNeedsUnicode() const
{
    return m_shaping ? NeedsUnicode(m_wholePage) : m_joined && m_joined->needsUnicode();
}

bool JoinRun::saveResult(const QString &outputPath)
{
    if (m_shaping) {
        return m_parts.storage.SaveStringToFileFSO(m_wholePage, outputPath);
    }
    return m_joined && m_parts.storage.SaveJoinedFileFSO(*m_joined, outputPath);
}

QString JoinRun::finishedPage(WebBrowser &result)
{
    m_context.errorBox.setSubject(QString()); // what fails from here on is the result's
    QString html = result.Document().documentElement().outerHTML();
    return m_shaping->finish(std::move(html));
}

bool JoinRun::listHolds(const QString &resultPath) const
{
    // The same path once absolute and clean, or, the result existing, the same
    // file by another name (a link, a hard link): same device and inode.
    const QString result = cleanAbsolutePath(resultPath);
    struct stat resultFile = {};
    const bool resultExists = ::stat(QFile::encodeName(resultPath).constData(), &resultFile) == 0;
    for (const QString &entry : m_paths) {
        struct stat entryFile = {};
        if (cleanAbsolutePath(entry) == result
            || (resultExists && ::stat(QFile::encodeName(entry).constData(), &entryFile) == 0 && entryFile.st_dev == resultFile.st_dev
                && entryFile.st_ino == resultFile.st_ino)) {
            return true;
        }
    }
    return false;
}

void JoinRun::refuseResultInList(const QString &resultPath, app::Trap &trap)
{
    m_context.pointer.set(app::MousePointer::Default); // the run has not started
    inform(s_resultInList.arg(resultPath), JoinOutcome::ResultInList);
    trap.goTo(252);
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
