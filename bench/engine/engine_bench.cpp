// Times Folioweld's HTML engine and prints each figure next to its reference,
// measured in the same run. Every measure runs in a child process of its own
// (for its own peak memory, and so that a case that does not end is stopped,
// saying so); each timing is the best of three runs, or one run over 5 s.
//
// Real pages, by default the 530 pages of Debian's python3.11-doc
// (`apt-get install python3.11-doc`), already in memory as UTF-8:
//   cat       `cat` of every page to /dev/null: reading the bytes
//   ours      our tokenizer and tree builder parsing every page into a document
//   modest    libmodest parsing every page, when libmodest-dev is installed
//             (the library the engine stood on): ours at least 2 x its MB/s
//   tokenize  our tokenizer alone, switching to raw text after <script>,
//             <style>, ... as the tree builder tells it to
//   join      `folioweld --join` of every page: the whole headless join on
//             one core, against modest's parse alone (at most 1.2 x its time)
//             and against ours; a page's body markup is parsed a second time
//             only where it may not read back as itself (the pages appended as
//             they are are counted)
// Peak memory while the loader loads one page (read, decode, parse), for each
// hostile page (hostilepages.h) and the largest real page: at most 8 x its
// size + 20 MB. parse_bench times the parser alone over the hostile pages.
//
// Usage: engine_bench [folder with *.html pages]
#include "bench/benchlib.h"
#include "bench/engine/hostilepages.h"
#include "join/engine/htmldocument.h"
#include "join/engine/htmlloader.h"
#include "join/engine/stablemarkup.h"
#include "join/engine/tokenizer.h"
#include "join/engine/treebuilder.h"

#ifdef FOLIOWELD_BENCH_MODEST
#include <myhtml/api.h>
#endif

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using namespace folioweld;

namespace {

constexpr auto s_defaultCorpus = "/usr/share/doc/python3.11/html";
constexpr int s_runs = 3;
constexpr int s_childLimitSeconds = 60;
constexpr double s_longRunSeconds = 5; // a run this long is not repeated

double bestSeconds(const std::function<void()> &work)
{
    return bench::bestSeconds(s_runs, work, s_longRunSeconds);
}

struct Measure {
    double seconds = 0;
    double peakMegabytes = 0;
    double baselineMegabytes = 0; // the child's peak before its work began
};

QStringList pagesOf(const QString &folder)
{
    QStringList pages;
    QDirIterator it(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        pages.append(it.next());
    }
    pages.sort();
    return pages;
}

std::vector<QByteArray> contentsOf(const QStringList &pages)
{
    std::vector<QByteArray> contents;
    for (const QString &path : pages) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        contents.push_back(file.readAll());
    }
    return contents;
}

qint64 totalSize(const std::vector<QByteArray> &contents)
{
    qint64 bytes = 0;
    for (const QByteArray &content : contents) {
        bytes += content.size();
    }
    return bytes;
}

// This process's peak resident memory (VmHWM), which, unlike getrusage's
// ru_maxrss, starts afresh at exec and owes nothing to the parent.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return 0;
}

std::string_view viewOf(const QByteArray &bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

// The state a tree builder switches the tokenizer to after a start tag (with
// scripting enabled, as the engine parses).
engine::Tokenizer::State textStateAfter(std::string_view tagName)
{
    using State = engine::Tokenizer::State;
    static constexpr std::pair<std::string_view, State> s_textElements[] = {
        {"title", State::RCDATA},
        {"textarea", State::RCDATA},
        {"style", State::RAWTEXT},
        {"xmp", State::RAWTEXT},
        {"iframe", State::RAWTEXT},
        {"noembed", State::RAWTEXT},
        {"noframes", State::RAWTEXT},
        {"noscript", State::RAWTEXT},
        {"script", State::ScriptData},
        {"plaintext", State::PLAINTEXT},
    };
    for (const auto &[name, state] : s_textElements) {
        if (name == tagName) {
            return state;
        }
    }
    return State::Data;
}

void tokenize(const QByteArray &content)
{
    engine::Tokenizer tokenizer(viewOf(content));
    for (const engine::Token *token = &tokenizer.next(); token->kind != engine::Token::Kind::EndOfFile; token = &tokenizer.next()) {
        if (token->kind == engine::Token::Kind::StartTag) {
            tokenizer.setState(textStateAfter(token->name));
        }
    }
}

void parseOurs(const QByteArray &content)
{
    engine::Document document;
    engine::TreeBuilder::parseDocument(viewOf(content), document);
}

#ifdef FOLIOWELD_BENCH_MODEST
void parseModest(const std::vector<QByteArray> &contents)
{
    myhtml_t *myhtml = myhtml_create();
    myhtml_init(myhtml, MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0);
    for (const QByteArray &content : contents) {
        myhtml_tree_t *tree = myhtml_tree_create();
        myhtml_tree_init(tree, myhtml);
        myhtml_parse_single(tree, MyENCODING_UTF_8, content.constData(), size_t(content.size()));
        myhtml_tree_destroy(tree);
    }
    myhtml_destroy(myhtml);
}
#endif

// What one child process measures: its mode and its argument (the corpus or
// a page to load). False for an unknown mode.
bool runChild(const QString &mode, const QString &argument, Measure &measure)
{
    std::vector<QByteArray> contents;
    if (mode != QLatin1String("load")) {
        contents = contentsOf(pagesOf(argument));
    }
    measure.baselineMegabytes = peakMegabytes();
    const auto eachPage = [&contents](void (*work)(const QByteArray &)) {
        return [&contents, work] {
            for (const QByteArray &content : contents) {
                work(content);
            }
        };
    };
    if (mode == QLatin1String("ours")) {
        measure.seconds = bestSeconds(eachPage(parseOurs));
    } else if (mode == QLatin1String("tokenize")) {
        measure.seconds = bestSeconds(eachPage(tokenize));
#ifdef FOLIOWELD_BENCH_MODEST
    } else if (mode == QLatin1String("modest")) {
        measure.seconds = bestSeconds([&contents] { parseModest(contents); });
#endif
    } else if (mode == QLatin1String("load")) {
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<join::HtmlDocument> page = join::loadPage(argument);
        measure.seconds = timer.nsecsElapsed() / 1e9;
    } else {
        return false;
    }
    measure.peakMegabytes = peakMegabytes();
    return true;
}

// Runs program with arguments, stopped after the time limit; the best of
// s_runs runs, or nullopt (saying why) when it fails or does not end in time.
std::optional<double> timeProcess(const QString &program, const QStringList &arguments, int runs = s_runs)
{
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        if (!process.waitForFinished(s_childLimitSeconds * 1000)) {
            process.kill();
            process.waitForFinished();
            std::printf("  %s: %s\n", qPrintable(program),
                process.error() == QProcess::FailedToStart ? "could not be started"
                                                           : qPrintable(QStringLiteral("stopped after %1 s").arg(s_childLimitSeconds)));
            return std::nullopt;
        }
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        if (process.exitCode() != 0) {
            std::printf("  %s: exit status %d\n", qPrintable(program), process.exitCode());
        }
    }
    return best;
}

// A measure in a child process of this program; nullopt when it fails or does
// not end within the time limit (then it says so).
std::optional<Measure> measureInChild(const QString &mode, const QString &argument)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, argument});
    if (!child.waitForFinished(s_childLimitSeconds * 1000 * s_runs)) {
        child.kill();
        child.waitForFinished();
        std::printf("  %s %s: stopped after %d s\n", qPrintable(mode), qPrintable(argument), s_childLimitSeconds * s_runs);
        return std::nullopt;
    }
    Measure measure;
    if (child.exitCode() != 0
        || std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &measure.seconds, &measure.peakMegabytes, &measure.baselineMegabytes) != 3) {
        std::printf("  %s %s: failed: %s\n", qPrintable(mode), qPrintable(argument), child.readAllStandardError().constData());
        return std::nullopt;
    }
    return measure;
}

// One line of the real pages' table; a negative peak is not measured.
void printRow(const char *name, double seconds, double megabytes, double peak = -1)
{
    std::printf("  %-10s %9.3f s %10.1f MB/s", name, seconds, megabytes / seconds);
    std::printf(peak < 0 ? "\n" : " %10.1f MB peak\n", peak);
}

// The headless join of every page, by the folioweld program built beside this one.
std::optional<double> timeJoin(const QStringList &pages)
{
    const QString folioweld = QCoreApplication::applicationDirPath() + QStringLiteral("/../../folioweld");
    QTemporaryDir scratch;
    QFile list(scratch.filePath(QStringLiteral("pages.list")));
    list.open(QIODevice::WriteOnly);
    list.write((pages.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    list.close();
    qputenv("FOLIOWELD_JOIN_WORKERS", "1"); // one core, as the parse alone
    return timeProcess(folioweld, {QStringLiteral("--join"), QStringLiteral("-o"), scratch.path(), QStringLiteral("--list"), list.fileName()});
}

// How many pages the join appends as their body markup is, without parsing
// it again as a fragment.
void printAppendedAsItIs(const QStringList &pages)
{
    int asItIs = 0;
    for (const QString &path : pages) {
        const std::unique_ptr<join::HtmlDocument> page = join::loadPage(path);
        asItIs += engine::reparsesToItself(page->tree(), page->bodyNode()) ? 1 : 0;
    }
    std::printf("  body markup appended as it is, without a second parse: %d of %lld pages\n", asItIs, qlonglong(pages.size()));
}

// Our parse and its references over the real pages.
void measureRealPages(const QString &corpus, const QStringList &pages, double megabytes)
{
    std::printf("Real pages: %lld pages, %.1f MB under %s\n", qlonglong(pages.size()), megabytes, qPrintable(corpus));
    const std::optional<double> cat = timeProcess(QStringLiteral("cat"), pages);
    const std::optional<Measure> ours = measureInChild(QStringLiteral("ours"), corpus);
    const std::optional<Measure> tokenizer = measureInChild(QStringLiteral("tokenize"), corpus);
#ifdef FOLIOWELD_BENCH_MODEST
    const std::optional<Measure> modest = measureInChild(QStringLiteral("modest"), corpus);
#else
    const std::optional<Measure> modest;
#endif
    const std::optional<double> join = timeJoin(pages);
    if (cat) {
        printRow("cat", *cat, megabytes);
    }
    for (const auto &[name, measure] : {std::pair{"ours", ours}, std::pair{"tokenize", tokenizer}, std::pair{"modest", modest}}) {
        if (measure) {
            printRow(name, measure->seconds, megabytes, measure->peakMegabytes);
        }
    }
    if (join) {
        printRow("join", *join, megabytes);
        printAppendedAsItIs(pages);
    }
    if (!ours) {
        return;
    }
    if (modest) {
        std::printf("  ours / modest parse speed: %.2f (target at least 2)\n", modest->seconds / ours->seconds);
        if (join) {
            std::printf("  join / modest parse time: %.2f (target at most 1.2)\n", *join / modest->seconds);
        }
    } else {
        std::printf("  modest: not measured (libmodest-dev is not installed, or this bench was built without it)\n");
    }
    if (join) {
        std::printf("  join / our parse time: %.2f\n", *join / ours->seconds);
    }
    if (tokenizer) {
        std::printf("  tokenizer's share of our parse time: %.2f\n", tokenizer->seconds / ours->seconds);
    }
}

void printLoadMemory(const char *name, const QString &path)
{
    const double megabytes = QFileInfo(path).size() / 1e6;
    const std::optional<Measure> measure = measureInChild(QStringLiteral("load"), path);
    if (!measure) {
        return;
    }
    const double bound = 8 * megabytes + 20;
    std::printf("  %-38s %6.1f MB  peak %8.1f MB (%.1f MB before loading)  bound 8 x size + 20 = %.1f MB  ratio %.2f\n", name, megabytes,
        measure->peakMegabytes, measure->baselineMegabytes, bound, measure->peakMegabytes / bound);
}

// Each hostile page and the largest real page, written to a file and loaded as the join loads a page.
void measureLoadMemory(const QStringList &pages)
{
    std::printf("Peak memory while loading one page (target at most 8 x its size + 20 MB):\n");
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("hostile.html"));
    for (const bench::HostilePage &hostile : bench::hostilePages()) {
        const std::string page = hostile.make();
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(page.data(), qint64(page.size()));
        file.close();
        printLoadMemory(hostile.name, path);
    }
    if (!pages.isEmpty()) {
        const QString largest =
            *std::max_element(pages.begin(), pages.end(), [](const QString &a, const QString &b) { return QFileInfo(a).size() < QFileInfo(b).size(); });
        printLoadMemory("the largest real page", largest);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == QLatin1String("--child")) {
        Measure measure;
        try {
            if (!runChild(arguments[1], arguments[2], measure)) {
                std::fprintf(stderr, "unknown mode %s\n", qPrintable(arguments[1]));
                return 2;
            }
        } catch (const std::exception &error) { // a page the loader refuses, or memory running out
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        std::printf("%f %f %f\n", measure.seconds, measure.peakMegabytes, measure.baselineMegabytes);
        return 0;
    }
    const QString corpus = arguments.value(0, QLatin1String(s_defaultCorpus));
    const QStringList pages = pagesOf(corpus);
    if (pages.isEmpty()) {
        std::printf("No *.html pages under %s (apt-get install python3.11-doc): the real pages are left out\n", qPrintable(corpus));
    } else {
        measureRealPages(corpus, pages, totalSize(contentsOf(pages)) / 1e6);
    }
    measureLoadMemory(pages);
    return 0;
}
