/*
 * These tests cover join::WebBrowser. Navigate2 checks the target straight away and throws
 * app::Failure for problems it can find before loading. The load then runs on the global thread
 * pool, and ReadyState reaches Complete only once the event loop has run. Problems found during
 * the load surface when Document() is called. The fixture writes each file into a temporary
 * folder, and load waits up to ten seconds for completion. The tests also cover how each file type
 * is shown, a later navigation replacing an earlier one, and a parse that runs out of memory.
 */
#include "join/engine/webbrowser.h"

#include "join/engine/htmlloader.h"

#include "../../failingallocation.h"
#include "app/core/failure.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace folioweld;
using join::WebBrowser;

namespace {

class WebBrowserTest : public ::testing::Test
{
protected:
    // Uses EXPECT, so a file that fails to open is recorded but the test goes on. The full path is
    // returned either way.
    QString write(const char *name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Navigates and waits for the ready state through the event loop, as the join does.
    bool load(WebBrowser &browser, const QString &target)
    {
        browser.Navigate2(target);
        // qWaitFor keeps processing events while it polls. It returns false if ten seconds pass
        // first.
        return QTest::qWaitFor([&] { return browser.ReadyState() == WebBrowser::Complete; }, 10000);
    }

    // A load that never completes is recorded as a failure, but the body is still read afterwards.
    QString bodyAfterLoading(const QString &target)
    {
        EXPECT_TRUE(load(browser, target));
        return browser.Document().body().InnerHTML();
    }

    QTemporaryDir folder;
    WebBrowser browser;
};

} // namespace

TEST_F(WebBrowserTest, ReadyStateReachesFourOnlyThroughTheEventLoop)
{
    EXPECT_EQ(browser.ReadyState(), WebBrowser::Uninitialized);
    // Navigate2 sets Loading synchronously, before any work has run.
    browser.Navigate2(u"about:blank"_qs);
    EXPECT_EQ(browser.ReadyState(), WebBrowser::Loading);
    // Even after the pool's worker has finished, the state stays Loading until events are
    // processed. Document() throws in that state.
    QThreadPool::globalInstance()->waitForDone(); // the worker is done, but nothing yielded yet
    EXPECT_EQ(browser.ReadyState(), WebBrowser::Loading);
    EXPECT_THROW(browser.Document(), app::Failure);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.ReadyState() == WebBrowser::Complete; }));
    // about:blank gives the bare skeleton of html, head and body.
    EXPECT_EQ(browser.Document().documentElement().outerHTML(), u"<html><head></head><body></body></html>"_qs);
}

TEST_F(WebBrowserTest, JoinsBodiesInOrderIntoTheEmptyPage)
{
    const QString a = write("a.htm", "<html><head><title>A</title><style>p{}</style></head><body><p>A</p></body></html>");
    const QString b = write("b.html", "<!DOCTYPE html><body class=x>B <img src=\"pics/x.png\"></body>");
    const QString c = write("c.xhtml", "<?xml version=\"1.0\"?><html><body><div>C</div></body></html>");
    WebBrowser result;
    result.setSilent(true);
    browser.setSilent(true);
    ASSERT_TRUE(load(result, u"about:blank"_qs));
    for (const QString &path : {a, b, c}) {
        ASSERT_TRUE(load(browser, path));
        result.Document().body().insertAdjacentHTML(u"beforeEnd"_qs, browser.Document().body().InnerHTML());
    }
    EXPECT_EQ(
        result.Document().documentElement().outerHTML().toStdString(), "<html><head></head><body><p>A</p>B <img src=\"pics/x.png\"><div>C</div></body></html>");
}

TEST_F(WebBrowserTest, ALaterNavigationReplacesAnEarlierOneStillLoading)
{
    const QString first = write("first.htm", "<p>first</p>");
    const QString second = write("second.htm", "<p>second</p>");
    // The first navigation is not awaited before the second one starts.
    browser.Navigate2(first);
    EXPECT_EQ(bodyAfterLoading(second), u"<p>second</p>"_qs);
    // Waiting for the pool and then processing events makes sure the first load's result cannot
    // arrive later and replace the second.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(browser.Document().body().InnerHTML(), u"<p>second</p>"_qs);
}

TEST_F(WebBrowserTest, PresentsEachFileTypeAsABrowserDoes)
{
    // The array's length of 16 keeps the embedded zero bytes. These bytes make the image case
    // "picture.dat" be recognised by content rather than by extension.
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    // Without a declaration, HTML is read as Windows-1252. Extensions match in any case (u.HTM,
    // log.LOG). Text files become one escaped <pre> with CRLF turned into LF and NUL into U+FFFD.
    // Images become an <img> pointing at the file's URL. An unknown extension holding text is
    // parsed as HTML.
    const struct Case {
        const char *name;
        const char *file;
        QByteArray bytes;
        QString body; // "%1" stands for the file's URL
    } cases[] = {
        {"HTML in Windows-1252", "w.htm", "<p>caf\xE9</p>", u"<p>caf\u00E9</p>"_qs},
        {"HTML with a meta charset", "k.shtml", "<meta charset=koi8-r><p>\xC1</p>", u"<p>\u0430</p>"_qs},
        {"HTML in UTF-16 with a byte-order mark", "u.HTM", QByteArray("\xFF\xFE<\0p\0>\0\xE9\0", 10), u"<p>\u00E9</p>"_qs},
        {"text file", "notes.txt", "\na < b & c\r\nline", u"<pre>\na &lt; b &amp; c\nline</pre>"_qs},
        {"text file with markup and NUL", "log.LOG", QByteArray("<b>x</b>\0", 9), u"<pre>&lt;b&gt;x&lt;/b&gt;\uFFFD</pre>"_qs},
        {"markdown is text", "read.md", "# T", u"<pre># T</pre>"_qs},
        {"image by its extension", "pic.png", "not even a picture", u"<img src=\"%1\">"_qs},
        {"image by its content", "picture.dat", png, u"<img src=\"%1\">"_qs},
        {"unknown type holding text is HTML", "page.php", "<p>php</p>", u"<p>php</p>"_qs},
        {"no extension", "README", "plain words", u"plain words"_qs},
        {"empty file", "empty.htm", QByteArray(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.file, c.bytes);
        // Encoded form, so the expected src matches the percent-encoded URL that the image cases
        // produce.
        const QString url = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
        EXPECT_EQ(bodyAfterLoading(path).toStdString(), QString(c.body).replace(u"%1"_qs, url).toStdString());
    }
}

TEST_F(WebBrowserTest, FailuresSeenBeforeLoadingThrowAndLeaveAnEmptyDocument)
{
    const QString earlier = write("earlier.htm", "<p>EARLIER</p>");
    QDir(folder.path()).mkdir(u"folder.htm"_qs);
    const QString fifo = folder.filePath(u"pipe.htm"_qs);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = write("large.htm", "<p>");
    // One byte over join::s_maximumPageSize. The reason checked below is "larger than 32 MB".
    QFile(large).resize(join::s_maximumPageSize + 1);
    const struct Case {
        const char *name;
        QString path;
        QString reason;
    } cases[] = {
        {"missing", folder.filePath(u"missing.htm"_qs), u"does not exist"_qs},
        {"folder", folder.filePath(u"folder.htm"_qs), u"is a folder"_qs},
        {"not a regular file", fifo, u"not a regular file"_qs},
        {"over the size limit", large, u"larger than 32 MB"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loads a page first so each case shows that a failed navigation discards what was loaded
        // before.
        ASSERT_EQ(bodyAfterLoading(earlier), u"<p>EARLIER</p>"_qs);
        try {
            browser.Navigate2(c.path);
            ADD_FAILURE() << "no failure";
        } catch (const app::Failure &failure) {
            // The description must name both the path and the reason. Each is checked as a
            // substring, so any surrounding wording may change.
            EXPECT_TRUE(failure.description().contains(c.path)) << failure.description().toStdString();
            EXPECT_TRUE(failure.description().contains(c.reason)) << failure.description().toStdString();
        }
        // After throwing, the browser is Complete with an empty skeleton rather than left Loading.
        EXPECT_EQ(browser.ReadyState(), WebBrowser::Complete);
        EXPECT_EQ(browser.Document().body().InnerHTML(), QString());
        EXPECT_EQ(browser.Document().documentElement().outerHTML(), u"<html><head></head><body></body></html>"_qs);
    }
}

// The file that passed the checks is the one read: a FIFO put at its name
// before the load reads it is never opened.
TEST_F(WebBrowserTest, TheLoadReadsTheFileThatItsCheckOpened)
{
    const QString page = write("page.htm", "<p>checked</p>");
    // Atomic because the worker thread reads it while the test thread sets it.
    std::atomic_bool release = false;
    // This constructor takes a load function. This one spins on the worker until release is set,
    // then hands the already opened page to join::loadPage.
    WebBrowser waiting(nullptr, [&](join::OpenedPage &opened, const std::atomic_bool *cancelled) {
        while (!release) {
            QThread::msleep(1);
        }
        return join::loadPage(opened, cancelled);
    });
    waiting.Navigate2(page);
    // Navigate2 has already returned while the worker waits. The page can therefore be replaced at
    // its path by a FIFO before any of it is read.
    ASSERT_TRUE(QFile::remove(page));
    ASSERT_EQ(mkfifo(QFile::encodeName(page).constData(), 0600), 0);
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.ReadyState() == WebBrowser::Complete; }, 10000));
    EXPECT_EQ(waiting.Document().body().InnerHTML(), u"<p>checked</p>"_qs);
}

TEST_F(WebBrowserTest, UnreadableFileFailsBeforeLoading)
{
    const QString locked = write("locked.htm", "<p>x</p>");
    // Only the owner's write bit is left.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    // A user for whom the file still opens makes the check meaningless, so the test is skipped.
    if (QFile(locked).open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "running as a user who may read everything";
    }
    EXPECT_THROW(browser.Navigate2(locked), app::Failure);
    EXPECT_EQ(browser.Document().body().InnerHTML(), QString());
}

// Here Navigate2 does not throw and the load reaches Complete, but Document() then throws with the
// path and the reason.
TEST_F(WebBrowserTest, FailuresFoundWhileLoadingMakeTheDocumentFail)
{
    const QString earlier = write("earlier.htm", "<p>EARLIER</p>");
    const struct Case {
        const char *name;
        QString path;
        QString reason;
    } cases[] = {
        {"binary content of an unknown type", write("data.bin", QByteArray("PK\3\4\0\0binary", 12)), u"binary data"_qs},
        // A regular file whose first byte cannot be read: address 0 of this process.
        {"read error", u"/proc/self/mem"_qs, u"reading it failed"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Skips a case whose path is not a regular file here, such as where /proc is absent.
        if (!QFileInfo(c.path).isFile()) {
            continue;
        }
        ASSERT_EQ(bodyAfterLoading(earlier), u"<p>EARLIER</p>"_qs);
        ASSERT_TRUE(load(browser, c.path));
        try {
            browser.Document();
            ADD_FAILURE() << "no failure";
        } catch (const app::Failure &failure) {
            EXPECT_TRUE(failure.description().contains(c.path)) << failure.description().toStdString();
            EXPECT_TRUE(failure.description().contains(c.reason)) << failure.description().toStdString();
        }
    }
    // The next navigation starts afresh.
    EXPECT_EQ(bodyAfterLoading(earlier), u"<p>EARLIER</p>"_qs);
}

// The parser has no refusal of its own: a page nested 20,000 levels deep loads
// whole; and a page whose parse runs out of memory fails alone.
TEST_F(WebBrowserTest, DeepPageLoadsAndMemoryRunningOutFailsThatPageOnly)
{
    // 20,000 unclosed divs, each nested in the one before it. All of them must come back in the
    // body.
    const QString deep = write("deep.htm", QByteArray("<div>").repeated(20000));
    EXPECT_EQ(bodyAfterLoading(deep).count(u"<div>"_qs), 20000);

    const QString large = write("large.htm", "<p>" + QByteArray(8 * 1024 * 1024, 'x'));
    {
        // The failing-allocation fixture is scoped to this one load, so the parse runs under it
        // and the later reload does not.
        fixtures::FailingAllocations failing(4 * 1024 * 1024);
        ASSERT_TRUE(load(browser, large));
    }
    try {
        browser.Document();
        ADD_FAILURE() << "no failure";
    } catch (const app::Failure &failure) {
        EXPECT_EQ(failure.description(), u"The file %1 cannot be loaded: there is not enough memory."_qs.arg(large));
    }
    // Reloading without the fixture succeeds. The body is the 8 MiB of x wrapped in "<p>" and
    // "</p>", which adds 3 + 4 = 7 characters.
    EXPECT_EQ(bodyAfterLoading(large).size(), 8 * 1024 * 1024 + 7);
}
