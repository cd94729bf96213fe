#include "webbrowser.h"

#include "htmlloader.h"

#include "app/core/failure.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace folioweld::join {

namespace {

constexpr auto s_stillLoading = "The page is still loading.";
constexpr auto s_outOfMemory = "The file %1 cannot be loaded: there is not enough memory.";

bool isAboutBlank(const QString &target)
{
    return target.compare(QLatin1String(WebBrowser::s_aboutBlank), Qt::CaseInsensitive) == 0;
}

} // namespace

// What the worker hands back: a document, or the description of its failure.
struct WebBrowser::Outcome {
    std::shared_ptr<HtmlDocument> document;
    QString failure;
};

WebBrowser::WebBrowser(QObject *parent, PageLoader loader)
    : QObject(parent)
    , m_loader(loader ? std::move(loader) : PageLoader([](const QString &path, const std::atomic_bool *cancelled) { return loadPage(path, cancelled); }))
{
}

WebBrowser::~WebBrowser()
{
    // No load outlives its instance.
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
    ++m_generation; // what the stopped load hands back is not taken
    m_cancelled->store(true);
    m_loading.waitForFinished();
    holdEmptyDocument();
}

void WebBrowser::Navigate2(const QString &pathOrAboutBlank)
{
    ++m_generation;
    if (m_cancelled) {
        m_cancelled->store(true);
    }
    m_document.reset();
    m_loadFailure.reset();
    m_readyState = Loading;
    if (!isAboutBlank(pathOrAboutBlank)) {
        try {
            checkPageFile(pathOrAboutBlank);
        } catch (const app::Failure &) {
            holdEmptyDocument();
            throw;
        }
    }
    startLoading(pathOrAboutBlank);
}

HtmlDocument &WebBrowser::Document()
{
    if (m_loadFailure) {
        throw app::Failure(*m_loadFailure);
    }
    if (!m_document) {
        throw app::Failure(QLatin1String(s_stillLoading));
    }
    return *m_document;
}

void WebBrowser::startLoading(const QString &target)
{
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    const quint64 generation = m_generation;
    const bool blank = isAboutBlank(target);
    QFuture<Outcome> future = QtConcurrent::run([target, blank, cancelled = m_cancelled, load = m_loader] {
        Outcome outcome;
        try {
            outcome.document = blank ? HtmlDocument::blank() : load(target, cancelled.get());
        } catch (const app::Failure &failure) {
            outcome.failure = failure.description();
        } catch (const std::bad_alloc &) {
            outcome.failure = QString::fromLatin1(s_outOfMemory).arg(target);
        }
        return outcome;
    });
    // The watcher reports through the event loop of this object's thread.
    auto *watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        finishLoading(watcher->result(), generation);
    });
    watcher->setFuture(future);
    m_loading = QFuture<void>(future);
}

void WebBrowser::finishLoading(const Outcome &outcome, quint64 generation)
{
    if (generation != m_generation) {
        return; // a later Navigate2 replaced this load
    }
    if (outcome.document) {
        m_document = outcome.document;
        m_readyState = Complete;
    } else {
        holdEmptyDocument();
        m_loadFailure = outcome.failure;
    }
    Q_EMIT DocumentComplete();
}

void WebBrowser::holdEmptyDocument()
{
    m_document = HtmlDocument::blank();
    m_readyState = Complete;
}

} // namespace folioweld::join
