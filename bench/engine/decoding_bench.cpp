// Times the engine's decoding step, each figure next to its reference in the
// same run (best of several runs, pages already in memory):
//
//   python docs   decodeHtmlBytes over every page of Debian's python3.11-doc
//                 (530 UTF-8 pages) against glibc's iconv converting the same
//                 bytes from UTF-8 to UTF-8 (a decoder that checks each byte)
//   Shift_JIS     a 10 MB Japanese page of our own in Shift_JIS, decoded,
//                 against the same page in UTF-8 (target: at least a third of
//                 its speed), and against iconv's CP932 decoder
//
// Usage: decoding_bench [folder with *.html pages]
#include "bench/benchlib.h"
#include "join/engine/decoder.h"
#include "join/engine/htmldecoding.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace folioweld;

namespace {

constexpr auto s_defaultCorpus = "/usr/share/doc/python3.11/html";
constexpr int s_runs = 5;
constexpr qsizetype s_shiftJisPageSize = 10 * 1000 * 1000;

std::vector<QByteArray> pagesOf(const QString &folder)
{
    std::vector<QByteArray> pages;
    QDirIterator it(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) {
            pages.push_back(file.readAll());
        }
    }
    return pages;
}

// The best of s_runs timings of work, in seconds.
double bestSeconds(const std::function<void()> &work)
{
    return bench::bestSeconds(s_runs, work);
}

// The bytes converted by glibc's iconv; what it cannot convert is skipped.
QByteArray iconvConverted(const QByteArray &bytes, const char *from, const char *to)
{
    const iconv_t converter = iconv_open(to, from);
    QByteArray out(bytes.size() * 2 + 16, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    std::size_t inLeft = std::size_t(bytes.size());
    char *outPointer = out.data();
    std::size_t outLeft = std::size_t(out.size());
    while (inLeft > 0 && iconv(converter, &in, &inLeft, &outPointer, &outLeft) == std::size_t(-1) && inLeft > 0) {
        ++in; // skip an invalid byte, as a lenient reader would
        --inLeft;
    }
    iconv_close(converter);
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

// A Japanese page of our own: kanji, kana, full-width forms and markup, repeated.
QByteArray japanesePageUtf8(qsizetype targetShiftJisSize)
{
    const QByteArray paragraph = QStringLiteral(u"<p class=\"本文\">東京の港から帆船が出航した。乗組員は二十三名、積荷は絹と茶と陶磁器である。"
                                                u"航海日誌には「晴れ、北東の風、波やや高し」と記されている。ｶﾀｶﾅの注記（第１版）もある。</p>\n")
                                     .toUtf8();
    const qsizetype paragraphShiftJis = iconvConverted(paragraph, "UTF-8", "CP932").size();
    QByteArray page = "<!DOCTYPE html><meta charset=\"shift_jis\"><title>航海日誌</title>\n";
    page.reserve(targetShiftJisSize * 3 / 2);
    for (qsizetype size = 0; size < targetShiftJisSize; size += paragraphShiftJis) {
        page.append(paragraph);
    }
    return page;
}

void printRow(const char *name, double megabytes, double seconds)
{
    std::printf("  %-44s %8.3f s %9.1f MB/s\n", name, seconds, megabytes / seconds);
}

void benchPythonDocs(const QString &corpus)
{
    const std::vector<QByteArray> pages = pagesOf(corpus);
    if (pages.empty()) {
        std::printf("No *.html pages under %s (apt-get install python3.11-doc): python docs skipped\n", qPrintable(corpus));
        return;
    }
    double megabytes = 0;
    for (const QByteArray &page : pages) {
        megabytes += page.size() / 1e6;
    }
    std::printf("Python docs: %zu pages, %.1f MB under %s, best of %d runs\n", pages.size(), megabytes, qPrintable(corpus), s_runs);
    qsizetype sink = 0;
    const double ours = bestSeconds([&] {
        for (const QByteArray &page : pages) {
            sink += join::decodeHtmlBytes(page).utf8.size();
        }
    });
    const double reference = bestSeconds([&] {
        for (const QByteArray &page : pages) {
            sink += iconvConverted(page, "UTF-8", "UTF-8").size();
        }
    });
    printRow("decodeHtmlBytes", megabytes, ours);
    printRow("iconv UTF-8 -> UTF-8 (reference)", megabytes, reference);
    std::printf("  decoding / iconv time: %.2f\n", ours / reference);
}

void benchShiftJis()
{
    const QByteArray utf8 = japanesePageUtf8(s_shiftJisPageSize);
    const QByteArray shiftJis = iconvConverted(utf8, "UTF-8", "CP932");
    std::printf("Japanese page: %.1f MB in Shift_JIS, %.1f MB in UTF-8, best of %d runs\n", shiftJis.size() / 1e6, utf8.size() / 1e6, s_runs);
    qsizetype sink = 0;
    QByteArray decoded;
    const double shiftJisSeconds = bestSeconds([&] { decoded = engine::decode(engine::Encoding::ShiftJis, shiftJis); });
    if (decoded != utf8) {
        std::printf("  Shift_JIS page did not decode to its UTF-8 text\n");
    }
    const double utf8Seconds = bestSeconds([&] { sink += engine::decode(engine::Encoding::Utf8, utf8).size(); });
    const double iconvSeconds = bestSeconds([&] { sink += iconvConverted(shiftJis, "CP932", "UTF-8").size(); });
    printRow("decode Shift_JIS", shiftJis.size() / 1e6, shiftJisSeconds);
    printRow("decode UTF-8 (the same text)", utf8.size() / 1e6, utf8Seconds);
    printRow("iconv CP932 -> UTF-8 (reference)", shiftJis.size() / 1e6, iconvSeconds);
    const double ratio = (shiftJis.size() / shiftJisSeconds) / (utf8.size() / utf8Seconds);
    std::printf("  Shift_JIS / UTF-8 MB/s: %.2f (target at least 0.33)\n", ratio);
    std::printf("  Shift_JIS / iconv CP932 MB/s: %.2f\n", iconvSeconds / shiftJisSeconds);
}

} // namespace

int main(int argc, char **argv)
{
    benchPythonDocs(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QLatin1String(s_defaultCorpus));
    benchShiftJis();
    return 0;
}
