// Compares the engine with parse5, a parser that follows the HTML standard
// closely, run by tests/join/engine/parse5/compare.mjs: the body markup of each
// fixture (our hostile and tag-soup pages in tests/data/engine and a sample of
// the python3.11-doc pages) and the result of joining them all.
//
// Needs node and `npm install --prefix tests/join/engine/parse5`; without them the
// test is skipped with the reason.
#include "join/engine/htmldecoding.h"
#include "join/engine/htmldocument.h"

#include "parse5reference.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

constexpr auto s_fixtures = FOLIOWELD_TEST_DATA "/engine";
constexpr auto s_pythonDocs = "/usr/share/doc/python3.11/html";
constexpr int s_pythonSample = 40;

// Fixtures on which the engine knowingly differs from parse5 (named known-*),
// each holding only the construct concerned, with the reason.
const QHash<QString, const char *> &knownDisagreements()
{
    static const QHash<QString, const char *> known; // none at present
    return known;
}

QStringList fixturePages()
{
    QStringList pages;
    QDirIterator fixtures(QString::fromLatin1(s_fixtures), {QStringLiteral("*.html")}, QDir::Files);
    while (fixtures.hasNext()) {
        pages.append(fixtures.next());
    }
    pages.sort();
    QStringList python;
    QDirIterator docs(QString::fromLatin1(s_pythonDocs), {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (docs.hasNext()) {
        python.append(docs.next());
    }
    python.sort();
    const qsizetype step = std::max<qsizetype>(1, python.size() / s_pythonSample);
    for (qsizetype index = 0; index < python.size(); index += step) {
        pages.append(python[index]);
    }
    return pages;
}

QByteArray decodedPage(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? join::decodeHtmlBytes(file.readAll()).utf8 : QByteArray();
}

class Parse5Conformance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString why = folioweld::test::parse5Missing(node); !why.isEmpty()) {
            GTEST_SKIP() << qPrintable(why);
        }
    }

    // The decoded pages, written as UTF-8 for the reference, and its answer.
    QJsonObject reference(const QStringList &pages)
    {
        QStringList decodedPaths;
        for (const QString &page : pages) {
            const QString path = folder.filePath(QString::number(decodedPaths.size()) + QStringLiteral(".html"));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(decodedPage(page));
            decodedPaths.append(path);
        }
        QProcess process;
        process.start(node, QStringList{folioweld::test::parse5Folder() + QStringLiteral("/compare.mjs")} + decodedPaths);
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    QString node;
    QTemporaryDir folder;
};

} // namespace

TEST_F(Parse5Conformance, BodiesMatchTheReference)
{
    const QStringList pages = fixturePages();
    const QJsonArray bodies = reference(pages).value(QStringLiteral("bodies")).toArray();
    ASSERT_EQ(bodies.size(), pages.size());
    for (qsizetype index = 0; index < pages.size(); ++index) {
        SCOPED_TRACE(pages[index].toStdString());
        const QString body = join::HtmlDocument::parse(decodedPage(pages[index]))->body().InnerHTML();
        if (const char *reason = knownDisagreements().value(QFileInfo(pages[index]).fileName())) {
            std::printf("[   KNOWN  ] %s differs from parse5: %s\n", qPrintable(QFileInfo(pages[index]).fileName()), reason);
            EXPECT_NE(body, bodies[index].toString()) << "agrees now: remove it from the known disagreements";
            continue;
        }
        EXPECT_EQ(body.toStdString(), bodies[index].toString().toStdString());
    }
}

TEST_F(Parse5Conformance, JoinOfAllAgreeingPagesMatchesTheReference)
{
    QStringList pages = fixturePages();
    pages.erase(
        std::remove_if(pages.begin(), pages.end(), [](const QString &page) { return knownDisagreements().contains(QFileInfo(page).fileName()); }), pages.end());
    const QJsonObject expected = reference(pages);
    auto joined = join::HtmlDocument::blank();
    for (const QString &page : pages) {
        joined->body().insertAdjacentHTML(QStringLiteral("beforeEnd"), join::HtmlDocument::parse(decodedPage(page))->body().InnerHTML());
    }
    EXPECT_EQ(joined->documentElement().outerHTML().toStdString(), expected.value(QStringLiteral("joined")).toString().toStdString());
}
