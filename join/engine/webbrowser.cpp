#include "webbrowser.h"

#include "htmlloader.h"

#include "app/core/failure.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace folioweld::join {

namespace {

constexpr auto s_stillLoading = "The page is still loading.";
constexpr auto s_insertionOnly = "Only the body of the page was kept.";

bool isAboutBlank(const QString &target)
{
    return target.compare(QLatin1String(WebBrowser::s_aboutBlank), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<HtmlDocument> loadBlank(OpenedPage &, const std::atomic_bool *)
{
    return HtmlDocument::blank();
}

} // namespace

WebBrowser::WebBrowser(QObject *parent, PageLoader loader)
    : QObject(parent)
    , m_loader(loader ? std::move(loader) : PageLoader([](OpenedPage &page, const std::atomic_bool *cancelled) { return loadPage(page, cancelled); }))
{
}

WebBrowser::~WebBrowser()
{
    // No load outlives its instance.
    stopLoadingAhead();
    if (m_cancelled) {
        m_cancelled->store(true);
    }
    m_loading.waitForFinished();
}

void WebBrowser::Stop()
{
    if (m_readyState != Loading) {
        return;
    }
    abandonLoad();
    m_loading.waitForFinished();
    holdEmptyDocument();
}

void WebBrowser::Navigate2(const QString &pathOrAboutBlank)
{
    abandonLoad();
    m_document.reset();
    m_insertion.clear();
    m_loadFailure.reset();
    m_readyState = Loading;
    if (isAboutBlank(pathOrAboutBlank) || !takeTurnAhead(pathOrAboutBlank)) {
        startLoading(checkBeforeLoading(pathOrAboutBlank));
    }
}

OpenedPage WebBrowser::checkBeforeLoading(const QString &target)
{
    if (isAboutBlank(target)) {
        return OpenedPage(target);
    }
    try {
        return openPage(target);
    } catch (const app::Failure &) {
        holdEmptyDocument();
        throw;
    }
}

HtmlDocument &WebBrowser::Document()
{
    if (m_loadFailure) {
        throw app::Failure(*m_loadFailure);
    }
    if (!m_document) {
        throw app::Failure(QLatin1String(m_readyState == Complete ? s_insertionOnly : s_stillLoading));
    }
    return *m_document;
}

QByteArray WebBrowser::BodyInsertion()
{
    if (m_readyState == Complete && !m_document && !m_loadFailure) {
        return m_insertion;
    }
    return bodyInsertion(Document());
}

void WebBrowser::loadAhead(const QStringList &paths, PageKeeping keeping, PageLookahead::Limits limits, PageSniff sniff)
{
    stopLoadingAhead();
    m_keeping = keeping;
    m_lookahead = std::make_unique<PageLookahead>(paths, openPage, m_loader, keeping, limits, std::move(sniff));
    // A page whose turn came before it was loaded is taken as soon as it is.
    connect(m_lookahead.get(), &PageLookahead::loaded, this, [this, run = ++m_lookaheadRun](int index) {
        if (run == m_lookaheadRun) {
            adoptLoadedAhead(index);
        }
    });
}

std::optional<SniffAnswer> WebBrowser::sniffedAhead(int index) const
{
    return m_lookahead ? m_lookahead->sniffed(index) : std::nullopt;
}

void WebBrowser::stopLoadingAhead()
{
    if (!m_lookahead) {
        return;
    }
    if (m_awaited) {
        ++m_generation;
        holdEmptyDocument(); // the page whose turn it was goes with the lookahead
    }
    m_awaited.reset();
    m_mostPagesAhead = m_lookahead->mostPagesAhead();
    m_lookahead.reset();
    ++m_lookaheadRun;
    m_keeping = PageKeeping::Document;
}

// Whatever the load under way, what it hands back is no longer taken.
void WebBrowser::abandonLoad()
{
    ++m_generation;
    if (m_cancelled) {
        m_cancelled->store(true);
    }
    if (m_awaited) {
        m_lookahead->cancel(*m_awaited);
        m_awaited.reset();
    }
}

// The turn is taken even for a file that is refused, so that the pages after
// it are still loaded ahead. A page loaded already from the file as it is now
// needs no check of its own: the worker's stands, as it does for a page that a
// worker has opened and is loading still, whose stamp is compared when it is loaded.
bool WebBrowser::takeTurnAhead(const QString &path)
{
    const std::optional<PageLookahead::Claim> claim = m_lookahead ? m_lookahead->claim(path) : std::nullopt;
    if (!claim) {
        return false;
    }
    m_turnPath = path;
    m_turnStamp = fileStamp(path);
    std::unique_ptr<LoadedPage> loaded = claim->loaded ? m_lookahead->take(claim->index) : nullptr;
    if (loaded && !loaded->cancelled && loaded->stamp == m_turnStamp) {
        if (loaded->refused) {
            holdEmptyDocument();
            throw app::Failure(loaded->failure);
        }
        finishThroughTheEventLoop(std::move(loaded));
        return true;
    }
    if (loaded) {
        return false; // changed since it was loaded: it is checked and read as it is now
    }
    if (!claim->opened) {
        try {
            checkPageFile(path);
        } catch (const app::Failure &) {
            m_lookahead->cancel(claim->index);
            holdEmptyDocument();
            throw;
        }
    }
    m_awaited = claim->index; // loaded() hands it over
    return true;
}

// A page loaded already: the ready state still advances only through the event loop.
void WebBrowser::finishThroughTheEventLoop(std::unique_ptr<LoadedPage> page)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation, page = std::shared_ptr<LoadedPage>(std::move(page))] {
            if (generation == m_generation) {
                finishLoading(*page);
            }
        },
        Qt::QueuedConnection);
}

void WebBrowser::adoptLoadedAhead(int index)
{
    if (m_awaited != index) {
        return; // its turn was given up
    }
    const std::unique_ptr<LoadedPage> page = m_lookahead->take(index);
    if (!page) {
        return; // not loaded yet
    }
    m_awaited.reset();
    if (page->cancelled || page->stamp != m_turnStamp) {
        startLoading(OpenedPage(m_turnPath)); // changed since it was read: it is read as it is now
        return;
    }
    finishLoading(*page);
}

void WebBrowser::startLoading(OpenedPage target)
{
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    const bool blank = isAboutBlank(target.path);
    QFuture<std::shared_ptr<LoadedPage>> future = QtConcurrent::run(
        [target = std::move(target), cancelled = m_cancelled, load = blank ? PageLoader(loadBlank) : m_loader,
            keeping = blank ? PageKeeping::Document : m_keeping] { return std::shared_ptr<LoadedPage>(loadAndKeep(target, load, keeping, cancelled.get())); });
    // The watcher reports through the event loop of this object's thread.
    auto *watcher = new QFutureWatcher<std::shared_ptr<LoadedPage>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation = m_generation] {
        watcher->deleteLater();
        if (generation == m_generation) { // else a later Navigate2 replaced this load
            finishLoading(*watcher->result());
        }
    });
    watcher->setFuture(future);
    m_loading = QFuture<void>(future);
}

void WebBrowser::finishLoading(LoadedPage &page)
{
    if (page.document || (!page.cancelled && page.failure.isEmpty())) {
        m_document = std::move(page.document);
        m_insertion = page.insertion;
        m_readyState = Complete;
    } else {
        holdEmptyDocument();
        m_loadFailure = page.failure;
    }
    Q_EMIT DocumentComplete();
}

void WebBrowser::holdEmptyDocument()
{
    m_document = HtmlDocument::blank();
    m_insertion.clear();
    m_readyState = Complete;
}

} // namespace folioweld::join
