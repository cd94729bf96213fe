// One instance of Folioweld's HTML engine, in the shape the join drives it:
// WebBrowser1 holds the result document, WebBrowser2 loads each input file.
//
// The engine runs no script and fetches nothing: relative src and href values
// stay exactly as written. Loading runs on a worker thread; the finished
// document is handed over through the event loop, so ReadyState() becomes 4
// only while the user-interface thread's event loop runs (a caller that polls
// ReadyState() between QCoreApplication::processEvents() calls sees it; one
// that never yields never does).
//
// What a file becomes (see htmlloader.h): .htm, .html, .xhtml, .shtml and text
// files of other types are HTML pages, decoded to UTF-8 first (byte-order mark,
// <meta> declaration, UTF-8, else windows-1252); .txt, .text, .log, .csv and .md
// files are a text document whose body is one <pre> with the text; pictures
// are an image document whose body is one <img> with the file's URL.
//
// Failures:
// - Navigate2() throws app::Failure, naming the file and the reason, for what
//   can be seen before loading: the file is missing, is not a regular file,
//   cannot be opened for reading, or is larger than s_maximumPageSize (32 MB).
//   The instance then holds an empty document (that of "about:blank") at ready
//   state 4, so nothing of an earlier file can be read or appended again.
// - A problem found while loading (binary content in a file of unknown type, a
//   read error, memory running out while the page is parsed) also ends at
//   ready state 4 with an empty document, and Document() then throws
//   app::Failure naming the file and the reason.
#pragma once

#include "htmldocument.h"
#include "pagelookahead.h"

#include <QObject>
#include <QString>

#include <QFuture>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace folioweld::join {

class WebBrowser : public QObject
{
    Q_OBJECT

public:
    // The ready states this engine passes through.
    enum ReadyStates {
        Uninitialized = 0,
        Loading = 1,
        Complete = 4
    };

    static constexpr auto s_aboutBlank = "about:blank";

    // How a file becomes a document (see pagelookahead.h).
    using PageLoader = join::PageLoader;

    explicit WebBrowser(QObject *parent = nullptr, PageLoader loader = {});
    ~WebBrowser() override; // a load under way is stopped

    // The engine never shows a dialog of its own; Silent is kept for the join's sake.
    bool Silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    // Starts loading "about:blank" (letter case ignored) or a plain file path,
    // given unchanged, and returns at once with ReadyState() 1. Replaces the
    // document of this instance. Throws app::Failure as the header explains.
    void Navigate2(const QString &pathOrAboutBlank);

    // Stops the load under way: it is cancelled and has ended when this
    // returns, and the instance holds an empty document at ready state 4.
    // Does nothing when no load is under way.
    void Stop();

    // 0 before the first Navigate2, 1 while loading, 4 when the document is complete.
    int ReadyState() const { return m_readyState; }

    // The document now loaded. Throws app::Failure while the page is loading
    // and, with the file and the reason, after a load that failed; also when
    // the page was kept as its body insertion only (see loadAhead()).
    HtmlDocument &Document();

    // What appending the body of the page now loaded to an empty body adds:
    // body().insertAdjacentHTML("beforeEnd", Document().body().InnerHTML())
    // serialized, in UTF-8 (see bodyInsertion()). Throws as Document() does.
    QByteArray BodyInsertion();

    // From now on, loads the files of paths ahead of their turn, in list
    // order, on worker threads (see pagelookahead.h), keeping each page as
    // keeping says; a Navigate2 to the path whose turn it is takes its page
    // from there, still through the event loop. A file changed since it was
    // read ahead (its size, its times, or which file the path names) is read
    // again at its turn. Ends what an earlier call started.
    // With a sniff, every page is also shown to it as it is read, from the
    // first, until the first page's turn: sniffedAhead() gives its answers.
    void loadAhead(const QStringList &paths, PageKeeping keeping, PageLookahead::Limits limits = {}, PageSniff sniff = {});
    // What the sniff found in the page at index of the paths loaded ahead;
    // std::nullopt until it is known, and when nothing is loaded ahead.
    std::optional<SniffAnswer> sniffedAhead(int index) const;
    // Whether pages are loaded ahead.
    bool isLoadingAhead() const { return bool(m_lookahead); }
    // Ends loading ahead: every load under way ahead is cancelled and has
    // ended when this returns. Pages are kept whole again.
    void stopLoadingAhead();
    // The most pages that were ahead of their turn at one time, in the last loading ahead.
    int mostPagesAhead() const { return m_mostPagesAhead; }

Q_SIGNALS:
    // The ready state has just become 4.
    void DocumentComplete();

private:
    void abandonLoad();
    OpenedPage checkBeforeLoading(const QString &target);
    bool takeTurnAhead(const QString &path);
    void finishThroughTheEventLoop(std::unique_ptr<LoadedPage> page);
    void adoptLoadedAhead(int index);
    void startLoading(OpenedPage target);
    void finishLoading(LoadedPage &page);
    void holdEmptyDocument();

    PageLoader m_loader;
    bool m_silent = false;
    int m_readyState = Uninitialized;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    QFuture<void> m_loading; // the worker's load, to wait for when it is stopped
    std::shared_ptr<HtmlDocument> m_document;
    QByteArray m_insertion;
    std::optional<QString> m_loadFailure;

    PageKeeping m_keeping = PageKeeping::Document;
    std::unique_ptr<PageLookahead> m_lookahead;
    quint64 m_lookaheadRun = 0; // tells a late signal of an ended lookahead from the present one's
    std::optional<int> m_awaited; // the page loading ahead whose turn it is
    QString m_turnPath;
    std::optional<FileStamp> m_turnStamp; // the file's state at its turn
    int m_mostPagesAhead = 0;
};

} // namespace folioweld::join
