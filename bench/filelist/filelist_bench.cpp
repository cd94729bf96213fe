// Times appending 100,000 paths to the file list while ListView1 shows it.
// First the appends alone, against the same strings appended to a plain
// QStringList and to a shown QListWidget; then appends that each yield to the
// event loop, as the folder walk does, against a QStringList with the same
// yields (a QListWidget takes minutes there, as it lays out all of its rows
// at every yield). Prints each median time and its ratio to the references.
#include "app/window/listview.h"
#include "filelist/filelist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace folioweld;

namespace {

constexpr int s_defaultPaths = 100000;
constexpr int s_runs = 3;

QStringList makePaths(int count)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        paths.append(QStringLiteral("/home/ada/Documents/Reports %1/Chapter %2/page-%3.html").arg(i / 1000).arg(i / 100 % 10).arg(i));
    }
    return paths;
}

void yieldWhen(bool yielding)
{
    if (yielding) {
        QCoreApplication::processEvents();
    }
}

double appendToFileList(const QStringList &paths, bool yielding)
{
    filelist::FileList list;
    app::ListView view(list, nullptr);
    view.resize(456, 169); // ListView1's design size
    view.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        list.Add(path);
        yieldWhen(yielding);
    }
    QCoreApplication::processEvents(); // the view catches up before the clock stops
    return timer.nsecsElapsed() / 1e6;
}

double appendToStringList(const QStringList &paths, bool yielding)
{
    QStringList list;
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        list.append(path);
        yieldWhen(yielding);
    }
    return timer.nsecsElapsed() / 1e6;
}

double appendToListWidget(const QStringList &paths)
{
    QListWidget widget;
    widget.setUniformItemSizes(true);
    widget.resize(456, 169);
    widget.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        widget.addItem(path);
    }
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

double median(const std::function<double()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < s_runs; ++i) {
        times.push_back(run());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int count = argc > 1 ? std::atoi(argv[1]) : s_defaultPaths; // a smaller count for a quick look
    const QStringList paths = makePaths(count);
    for (const bool yielding : {false, true}) {
        const double fileList = median([&] { return appendToFileList(paths, yielding); });
        const double stringList = median([&] { return appendToStringList(paths, yielding); });
        std::printf("%d appends%s\n", count, yielding ? ", each followed by a yield to the event loop" : "");
        std::printf("  file list in ListView1  %9.1f ms\n", fileList);
        std::printf("  QStringList             %9.1f ms   ratio %.1f\n", stringList, fileList / stringList);
        if (!yielding) {
            const double listWidget = median([&] { return appendToListWidget(paths); });
            std::printf("  QListWidget             %9.1f ms   ratio %.2f\n", listWidget, fileList / listWidget);
        }
    }
    return 0;
}
