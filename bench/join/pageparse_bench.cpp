// The reference of the join benchmark: what our own parser alone costs for the
// same pages. Every page of the list is read and decoded to UTF-8 first, out
// of the timing; then each is parsed into a document tree, one after the
// other on one thread, and the tree dropped. Best of three runs.
//
// Usage: pageparse_bench LISTFILE   (one path a line; prints the seconds)
#include "join/engine/dom.h"
#include "join/engine/htmldecoding.h"
#include "join/engine/treebuilder.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace folioweld;

namespace {

constexpr int s_runs = 3;

std::vector<QByteArray> decodedPages(const QString &listFile)
{
    std::vector<QByteArray> pages;
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly)) {
        return pages;
    }
    for (const QByteArray &line : list.readAll().split('\n')) {
        QFile page(QString::fromUtf8(line));
        if (!line.isEmpty() && page.open(QIODevice::ReadOnly)) {
            pages.push_back(join::decodeHtmlBytes(page.readAll()).utf8);
        }
    }
    return pages;
}

double parseAll(const std::vector<QByteArray> &pages)
{
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &page : pages) {
        engine::Document document;
        engine::TreeBuilder::parseDocument(std::string_view(page.constData(), std::size_t(page.size())), document);
    }
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pageparse_bench LISTFILE\n");
        return 2;
    }
    const std::vector<QByteArray> pages = decodedPages(QString::fromLocal8Bit(argv[1]));
    if (pages.empty()) {
        std::fprintf(stderr, "no page could be read from %s\n", argv[1]);
        return 1;
    }
    double best = 1e9;
    for (int run = 0; run < s_runs; ++run) {
        best = std::min(best, parseAll(pages));
    }
    std::printf("%f\n", best);
    return 0;
}
