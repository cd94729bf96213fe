// Times Folioweld's own parser (tokenizer and tree builder, pages already in
// memory as UTF-8) over the python3.11-doc pages and over each hostile page,
// and prints, in the same run:
//
//   s/MB      CPU seconds per MB of input
//   x docs    that figure against the python docs' (target: at most 3, so
//             the parser stays linear on any input)
//   peak MB   peak resident memory of the process that loaded the page
//   x budget  peak memory against 8 x the page's size + 20 MB (target: at
//             most 1); for the docs, against their largest page
//
// Each page is measured in a process of its own, so its peak is its own.
// CPU time rather than wall time: the machine is shared.
//
// Usage: parse_bench [folder with *.html pages] [words a hostile page's name must hold]
#include "hostilepages.h"
#include "join/engine/dom.h"
#include "join/engine/treebuilder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace folioweld;

namespace {

constexpr auto s_defaultCorpus = "/usr/share/doc/python3.11/html";

struct Measure {
    double megabytes = 0; // of input
    double budgetMegabytes = 0; // of the page the memory target is for
    double seconds = 0;
    double peakMegabytes = 0;
};

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Parses one page and gives the CPU seconds it took.
double timeParse(const std::string &page)
{
    const double start = cpuSeconds();
    engine::Document document;
    engine::TreeBuilder::parseDocument(page, document);
    return cpuSeconds() - start;
}

// Runs work in a child process: work gives the seconds and the input's sizes,
// the child's peak memory comes from the kernel.
Measure inChild(const std::function<Measure()> &work)
{
    int channel[2];
    if (pipe(channel) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const Measure measure = work();
        (void)!write(channel[1], &measure, sizeof measure);
        _exit(0);
    }
    close(channel[1]);
    Measure measure;
    if (read(channel[0], &measure, sizeof measure) != sizeof measure) {
        measure = {};
    }
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    measure.peakMegabytes = double(usage.ru_maxrss) * 1024.0 / 1e6; // ru_maxrss is in KiB
    return measure;
}

std::vector<std::filesystem::path> pagesOf(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> pages;
    std::error_code error;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".html") {
            pages.push_back(entry.path());
        }
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

Measure parseCorpus(const std::vector<std::filesystem::path> &pages)
{
    Measure measure;
    for (const auto &path : pages) {
        std::ifstream file(path, std::ios::binary);
        const std::string page{std::istreambuf_iterator<char>(file), {}};
        measure.megabytes += double(page.size()) / 1e6;
        measure.budgetMegabytes = std::max(measure.budgetMegabytes, double(page.size()) / 1e6);
        measure.seconds += timeParse(page);
    }
    return measure;
}

Measure parseHostile(const bench::HostilePage &hostile)
{
    std::string page = hostile.make();
    page.shrink_to_fit(); // as read from a file: no spare room in the page's peak
    Measure measure;
    measure.megabytes = measure.budgetMegabytes = double(page.size()) / 1e6;
    measure.seconds = timeParse(page);
    return measure;
}

void print(const char *name, const Measure &measure, double docsSecondsPerMegabyte)
{
    const double secondsPerMegabyte = measure.seconds / measure.megabytes;
    const double budget = 8 * measure.budgetMegabytes + 20;
    std::printf("%-38s %8.2f %9.3f %9.4f %8.2f %9.1f %9.2f\n", name, measure.megabytes, measure.seconds, secondsPerMegabyte,
        secondsPerMegabyte / docsSecondsPerMegabyte, measure.peakMegabytes, measure.peakMegabytes / budget);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path corpus = argc > 1 ? argv[1] : s_defaultCorpus;
    const std::string only = argc > 2 ? argv[2] : "";
    const auto pages = pagesOf(corpus);
    if (pages.empty()) {
        std::fprintf(stderr, "No *.html pages under %s (apt-get install python3.11-doc)\n", corpus.c_str());
        return 1;
    }
    std::printf("%-38s %8s %9s %9s %8s %9s %9s\n", "page", "MB", "CPU s", "s/MB", "x docs", "peak MB", "x budget");
    const Measure docs = inChild([&] { return parseCorpus(pages); });
    const double docsSecondsPerMegabyte = docs.seconds / docs.megabytes;
    print("python3.11-doc (budget: largest page)", docs, docsSecondsPerMegabyte);
    for (const bench::HostilePage &hostile : bench::hostilePages()) {
        if (std::string_view(hostile.name).find(only) != std::string_view::npos) {
            print(hostile.name, inChild([&] { return parseHostile(hostile); }), docsSecondsPerMegabyte);
        }
    }
    return 0;
}
