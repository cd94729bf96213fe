// Times the folder walk over a generated tree of 100,000 files, walked and
// added to the list by a drop of the folder ("*.*") and by "Add All HTML
// File(s) In Folder" (extension "htm"), against `find` listing the same tree.
// Prints each time and its ratio to find.
#include "app/core/eventloop.h"
#include "app/shell/context.h"
#include "app/shell/errorbox.h"
#include "app/shell/mousepointer.h"
#include "app/shell/settings.h"
#include "filelist/addfoldercommand.h"
#include "filelist/droppedfiles.h"
#include "filelist/filelist.h"
#include "filelist/folderwalk.h"
#include "filelist/walkreport.h"
#include "platform/fakeservices.h"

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

// QDir().mkpath creates every missing parent, so naming only the leaf path also builds its Part
// and Chapter folders.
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
                    // Opening for writing creates an empty file, and the temporary QFile closes it
                    // when the statement ends. With file % 3, 34 of the 100 names end in .html, 33
                    // in .HTM and 33 in .txt.
                    QFile(QStringLiteral("%1/Page %2.%3").arg(folder).arg(file).arg(QLatin1String(extension))).open(QIODevice::WriteOnly);
                }
            }
        }
    }
}

// Each run starts from a fresh list, so the count is this walk's files alone. The report is filled
// by the walk but not read here.
int dropFolder(const QString &root, app::Context &context)
{
    filelist::FileList list;
    filelist::WalkReport report;
    filelist::DroppedFiles(context, list).addDroppedPaths({root}, report);
    return list.Count();
}

// find prints one path per line, so the count of newlines is the count of files.
// waitForFinished(-1) waits with no time limit.
int findFiles(const QString &root)
{
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
    find.waitForFinished(-1);
    return static_cast<int>(find.readAllStandardOutput().count('\n'));
}

// count keeps the value from the last run. With five runs, the sorted times' index 2 is the
// median, the third of five.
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

// What one yield to the event loop costs here, in microseconds.
double yieldMicroseconds()
{
    constexpr int yields = 100000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < yields; ++i) {
        app::yieldOnce();
    }
    // Nanoseconds divided by 1e3 give microseconds for all the yields; dividing by the yield count
    // gives the cost of one.
    return timer.nsecsElapsed() / 1e3 / yields;
}

// ru_maxrss is the peak resident size, which never falls. A difference of two readings therefore
// shows only how far the peak grew.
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

    platform::FakeServices fakes;
    app::Settings settings(fakes.settingsLocation);
    app::ErrorBox errorBox(fakes.messages);
    app::MousePointer pointer;
    app::Context context{fakes.services(), settings, errorBox, pointer, QCoreApplication::applicationDirPath()};
    int findCount = 0;
    int dropCount = 0;
    int commandCount = 0;
    // The first find brings the tree's directory entries into the caches, so the first timed run
    // of any method does not pay for reading the disk.
    findFiles(dir.path()); // warm the caches for all
    // This is read after the tree is made, so the growth counts only the timed runs.
    const long memoryBefore = peakKilobytes();
    const double findTime = medianMilliseconds([&] { return findFiles(dir.path()); }, findCount);
    const double dropTime = medianMilliseconds([&] { return dropFolder(dir.path(), context); }, dropCount);
    const double commandTime = medianMilliseconds(
        [&] {
            // The answers are set again before every run: the input answer is the extension, and
            // the folder answer is the tree's root.
            fakes.input.answers = {QStringLiteral("htm")};
            fakes.folders.answers = {dir.path()};
            filelist::FileList list;
            filelist::AddFolderCommand(context, list).PushButton3_Click();
            return list.Count();
        },
        commandCount);

    std::printf("find -type f:                 %8.1f ms  %d files\n", findTime, findCount);
    std::printf("drop of the folder (*.*):     %8.1f ms  %d files  ratio to find %.2f\n", dropTime, dropCount, dropTime / findTime);
    std::printf("Add All In Folder (htm):      %8.1f ms  %d files  ratio to find %.2f\n", commandTime, commandCount, commandTime / findTime);
    std::printf("peak memory growth:           %8ld kB (median of %d runs each)\n", peakKilobytes() - memoryBefore, s_runs);
    // The root, 10 top folders, 100 sub folders and 1,000 leaf folders: 1 + 10 × (1 + 10 × 11) =
    // 1,111 folders.
    const int folders = 1 + s_topFolders * (1 + s_subFolders * (1 + s_leafFolders));
    const double yieldCost = yieldMicroseconds();
    std::printf(
        "one yield:                    %8.2f us; about 3 per folder, %d folders: %.1f ms of each walk\n", yieldCost, folders, 3 * folders * yieldCost / 1e3);
    if (!fakes.messages.shown.isEmpty()) {
        std::printf("error boxes: %lld\n", static_cast<long long>(fakes.messages.shown.size()));
    }
    // Two in three files end in .html or .HTM, which the extension "htm" takes in.
    const int htmFiles = s_topFolders * s_subFolders * s_leafFolders * (s_filesPerFolder - s_filesPerFolder / 3);
    // The exit status is 0 only when the drop found every file that find listed, and the command
    // took exactly the .html and .HTM files.
    return findCount == dropCount && commandCount == htmFiles ? 0 : 1;
}
