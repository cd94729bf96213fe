// Times Folioweld's HTML engine over a corpus of real pages (by default the 530
// pages of Debian's python3.11-doc: `apt-get install python3.11-doc`), and
// prints each figure next to its references, measured in the same run:
//
//   cat       `cat` of every page to /dev/null: reading the bytes
//   parse     modest alone parsing every page (pages already in memory)
//   tokenize  Folioweld's own tokenizer over every page (pages in memory),
//             switching to raw text after <script>, <style>, ... as the tree
//             builder tells it to
//   pipeline  the whole engine join: WebBrowser2.Navigate2 of every page with
//             the wait through the event loop, body InnerHTML, insertAdjacentHTML
//             into WebBrowser1's empty page, then outerHTML, NeedsUnicode and
//             SaveStringToFileFSO of joined.html
//
// Each mode runs in its own process (for its own peak memory), best of three
// runs. Output: MB/s of input for each mode, peak resident memory, the
// pipeline-to-parse time ratio (target: at most 2), the tokenizer's speed
// against modest's whole parse, and the pipeline's peak memory against
// 3 x result size + 50 MB.
//
// Usage: engine_bench [folder with *.html pages]
#include "app/shell/errorbox.h"
#include "join/engine/tokenizer.h"
#include "join/engine/webbrowser.h"
#include "join/textstorage.h"
#include "platform/fakemessagebox.h"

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

#include <sys/resource.h>

using namespace folioweld;

namespace {

constexpr auto s_defaultCorpus = "/usr/share/doc/python3.11/html";
constexpr int s_runs = 3;

struct Measure {
    double seconds = 0;
    double peakMegabytes = 0;
    double resultMegabytes = 0;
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

double peakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0;
}

double timeCat(const QStringList &pages)
{
    QElapsedTimer timer;
    timer.start();
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), pages);
    cat.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

#ifdef FOLIOWELD_BENCH_MODEST
double timeParse(const std::vector<QByteArray> &contents)
{
    myhtml_t *myhtml = myhtml_create();
    myhtml_init(myhtml, MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0);
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &content : contents) {
        myhtml_tree_t *tree = myhtml_tree_create();
        myhtml_tree_init(tree, myhtml);
        myhtml_parse_single(tree, MyENCODING_UTF_8, content.constData(), size_t(content.size()));
        myhtml_tree_destroy(tree);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    myhtml_destroy(myhtml);
    return seconds;
}
#else
double timeParse(const std::vector<QByteArray> &)
{
    return 0;
}
#endif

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

double timeTokenize(const std::vector<QByteArray> &contents)
{
    qint64 tokens = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &content : contents) {
        engine::Tokenizer tokenizer(std::string_view(content.constData(), size_t(content.size())));
        for (const engine::Token *token = &tokenizer.next(); token->kind != engine::Token::Kind::EndOfFile; token = &tokenizer.next()) {
            if (token->kind == engine::Token::Kind::StartTag) {
                tokenizer.setState(textStateAfter(token->name));
            }
            ++tokens;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::fprintf(stderr, "  %lld tokens\n", tokens);
    return seconds;
}

bool waitForPage(join::WebBrowser &browser)
{
    while (browser.ReadyState() != join::WebBrowser::Complete) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// The engine join as the join run does it, with the same calls.
Measure timePipeline(const QStringList &pages)
{
    QTemporaryDir output;
    const QString joined = output.filePath(QStringLiteral("joined.html"));
    platform::FakeMessageBox messages;
    app::ErrorBox errorBox(messages);
    join::TextStorage storage(errorBox);
    QElapsedTimer timer;
    timer.start();
    {
        join::WebBrowser result;
        join::WebBrowser page;
        result.Navigate2(QStringLiteral("about:blank"));
        waitForPage(result);
        qint64 loading = 0, reading = 0, appending = 0;
        QElapsedTimer step;
        for (const QString &path : pages) {
            step.start();
            page.Navigate2(path);
            waitForPage(page);
            loading += step.nsecsElapsed();
            step.start();
            const QString body = page.Document().body().InnerHTML();
            reading += step.nsecsElapsed();
            step.start();
            result.Document().body().insertAdjacentHTML(QStringLiteral("beforeEnd"), body);
            appending += step.nsecsElapsed();
        }
        step.start();
        QString text = result.Document().documentElement().outerHTML();
        const qint64 serializing = step.nsecsElapsed();
        step.start();
        text.replace(QStringLiteral("src=\"about:"), QStringLiteral("src=\""), Qt::CaseInsensitive);
        storage.setSaveAsUnicode(join::NeedsUnicode(text));
        storage.SaveStringToFileFSO(text, joined);
        const qint64 saving = step.nsecsElapsed();
        // The split of one run, to stderr: the parent prints only the totals.
        std::fprintf(stderr, "  load %.3f s, InnerHTML %.3f s, insertAdjacentHTML %.3f s, outerHTML %.3f s, save %.3f s\n", loading / 1e9, reading / 1e9,
            appending / 1e9, serializing / 1e9, saving / 1e9);
    }
    Measure measure;
    measure.seconds = timer.nsecsElapsed() / 1e9;
    measure.resultMegabytes = QFileInfo(joined).size() / 1e6;
    if (!messages.shown.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(messages.shown.first().text));
    }
    return measure;
}

// One mode, in this process: best of the runs.
int runMode(const QString &mode, const QStringList &pages)
{
    std::vector<QByteArray> contents;
    if (mode == QLatin1String("parse") || mode == QLatin1String("tokenize")) {
        for (const QString &path : pages) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            contents.push_back(file.readAll());
        }
    }
    Measure best;
    best.seconds = 1e9;
    for (int run = 0; run < s_runs; ++run) {
        Measure measure;
        if (mode == QLatin1String("cat")) {
            measure.seconds = timeCat(pages);
        } else if (mode == QLatin1String("parse")) {
            measure.seconds = timeParse(contents);
        } else if (mode == QLatin1String("tokenize")) {
            measure.seconds = timeTokenize(contents);
        } else {
            measure = timePipeline(pages);
        }
        if (measure.seconds < best.seconds) {
            best = measure;
        }
    }
    best.peakMegabytes = peakMegabytes(mode == QLatin1String("cat") ? RUSAGE_CHILDREN : RUSAGE_SELF);
    std::printf("%f %f %f\n", best.seconds, best.peakMegabytes, best.resultMegabytes);
    return 0;
}

Measure runChild(const QString &mode, const QString &corpus)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--mode"), mode, corpus});
    child.waitForFinished(-1);
    Measure measure;
    std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &measure.seconds, &measure.peakMegabytes, &measure.resultMegabytes);
    return measure;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString mode;
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("--mode")) {
        mode = arguments[1];
        arguments = arguments.mid(2);
    }
    const QString corpus = arguments.value(0, QLatin1String(s_defaultCorpus));
    const QStringList pages = pagesOf(corpus);
    if (pages.isEmpty()) {
        std::fprintf(stderr, "No *.html pages under %s (apt-get install python3.11-doc)\n", qPrintable(corpus));
        return 1;
    }
    if (!mode.isEmpty()) {
        return runMode(mode, pages);
    }

    qint64 bytes = 0;
    for (const QString &page : pages) {
        bytes += QFileInfo(page).size();
    }
    const double megabytes = bytes / 1e6;
    std::printf("Corpus: %lld pages, %.1f MB under %s; best of %d runs, each mode in its own process\n", qlonglong(pages.size()), megabytes, qPrintable(corpus),
        s_runs);
    const Measure cat = runChild(QStringLiteral("cat"), corpus);
    const Measure parse = runChild(QStringLiteral("parse"), corpus);
    const Measure tokenize = runChild(QStringLiteral("tokenize"), corpus);
    const Measure pipeline = runChild(QStringLiteral("pipeline"), corpus);
    std::printf("%-10s %9s %10s %12s\n", "mode", "seconds", "MB/s", "peak MB");
    for (const auto &[name, measure] : {std::pair{"cat", cat}, std::pair{"parse", parse}, std::pair{"tokenize", tokenize}, std::pair{"pipeline", pipeline}}) {
        std::printf("%-10s %9.3f %10.1f %12.1f\n", name, measure.seconds, megabytes / measure.seconds, measure.peakMegabytes);
    }
    const double memoryTarget = 3 * pipeline.resultMegabytes + 50;
    std::printf("pipeline / parse time: %.2f (target at most 2)\n", pipeline.seconds / parse.seconds);
    std::printf("pipeline / cat time:   %.2f\n", pipeline.seconds / cat.seconds);
    std::printf("tokenize / parse speed: %.2f (our tokenizer alone against modest's whole parse)\n", parse.seconds / tokenize.seconds);
    std::printf("result joined.html: %.1f MB; pipeline peak %.1f MB against 3 x result + 50 = %.1f MB (ratio %.2f)\n", pipeline.resultMegabytes,
        pipeline.peakMegabytes, memoryTarget, pipeline.peakMegabytes / memoryTarget);
    return 0;
}
