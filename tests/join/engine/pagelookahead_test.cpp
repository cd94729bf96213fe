/*
 * Drives PageLookahead, which loads a list of pages on worker threads ahead of the caller and
 * hands each one over when it is claimed and taken in list order. The loaders used here either
 * parse the page's own name, count calls, block until cancelled, or throw. Because loading runs on
 * other threads, results are awaited with QTest::qWaitFor. The tests cover the limits on pages and
 * bytes loaded ahead, cancelling one page or the whole lookahead, failures kept as text, and the
 * sniff pass made before the first claim.
 */
#include "join/engine/pagelookahead.h"

#include "app/core/failure.h"
#include "join/engine/htmlloader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

using namespace folioweld;
using join::PageKeeping;
using join::PageLookahead;

namespace {

// Pages that are their own names, loaded without a file; each load counted.
class NamedPages
{
public:
    explicit NamedPages(int count, int nameLength = 0)
    {
        for (int index = 0; index < count; ++index) {
            // leftJustified pads each name with x up to nameLength; with the default of zero a
            // name stays as page0, page1 and so on.
            paths.append(QStringLiteral("page%1").arg(index).leftJustified(nameLength, u'x'));
        }
    }
    join::PageLoader loader()
    {
        // The cancel flag is ignored; each page's body becomes a p holding its path.
        return [this](join::OpenedPage &page, const std::atomic_bool *) {
            // Atomic because the loader runs on worker threads while the test reads the count.
            ++loads;
            return join::HtmlDocument::parse("<p>" + page.path.toUtf8());
        };
    }
    // The parser closes the open p, so the expected insertion carries its end tag.
    static QByteArray insertionOf(const QString &path) { return "<p>" + path.toUtf8() + "</p>"; }

    QStringList paths;
    std::atomic_int loads = 0;
};

std::unique_ptr<join::LoadedPage> takeWhenLoaded(PageLookahead &ahead, int index)
{
    std::unique_ptr<join::LoadedPage> page;
    // The lambda stores each attempt, so after a timeout the function returns null and the EXPECT
    // has already failed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(page = ahead.take(index)); }));
    return page;
}

} // namespace

TEST(PageLookahead, HandsThePagesOverInListOrderNoFurtherAheadThanItsLimits)
{
    const struct Case {
        const char *name;
        int nameLength;
        PageLookahead::Limits limits;
        // How many loads run before any claim, and the highest count that mostPagesAhead must
        // report at the end.
        int mostAhead;
    } cases[] = {
        {"four pages ahead, two workers", 0, {2, 4, 1 << 20}, 4},
        {"one page ahead", 0, {2, 1, 1 << 20}, 1},
        // One page in hand while two wait, 2,000 bytes of the 2,500 allowed.
        {"bytes waiting", 1000, {1, 100, 2500}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NamedPages pages(16, c.nameLength);
        PageLookahead ahead(pages.paths, {}, pages.loader(), PageKeeping::BodyInsertion, c.limits);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages.loads == c.mostAhead; }));
        // Claiming index 1 while index 0 is still unclaimed gives nothing.
        EXPECT_FALSE(ahead.claim(pages.paths[1])); // not its turn yet
        for (int index = 0; index < pages.paths.size(); ++index) {
            const auto claim = ahead.claim(pages.paths[index]);
            ASSERT_TRUE(claim);
            // A claim answers with the page's position in the list.
            ASSERT_EQ(claim->index, index);
            const auto page = takeWhenLoaded(ahead, index);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->insertion, NamedPages::insertionOf(pages.paths[index]));
        }
        EXPECT_EQ(ahead.mostPagesAhead(), c.mostAhead);
        // Every page was loaded exactly once: sixteen loads for sixteen pages.
        EXPECT_EQ(pages.loads, pages.paths.size());
    }
}

TEST(PageLookahead, GivingUpAPageOrTheLookaheadCancelsItsLoadAndWaitsForIt)
{
    std::atomic_int stuckLoads = 0;
    std::atomic_int endedLoads = 0;
    // A page that loads until it is cancelled; the others at once.
    const join::PageLoader loader = [&](join::OpenedPage &page, const std::atomic_bool *cancelled) -> std::unique_ptr<join::HtmlDocument> {
        if (page.path != QLatin1String("stuck")) {
            return join::HtmlDocument::parse("<p>" + page.path.toUtf8());
        }
        ++stuckLoads;
        while (!cancelled->load()) {
            QThread::msleep(1);
        }
        ++endedLoads;
        return nullptr;
    };
    {
        // One worker, so the pages load one at a time; the same path appears twice, first and
        // third.
        PageLookahead ahead({QStringLiteral("stuck"), QStringLiteral("next"), QStringLiteral("stuck")}, {}, loader, PageKeeping::Document, {1, 4, 1 << 20});
        const auto stuck = ahead.claim(QStringLiteral("stuck"));
        ASSERT_TRUE(stuck && !stuck->loaded);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stuckLoads == 1; }));
        ahead.cancel(stuck->index);
        // Checked without waiting: cancel returns only after the stuck load has ended.
        EXPECT_EQ(endedLoads, 1);

        const auto next = ahead.claim(QStringLiteral("next"));
        ASSERT_TRUE(next);
        const auto page = takeWhenLoaded(ahead, next->index);
        ASSERT_TRUE(page && page->document);
        EXPECT_EQ(page->document->bodyMarkup(), QByteArray("<p>next</p>"));
        // Once next is taken, the single worker moves on to the third page, which is stuck again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stuckLoads == 2; }));
    } // the second stuck page, never claimed, goes with the lookahead
    // Destroying the lookahead cancelled the unclaimed third page and waited for its load to end.
    EXPECT_EQ(endedLoads, 2);
}

TEST(PageLookahead, LoadFailuresAreKeptForTheirTurn)
{
    const join::PageLoader loader = [](join::OpenedPage &page, const std::atomic_bool *) -> std::unique_ptr<join::HtmlDocument> {
        if (page.path == QLatin1String("huge")) {
            // A memory failure is kept as its own message rather than escaping the worker.
            throw std::bad_alloc();
        }
        throw app::Failure(QStringLiteral("The file %1 cannot be loaded: it is not there.").arg(page.path));
    };
    PageLookahead ahead({QStringLiteral("gone"), QStringLiteral("huge")}, {}, loader, PageKeeping::BodyInsertion, {2, 4, 1 << 20});
    ASSERT_TRUE(ahead.claim(QStringLiteral("gone")) && ahead.claim(QStringLiteral("huge")));
    EXPECT_EQ(takeWhenLoaded(ahead, 0)->failure, QStringLiteral("The file gone cannot be loaded: it is not there."));
    // Each failure waits for its page's turn and comes back as text in place of a document.
    EXPECT_EQ(takeWhenLoaded(ahead, 1)->failure, QStringLiteral("The file huge cannot be loaded: there is not enough memory."));
}

// Before the first turn the sniff sees every page, beyond the limits of the
// pages loaded ahead; the bytes it saw are those loaded, within the limits of
// the pages read ahead, and only the pages read beyond them are opened twice.
TEST(PageLookahead, ASniffSeesEveryPageBeforeTheFirstTurnAndItsBytesAreLoaded)
{
    QTemporaryDir folder;
    QStringList paths;
    for (int index = 0; index < 12; ++index) {
        paths.append(folder.filePath(QStringLiteral("page%1.html").arg(index)));
        QFile file(paths.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only page 7 carries the mark the sniff looks for.
        file.write(QByteArray("<p>") + (index == 7 ? "MARK" : "page") + QByteArray::number(index));
    }
    std::atomic_int opens = 0;
    const join::PageOpener open = [&](const QString &path) {
        ++opens;
        return join::openPage(path);
    };
    const join::PageLoader loader = [](join::OpenedPage &page, const std::atomic_bool *cancelled) { return join::loadPage(page, cancelled); };
    const join::PageSniff sniff = [](QByteArrayView bytes) { return bytes.contains("MARK"); };
    PageLookahead::Limits limits{2, 2, 1 << 20};
    // Two workers, two pages loaded ahead and four more read ahead.
    limits.readPages = 4;
    PageLookahead ahead(paths, open, loader, PageKeeping::BodyInsertion, limits, sniff);

    for (int index = 0; index < paths.size(); ++index) {
        std::optional<join::SniffAnswer> answer;
        // Before any claim, each of the twelve pages gets a sniff answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(answer = ahead.sniffed(index)); })) << index;
        EXPECT_EQ(answer->marked, index == 7) << index;
        EXPECT_TRUE(answer->failure.isEmpty());
    }
    for (int index = 0; index < paths.size(); ++index) {
        ASSERT_TRUE(ahead.claim(paths[index]));
        const auto page = takeWhenLoaded(ahead, index);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->insertion, QByteArray("<p>") + (index == 7 ? "MARK" : "page") + QByteArray::number(index) + "</p>");
    }
    EXPECT_FALSE(ahead.sniffed(0)); // the answers go with the first turn
    EXPECT_EQ(ahead.mostPagesAhead(), 2);
    const int readBeyondTheLimits = int(paths.size()) - limits.pages - limits.readPages;
    // 12 pages − 2 loaded ahead − 4 read ahead = 6 pages opened a second time, so 12 + 6 = 18
    // opens in all.
    EXPECT_EQ(opens, paths.size() + readBeyondTheLimits);
}
