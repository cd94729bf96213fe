// Pages loaded ahead of their turn on a small pool of worker threads, for the
// instance that loads each file of a join (WebBrowser2): the pages of the list
// are read, decoded, parsed and, unless their whole documents are wanted,
// turned into what appending their body adds to the result, in list order
// and a bounded number of pages and bytes ahead of the page whose turn it is.
// The join takes them in list order on the user-interface thread.
#pragma once

#include "htmldocument.h"
#include "pagefile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace folioweld::join {

// How a file becomes a document, on a worker thread: loadPage() (see
// htmlloader.h), or a stand-in that tests give, reading the file through the
// handle its opening left, if any. It returns nullptr soon after cancelled is set.
using PageLoader = std::function<std::unique_ptr<HtmlDocument>(OpenedPage &page, const std::atomic_bool *cancelled)>;

// What can be seen of a file before it is loaded, seen as it is opened for
// its load: throws app::Failure with the reason it is refused (openPage(),
// see htmlloader.h, or a stand-in).
using PageOpener = std::function<OpenedPage(const QString &path)>;

// A look at each file's bytes as they are read, for whoever must know
// something of every page before the first is joined (the word processor's
// marker): whether the bytes hold what it looks for.
using PageSniff = std::function<bool(QByteArrayView bytes)>;

// What the look at one file found.
struct SniffAnswer {
    bool marked = false; // a file refused, or too large to be read, is not
    QString failure; // reading the file failed: why
};

// What a loaded page is kept as.
enum class PageKeeping {
    Document, // the whole document, for whoever reads more than its body
    BodyInsertion, // only what appending its body to the result adds (see bodyInsertion())
};

// One file, loaded.
struct LoadedPage {
    std::optional<FileStamp> stamp; // the file's, taken as it was opened; none for a file refused
    std::unique_ptr<HtmlDocument> document; // PageKeeping::Document
    QByteArray insertion; // PageKeeping::BodyInsertion
    QString failure; // why the file could not be loaded; empty when it was
    bool refused = false; // the failure is the check's: the file was not loaded
    bool cancelled = false; // the load was given up: nothing else is set
};

// Loads a page opened already with loader and keeps what keeping says.
// Never throws: a failure of the loader (memory running out included)
// becomes the page's failure.
std::unique_ptr<LoadedPage> loadAndKeep(OpenedPage page, const PageLoader &loader, PageKeeping keeping, const std::atomic_bool *cancelled);

// How many worker threads load pages ahead: FOLIOWELD_JOIN_WORKERS when it
// holds a number from 1 to 64, else one a processor core.
int pageWorkerCount();

class PageLookahead : public QObject
{
    Q_OBJECT

public:
    struct Limits {
        int workers = pageWorkerCount();
        int pages = 64; // at most this many pages ahead of the turn, in hand or waiting: small pages need many
        qint64 bytes = 64 * 1024 * 1024; // no page is begun while those waiting hold this much
        // Before the first turn, while sniff looks at every page, the pages
        // read ahead of their load keep their bytes, up to this many pages
        // and bytes; those read beyond are read again for their load.
        int readPages = 16384;
        qint64 readBytes = 64 * 1024 * 1024;
    };

    // Starts loading paths from the first, at once, each opened with open
    // first. With a sniff, every page is read and shown to it as soon as the
    // workers can, until the first turn is taken, even beyond the limits of
    // the pages loaded ahead.
    PageLookahead(const QStringList &paths, PageOpener open, PageLoader loader, PageKeeping keeping, Limits limits, PageSniff sniff = {});
    // Every load under way is cancelled and has ended when this returns.
    ~PageLookahead() override;

    struct Claim {
        int index;
        bool loaded; // already: no loaded() signal follows for it
        bool opened; // a worker has opened the file unrefused: it has been checked
    };
    // Takes the turn of the page at path when its turn it is: the lookahead
    // moves on to the pages after it. std::nullopt when path is not the page
    // whose turn it is (the page is then loaded as any other). When the page
    // is not loaded yet, loaded() says when it is.
    std::optional<Claim> claim(const QString &path);
    // The claimed page at index, taken out of the lookahead; nullptr while it
    // is still loading.
    std::unique_ptr<LoadedPage> take(int index);
    // Gives up the claimed page at index: its load is cancelled and has ended
    // when this returns.
    void cancel(int index);

    // The most pages that were ahead of the turn at one time, in hand or waiting.
    int mostPagesAhead() const;
    // What the sniff found in the page at index; std::nullopt until it is known.
    std::optional<SniffAnswer> sniffed(int index) const;

Q_SIGNALS:
    // A claimed page has been loaded. Sent from a worker: a receiver on the
    // user-interface thread hears it through the event loop.
    void loaded(int index);

private:
    struct Slot {
        std::unique_ptr<LoadedPage> page;
        std::optional<OpenedPage> read; // read ahead of its load, its bytes kept
        std::atomic_bool cancelled = false;
        bool claimed = false;
        bool opened = false;
        bool reading = false;
        bool done = false;
    };
    // Each with m_mutex held by lock, which they let go of while they work.
    void work();
    bool mayBegin() const;
    bool mayReadAhead() const;
    void load(std::unique_lock<std::mutex> &lock);
    void readAhead(std::unique_lock<std::mutex> &lock);
    // The page at index opened and, with a sniff, read and shown to it; a
    // page refused comes back as its failure.
    std::variant<OpenedPage, std::unique_ptr<LoadedPage>> openAndSniff(int index, Slot &slot);
    void keepRead(Slot &slot, OpenedPage read);

    const QStringList m_paths;
    const PageOpener m_open;
    const PageLoader m_loader;
    const PageKeeping m_keeping;
    const Limits m_limits;
    const PageSniff m_sniff;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Slot> m_slots; // begun and not yet taken
    int m_next = 0; // the next page to begin
    int m_nextRead = 0; // the next page to read ahead of its load, with a sniff
    int m_turn = 0; // the next page to be claimed
    qint64 m_bytesWaiting = 0; // of the loaded pages not yet taken
    int m_readPages = 0; // read ahead of their load, their bytes kept
    qint64 m_readBytes = 0;
    std::map<int, SniffAnswer> m_sniffed;
    int m_mostAhead = 0;
    bool m_stopping = false;

    QThreadPool m_workers; // last: its threads end before the rest goes
};

} // namespace folioweld::join
