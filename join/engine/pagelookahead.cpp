#include "pagelookahead.h"

#include "app/core/failure.h"
#include "htmlloader.h"

#include <QThread>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace folioweld::join {

namespace {

constexpr auto s_outOfMemory = "The file %1 cannot be loaded: there is not enough memory.";
constexpr auto s_workersVariable = "FOLIOWELD_JOIN_WORKERS";
constexpr int s_mostWorkers = 64;

// What a waiting page weighs against the byte limit.
qint64 weightOf(const LoadedPage &page)
{
    if (page.document) {
        return page.stamp ? page.stamp->size : 0; // the file's size stands for its tree
    }
    return page.insertion.size();
}

// A worker gives way to the user-interface thread when the two want the same
// core: the window stays live while pages are loaded ahead.
void yieldToTheWindow()
{
    constexpr int s_gentler = 5;
    errno = 0;
    const int niceness = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0) {
        ::setpriority(PRIO_PROCESS, ::gettid(), niceness + s_gentler);
    }
}

std::unique_ptr<LoadedPage> failedPage(const QString &failure, bool refused)
{
    auto page = std::make_unique<LoadedPage>();
    page->failure = failure;
    page->refused = refused;
    return page;
}

QString outOfMemory(const QString &path)
{
    return QString::fromLatin1(s_outOfMemory).arg(path);
}

std::variant<OpenedPage, std::unique_ptr<LoadedPage>> openOrRefuse(const QString &path, const PageOpener &open)
{
    try {
        return open(path);
    } catch (const app::Failure &failure) {
        return failedPage(failure.description(), true);
    } catch (const std::bad_alloc &) {
        return failedPage(outOfMemory(path), false);
    }
}

} // namespace

std::unique_ptr<LoadedPage> loadAndKeep(OpenedPage file, const PageLoader &loader, PageKeeping keeping, const std::atomic_bool *cancelled)
{
    auto page = std::make_unique<LoadedPage>();
    page->stamp = file.stamp;
    const QString path = file.path;
    try {
        std::unique_ptr<HtmlDocument> document = loader(file, cancelled);
        if (!document || (cancelled && cancelled->load())) {
            page->cancelled = true;
        } else if (keeping == PageKeeping::BodyInsertion) {
            page->insertion = bodyInsertion(*document);
        } else {
            page->document = std::move(document);
        }
    } catch (const app::Failure &failure) {
        page->failure = failure.description();
    } catch (const std::bad_alloc &) {
        page->insertion.clear();
        page->failure = outOfMemory(path);
    }
    return page;
}

int pageWorkerCount()
{
    bool isNumber = false;
    const int chosen = qEnvironmentVariableIntValue(s_workersVariable, &isNumber);
    if (isNumber && chosen >= 1 && chosen <= s_mostWorkers) {
        return chosen;
    }
    return std::max(1, QThread::idealThreadCount());
}

PageLookahead::PageLookahead(const QStringList &paths, PageOpener open, PageLoader loader, PageKeeping keeping, Limits limits, PageSniff sniff)
    : m_paths(paths)
    , m_open(std::move(open))
    , m_loader(std::move(loader))
    , m_keeping(keeping)
    , m_limits(limits)
    , m_sniff(std::move(sniff))
{
    const int workers = std::max(1, std::min(m_limits.workers, int(m_paths.size())));
    m_workers.setMaxThreadCount(workers);
    for (int worker = 0; worker < workers; ++worker) {
        m_workers.start([this] { work(); });
    }
}

PageLookahead::~PageLookahead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (auto &[index, slot] : m_slots) {
            slot.cancelled = true;
        }
    }
    m_changed.notify_all();
    m_workers.waitForDone();
}

bool PageLookahead::mayBegin() const
{
    if (m_stopping || m_next >= m_paths.size()) {
        return false;
    }
    if (const auto found = m_slots.find(m_next); found != m_slots.end() && found->second.reading) {
        return false; // its load takes what its reading gives
    }
    if (m_next < m_turn) {
        return true; // its turn has come: it is begun whatever is waiting
    }
    return m_next - m_turn < m_limits.pages && (m_bytesWaiting < m_limits.bytes || m_bytesWaiting == 0);
}

// The pages are read for the sniff's sake only before the first turn: after
// it, every answer has been taken.
bool PageLookahead::mayReadAhead() const
{
    return m_sniff && !m_stopping && m_turn == 0 && std::max(m_next, m_nextRead) < m_paths.size();
}

void PageLookahead::work()
{
    yieldToTheWindow();
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || m_next >= m_paths.size() || mayBegin() || mayReadAhead(); });
        if (mayBegin()) {
            load(lock);
        } else if (mayReadAhead()) {
            readAhead(lock);
        } else {
            return; // stopping, or every page is begun
        }
    }
}

void PageLookahead::load(std::unique_lock<std::mutex> &lock)
{
    const int index = m_next++;
    m_mostAhead = std::max(m_mostAhead, m_next - m_turn);
    m_nextRead = std::max(m_nextRead, m_next);
    Slot &slot = m_slots[index];
    std::optional<OpenedPage> read = std::move(slot.read);
    slot.read.reset();
    if (read) {
        --m_readPages;
        m_readBytes -= read->bytes->size();
    }
    lock.unlock();
    std::unique_ptr<LoadedPage> page;
    if (!read) {
        auto opened = openAndSniff(index, slot);
        if (auto *refused = std::get_if<std::unique_ptr<LoadedPage>>(&opened)) {
            page = std::move(*refused);
        } else {
            read = std::move(std::get<OpenedPage>(opened));
        }
    }
    if (!page) {
        page = loadAndKeep(std::move(*read), m_loader, m_keeping, &slot.cancelled);
    }
    lock.lock();
    slot.page = std::move(page);
    slot.done = true;
    m_bytesWaiting += weightOf(*slot.page);
    const bool claimed = slot.claimed; // the slot may go once the lock is let go of
    // The signal and the wake-up without the lock, which the user-interface
    // thread then finds free when it takes the page.
    lock.unlock();
    if (claimed) {
        Q_EMIT loaded(index);
    }
    m_changed.notify_all(); // a cancel() may wait for this page
    lock.lock();
}

void PageLookahead::readAhead(std::unique_lock<std::mutex> &lock)
{
    const int index = m_nextRead = std::max(m_next, m_nextRead);
    ++m_nextRead;
    Slot &slot = m_slots[index];
    slot.reading = true;
    lock.unlock();
    auto opened = openAndSniff(index, slot);
    lock.lock();
    slot.reading = false;
    if (auto *read = std::get_if<OpenedPage>(&opened)) {
        keepRead(slot, std::move(*read));
    }
    if (!slot.read && !slot.claimed) {
        m_slots.erase(index); // nothing kept: a long list leaves no slot a page behind
    }
    m_changed.notify_all(); // its load may wait for this
}

// Kept within the limits of the pages read ahead; a page read beyond them is
// opened and read again for its load.
void PageLookahead::keepRead(Slot &slot, OpenedPage read)
{
    if (!read.bytes || m_readPages >= m_limits.readPages || m_readBytes + read.bytes->size() > m_limits.readBytes) {
        return;
    }
    ++m_readPages;
    m_readBytes += read.bytes->size();
    slot.read = std::move(read);
}

std::variant<OpenedPage, std::unique_ptr<LoadedPage>> PageLookahead::openAndSniff(int index, Slot &slot)
{
    const QString &path = m_paths.at(index);
    SniffAnswer answer;
    std::variant<OpenedPage, std::unique_ptr<LoadedPage>> opened = OpenedPage(path);
    if (m_open) {
        opened = openOrRefuse(path, m_open);
    }
    bool sniffing = false; // before the first turn only: after it, no answer is asked for
    {
        const std::lock_guard lock(m_mutex);
        slot.opened = std::holds_alternative<OpenedPage>(opened);
        sniffing = m_sniff && m_turn == 0;
    }
    if (auto *page = std::get_if<OpenedPage>(&opened); page && sniffing) {
        // A file too large to be a page is not read: it holds no mark.
        if (page->file && page->file->size() <= s_maximumPageSize) {
            try {
                readPage(*page, &slot.cancelled);
                answer.marked = page->bytes && m_sniff(*page->bytes);
            } catch (const app::Failure &failure) {
                answer.failure = failure.description();
            } catch (const std::bad_alloc &) {
                answer.failure = outOfMemory(path);
            }
            if (!answer.failure.isEmpty()) {
                *page = OpenedPage(path); // its load opens it anew and meets the failure itself
            }
        }
    }
    if (sniffing) {
        const std::lock_guard lock(m_mutex);
        m_sniffed[index] = answer;
    }
    return opened;
}

std::optional<PageLookahead::Claim> PageLookahead::claim(const QString &path)
{
    std::unique_lock lock(m_mutex);
    if (m_turn >= m_paths.size() || m_paths.at(m_turn) != path) {
        return std::nullopt;
    }
    const int index = m_turn++;
    m_sniffed.clear(); // every answer has been taken before the first turn
    Slot &slot = m_slots[index]; // made here when no worker has begun it yet: one begins it next
    slot.claimed = true;
    const Claim claim{index, slot.done, slot.opened};
    lock.unlock();
    m_changed.notify_all();
    return claim;
}

std::unique_ptr<LoadedPage> PageLookahead::take(int index)
{
    std::unique_lock lock(m_mutex);
    const auto found = m_slots.find(index);
    if (found == m_slots.end() || !found->second.done) {
        return nullptr;
    }
    std::unique_ptr<LoadedPage> page = std::move(found->second.page);
    m_slots.erase(found);
    m_bytesWaiting -= weightOf(*page);
    lock.unlock();
    m_changed.notify_all();
    return page;
}

void PageLookahead::cancel(int index)
{
    std::unique_lock lock(m_mutex);
    const auto found = m_slots.find(index);
    if (found == m_slots.end()) {
        return;
    }
    found->second.cancelled = true;
    m_changed.wait(lock, [&] { return found->second.done; });
    if (found->second.page) {
        m_bytesWaiting -= weightOf(*found->second.page);
    }
    m_slots.erase(found);
    lock.unlock();
    m_changed.notify_all();
}

int PageLookahead::mostPagesAhead() const
{
    const std::lock_guard lock(m_mutex);
    return m_mostAhead;
}

std::optional<SniffAnswer> PageLookahead::sniffed(int index) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_sniffed.find(index);
    return found == m_sniffed.end() ? std::nullopt : std::optional(found->second);
}

} // namespace folioweld::join
