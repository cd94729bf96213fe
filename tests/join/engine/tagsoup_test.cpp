// The engine against parse5 on generated tag soup. Every page of a seeded
// TagSoup run is parsed by our tokenizer and tree builder and serialized whole;
// parse5 (one node process for the run) does the same. Where the two differ,
// Chromium (one headless run for all those pages) decides, and a page on which
// the engine agrees with Chromium counts as agreeing. The engine must agree on
// at least 99.5% of the pages.
//
// Each page that differs from parse5 is cut down, piece by piece, to a smallest
// page that still differs; pages with the same smallest page form one class.
// A page agrees with Chromium when the whole page does, or its smallest page
// does (parse5 lags Chromium on that construct, and the rest of the page may
// meet one of Chromium's own quirks). Every class is printed with the answers,
// the ones where parse5 is known to lag Chromium with the reason.
//
// Needs node and `npm ci --prefix tests/join/engine/parse5`, and is skipped
// with the reason without them. Without chromium, the pages on which parse5
// differs count as disagreeing.
#include "parse5reference.h"
#include "tagsoup.h"

#include "join/engine/serializer.h"
#include "join/engine/treebuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace folioweld::engine;
using folioweld::engine::test::TagSoup;

namespace {

using Page = std::vector<std::string>; // the generator's pieces

constexpr std::uint32_t s_seed = 12;
constexpr int s_pages = 10000;
constexpr double s_requiredAgreement = 0.995;
constexpr int s_minimizedPages = 1000; // beyond these, differing pages are counted, not cut down

// Where parse5 and Chromium part, found by a piece of the smallest page that
// differs, each with the reason. Chromium is asked about every page in the run.
struct KnownClass {
    std::string_view marker;
    const char *reason;
};
const KnownClass s_knownClasses[] = {
    {std::string_view("\0", 1),
        "a NUL before the body: Chromium drops it, with the whitespace after it, and stays where it was, so "
        "a comment after it goes before <html>; parse5 starts the body at it as the standard says; the "
        "engine follows Chromium"},
    {"<select",
        "parse5 keeps the older <select> rules, which drop other elements inside <select>; Chromium "
        "and the engine keep them (the current rules)"},
    {"<noscript",
        "<noscript> in a template's contents: parse5 writes its text unescaped as if scripting applied; "
        "the contents have no browsing context, so Chromium and the engine escape it"},
    {"<form",
        "<form> in table content inside a template: parse5 drops it as the standard says; Chromium and the "
        "engine insert it, since Chromium looks only at the form element pointer"},
    {"<?",
        "Chromium here parses <?...> as a processing instruction; the engine makes it a bogus comment as the "
        "standard and parse5 do, and the join keeps it as a comment, so Chromium cannot confirm these pages"},
};

const char *knownReason(const std::string &smallestPage)
{
    for (const KnownClass &known : s_knownClasses) {
        if (smallestPage.find(known.marker) != std::string::npos) {
            return known.reason;
        }
    }
    return nullptr;
}

std::string joined(const Page &page)
{
    std::string out;
    for (const std::string &piece : page) {
        out += piece;
    }
    return out;
}

QString engineMarkup(const std::string &page, bool scripting = true)
{
    Document document;
    TreeBuilder::parseDocument(page, document, TreeBuilder::Options{scripting});
    QByteArray out;
    Serializer(document, out, scripting).serializeChildren(document.root());
    return QString::fromUtf8(out);
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// parse5 behind tests/join/engine/parse5/tagsoup.mjs: one page per line out, one markup per line back.
class Parse5
{
public:
    bool start(const QString &node)
    {
        m_process.start(node, {folioweld::test::parse5Folder() + QStringLiteral("/tagsoup.mjs")});
        return m_process.waitForStarted();
    }
    ~Parse5()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished();
    }

    // The document markup of each page, or fewer answers if parse5 stopped.
    QStringList markup(const std::vector<std::string> &pages)
    {
        for (const std::string &page : pages) {
            m_process.write(QJsonDocument(QJsonArray{fromUtf8(page)}).toJson(QJsonDocument::Compact) + '\n');
        }
        QStringList answers;
        while (answers.size() < qsizetype(pages.size())) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(60000)) {
                break;
            }
            while (m_process.canReadLine()) {
                answers.append(QJsonDocument::fromJson(m_process.readLine()).array().at(0).toString());
            }
        }
        return answers;
    }

    bool differs(const std::string &page)
    {
        const QStringList answer = markup({page});
        return !answer.isEmpty() && answer[0] != engineMarkup(page);
    }

private:
    QProcess m_process;
};

// Chromium's markup for each page, parsed by DOMParser (scripting off, so the
// engine is compared with scripting off too) in one headless run; std::nullopt without chromium or when it fails.
std::optional<QStringList> chromiumMarkup(const std::vector<std::string> &pages)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QTemporaryDir folder;
    if (chromium.isEmpty() || pages.empty()) {
        return std::nullopt;
    }
    QJsonArray list;
    for (const std::string &page : pages) {
        list.append(fromUtf8(page));
    }
    // '<' escaped, so no page can end the script; the answer goes out as base64, so nothing in it is escaped.
    const QByteArray json = QJsonDocument(list).toJson(QJsonDocument::Compact).replace('<', "\\u003c");
    QFile file(folder.filePath(QStringLiteral("pages.html")));
    if (!file.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    file.write("<!DOCTYPE html><pre id=out></pre><script>\nconst pages = " + json + R"(;
function markup(d) {
    let s = '';
    for (const n of d.childNodes) {
        s += n.nodeType === 10 ? '<!DOCTYPE ' + n.name + '>' : n.nodeType === 8 ? '<!--' + n.data + '-->' : n.outerHTML;
    }
    return s;
}
const answers = JSON.stringify(pages.map((p) => markup(new DOMParser().parseFromString(p, 'text/html'))));
let binary = '';
for (const byte of new TextEncoder().encode(answers)) {
    binary += String.fromCharCode(byte);
}
document.getElementById('out').textContent = btoa(binary);
</script>)");
    file.close();
    QProcess process;
    process.start(chromium,
        {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"), QStringLiteral("--dump-dom"),
            QUrl::fromLocalFile(file.fileName()).toString()});
    if (!process.waitForFinished(240000)) {
        return std::nullopt;
    }
    const auto match =
        QRegularExpression(QStringLiteral("<pre id=\"out\">([A-Za-z0-9+/=]+)</pre>")).match(QString::fromLatin1(process.readAllStandardOutput()));
    QStringList answers;
    for (const QJsonValue &answer : QJsonDocument::fromJson(QByteArray::fromBase64(match.captured(1).toLatin1())).array()) {
        answers.append(answer.toString());
    }
    if (answers.size() != qsizetype(pages.size())) {
        return std::nullopt;
    }
    return answers;
}

// A smallest page left when pieces of page are cut away for as long as the engine still differs from parse5.
std::string smallestDifference(Page page, Parse5 &parse5)
{
    for (std::size_t chunk = std::max<std::size_t>(1, page.size() / 2);; chunk /= 2) {
        for (std::size_t at = 0; at + chunk <= page.size();) {
            Page candidate = page;
            candidate.erase(candidate.begin() + std::ptrdiff_t(at), candidate.begin() + std::ptrdiff_t(at + chunk));
            if (parse5.differs(joined(candidate))) {
                page = std::move(candidate);
            } else {
                at += chunk;
            }
        }
        if (chunk == 1) {
            return joined(page);
        }
    }
}

// Control characters shown as escapes, so a printed page can be read and copied.
std::string printable(const QString &text)
{
    std::string out;
    for (const char c : text.toStdString()) {
        switch (c) {
        case '\0':
            out += "\\0";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Pages with the same smallest page that differs from parse5.
struct DifferenceClass {
    int pages = 0;
    int chromiumAgrees = 0; // pages on which the engine agrees with Chromium
};

class TagSoupDifferential : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString why = folioweld::test::parse5Missing(node); !why.isEmpty()) {
            GTEST_SKIP() << qPrintable(why);
        }
        ASSERT_TRUE(parse5.start(node));
    }

    void printClass(const std::string &smallest, const DifferenceClass &found)
    {
        const char *reason = knownReason(smallest);
        const char *verdict = found.chromiumAgrees == found.pages ? "CHROMIUM" : reason ? " KNOWN  " : "UNKNOWN ";
        std::printf("[ %s ] %d page(s), %d as Chromium; smallest: %s\n    engine: %s\n    parse5: %s\n", verdict, found.pages, found.chromiumAgrees,
            printable(fromUtf8(smallest)).c_str(), printable(engineMarkup(smallest)).c_str(), printable(parse5.markup({smallest}).value(0)).c_str());
        if (reason) {
            std::printf("    why: %s\n", reason);
        }
    }

    QString node;
    Parse5 parse5;
};

} // namespace

TEST_F(TagSoupDifferential, AgreesWithParse5OrChromiumOnGeneratedPages)
{
    TagSoup soup(s_seed);
    std::vector<Page> pages;
    std::vector<std::string> texts;
    for (int index = 0; index < s_pages; ++index) {
        texts.push_back(joined(pages.emplace_back(soup.page())));
    }
    const QStringList reference = parse5.markup(texts);
    ASSERT_EQ(reference.size(), qsizetype(texts.size())) << "parse5 stopped answering";

    // The pages that differ from parse5, each with its smallest page.
    std::vector<std::string> differing;
    std::vector<std::string> smallest;
    int notCutDown = 0;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (engineMarkup(texts[index]) == reference[qsizetype(index)]) {
            continue;
        }
        if (differing.size() == std::size_t(s_minimizedPages)) {
            ++notCutDown;
            continue;
        }
        differing.push_back(texts[index]);
        smallest.push_back(smallestDifference(pages[index], parse5));
    }
    // Chromium sees both, in one run: a whole page may agree with it, or the construct that parse5 differs on.
    std::vector<std::string> askChromium = differing;
    askChromium.insert(askChromium.end(), smallest.begin(), smallest.end());
    const std::optional<QStringList> chromium = chromiumMarkup(askChromium);
    const auto asChromium = [&](std::size_t at) { return chromium && engineMarkup(askChromium[at], false) == (*chromium)[qsizetype(at)]; };
    if (!chromium) {
        std::printf("[ TAG SOUP ] chromium did not run: pages that differ from parse5 count as disagreeing\n");
    }

    int chromiumAgrees = 0;
    std::map<std::string, DifferenceClass> classes; // by smallest page
    for (std::size_t at = 0; at < differing.size(); ++at) {
        DifferenceClass &found = classes[smallest[at]];
        const bool agrees = asChromium(at) || asChromium(differing.size() + at);
        ++found.pages;
        found.chromiumAgrees += agrees;
        chromiumAgrees += agrees;
    }

    const int agreeing = s_pages - int(differing.size()) - notCutDown + chromiumAgrees;
    const double agreement = double(agreeing) / s_pages;
    std::printf("[ TAG SOUP ] %d of %d pages agree (%.2f%%): %d with parse5, %d more with Chromium where parse5 differs; "
                "%zu classes of difference\n",
        agreeing, s_pages, agreement * 100, s_pages - int(differing.size()) - notCutDown, chromiumAgrees, classes.size());
    for (const auto &[page, found] : classes) {
        printClass(page, found);
    }
    if (notCutDown > 0) {
        std::printf("[ TAG SOUP ] %d more differing pages not cut down, counted as disagreeing\n", notCutDown);
    }
    EXPECT_GE(agreement, s_requiredAgreement);
}
