// How live the window stays while it joins: the real Form1, offscreen, over
// the fake platform, joins a list of pages (bench/join/bench.py gives it the
// python3.11-doc pages) while a 5 ms timer ticks; the longest gap between two ticks is the
// longest time the event loop was kept waiting (target: at most 50 ms). Also
// printed: the join's seconds, the number of ticks, and how many gaps were
// longer than 50 ms.
//
// Usage: windowstall_bench LISTFILE   (one path a line)
#include "app/window/mainwindow.h"
#include "platform/fakeservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace folioweld;

namespace {

constexpr int s_tickMilliseconds = 5;
constexpr qint64 s_targetMilliseconds = 50;

QStringList pagesOfList(const QString &listFile)
{
    QFile list(listFile);
    QStringList pages;
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : list.readAll().split('\n')) {
            if (!line.isEmpty()) {
                pages.append(QString::fromUtf8(line));
            }
        }
    }
    return pages;
}

// The gaps between the ticks of a short timer.
class TickWatch : public QObject
{
public:
    TickWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(s_tickMilliseconds);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }

    qint64 longest = 0;
    qint64 longestEnded = 0; // ms after the start
    int ticks = 0;
    int stalls = 0;

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const qint64 gap = now - m_last;
        if (gap > longest) {
            longest = gap;
            longestEnded = now;
        }
        stalls += gap > s_targetMilliseconds ? 1 : 0;
        ++ticks;
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QStringList pages = argc > 1 ? pagesOfList(QString::fromLocal8Bit(argv[1])) : QStringList();
    if (pages.isEmpty()) {
        std::fprintf(stderr, "usage: windowstall_bench LISTFILE (one page a line)\n");
        return 2;
    }
    platform::FakeServices fakes;
    QTemporaryDir programFolder;
    QTemporaryDir output;
    app::MainWindow window(fakes.services(), programFolder.path());
    window.show();
    window.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(output.path() + u'/');
    for (const QString &page : pages) {
        window.fileList().Add(page);
    }
    // The window shows its filled list before the click: that is not the join's time.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 500) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    TickWatch watch;
    QElapsedTimer clock;
    watch.start();
    clock.start();
    window.findChild<QAbstractButton *>(QStringLiteral("PushButton2"))->click(); // returns once the run has ended
    const double seconds = clock.nsecsElapsed() / 1e9;
    watch.stop();

    const QFile joined(output.filePath(QStringLiteral("joined.html")));
    std::printf("window join of %lld pages: %.3f s, %s, result %.1f MB\n", qlonglong(pages.size()), seconds,
        qPrintable(fakes.messages.texts().join(QLatin1String(" | "))), joined.size() / 1e6);
    std::printf("longest event-loop gap %lld ms, ending %.3f s after the click (target at most %lld ms; ticks every %d ms: %d ticks, %d gaps over the "
                "target)\n",
        watch.longest, watch.longestEnded / 1e3, s_targetMilliseconds, s_tickMilliseconds, watch.ticks, watch.stalls);
    return 0;
}
