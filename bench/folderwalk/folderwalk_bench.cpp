// Times the folder walk over a generated tree of 100,000 files: the walk of
// "Add All HTML File(s) In Folder" plus adding every file to the list, against
// `find` listing the same tree. Prints both and their ratio.
#include "app/errorbox.h"
#include "app/paths.h"
#include "filelist/filelist.h"
#include "filelist/folderwalk.h"
#include "platform/fakemessagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

using namespace folioweld;

namespace {

constexpr int s_topFolders = 10;
constexpr int s_subFolders = 10;
constexpr int s_leafFolders = 10;
constexpr int s_filesPerFolder = 100; // 10 x 10 x 10 folders of 100 files
constexpr int s_runs = 5;

void makeTree(const QString &root)
{
    for (int top = 0; top < s_topFolders; ++top) {
        for (int sub = 0; sub < s_subFolders; ++sub) {
            for (int leaf = 0; leaf < s_leafFolders; ++leaf) {
                const QString folder = QStringLiteral("%1/Part %2/Chapter %3/section-%4").arg(root).arg(top).arg(sub).arg(leaf);
                QDir().mkpath(folder);
                for (int file = 0; file < s_filesPerFolder; ++file) {
                    // Mixed case and extensions, so the order and the wildcard do real work.
                    const char *extension = file % 3 == 0 ? "html" : (file % 3 == 1 ? "HTM" : "txt");
                    QFile(QStringLiteral("%1/Page %2.%3").arg(folder).arg(file).arg(QLatin1String(extension))).open(QIODevice::WriteOnly);
                }
            }
        }
    }
}

// The command's walk with the pattern "*.*", adding each file to the list.
int walkAndAdd(const QString &root, app::ErrorBox &errorBox)
{
    filelist::FileList list;
    QStringList folders{root + u'/'};
    filelist::GetSubDirectories2016(folders, true, errorBox);
    for (QString folder : std::as_const(folders)) {
        folder.chop(1);
        for (const QString &name : filelist::ListFolderFiles(folder, QStringLiteral("*.*"))) {
            const QString path = filelist::FilePathIn(folder, name);
            if (!filelist::IsSkippedName(name) && filelist::FileCanBeOpened(path)) {
                list.Add(app::NormalizeBackslashes(path));
            }
        }
    }
    return list.Count();
}

int findFiles(const QString &root)
{
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
    find.waitForFinished(-1);
    return static_cast<int>(find.readAllStandardOutput().count('\n'));
}

template<typename Run>
double medianMilliseconds(Run run, int &count)
{
    std::vector<double> times;
    for (int i = 0; i < s_runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        count = run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    std::printf("generating %d files...\n", s_topFolders * s_subFolders * s_leafFolders * s_filesPerFolder);
    makeTree(dir.path());

    platform::FakeMessageBox messages;
    app::ErrorBox errorBox(messages);
    int findCount = 0;
    int walkCount = 0;
    findFiles(dir.path()); // warm the caches for both
    const long memoryBefore = peakKilobytes();
    const double findTime = medianMilliseconds([&] { return findFiles(dir.path()); }, findCount);
    const double walkTime = medianMilliseconds([&] { return walkAndAdd(dir.path(), errorBox); }, walkCount);

    std::printf("find -type f:       %8.1f ms  %d files\n", findTime, findCount);
    std::printf("walk + FileList:    %8.1f ms  %d files\n", walkTime, walkCount);
    std::printf("ratio walk / find:  %8.2f\n", walkTime / findTime);
    std::printf("peak memory growth: %8ld kB (median of %d runs each)\n", peakKilobytes() - memoryBefore, s_runs);
    if (!messages.shown.isEmpty()) {
        std::printf("error boxes: %lld\n", static_cast<long long>(messages.shown.size()));
    }
    return findCount == walkCount ? 0 : 1;
}
