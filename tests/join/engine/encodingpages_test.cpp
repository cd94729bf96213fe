// Every encoding a browser reads, end to end: a page of each, written by
// encoding_pages.py, loaded by the engine and by chromium; the bodies must be
// the same markup.
#include "join/engine/htmldocument.h"
#include "join/engine/htmlloader.h"
#include "tests/chromium.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace folioweld;

namespace {

// One row per encoding (the page's file name), and the sniffing rules that
// choose an encoding without a declaration of its own.
const char *const s_pages[] = {
    "ibm866",
    "iso-8859-2",
    "iso-8859-3",
    "iso-8859-4",
    "iso-8859-5",
    "iso-8859-6",
    "iso-8859-7",
    "iso-8859-8",
    "iso-8859-8-i",
    "iso-8859-10",
    "iso-8859-13",
    "iso-8859-14",
    "iso-8859-15",
    "iso-8859-16",
    "koi8-r",
    "koi8-u",
    "macintosh",
    "windows-874",
    "windows-1250",
    "windows-1251",
    "windows-1252",
    "windows-1253",
    "windows-1254",
    "windows-1255",
    "windows-1256",
    "windows-1257",
    "windows-1258",
    "x-mac-cyrillic",
    "x-user-defined",
    "shift_jis",
    "euc-jp",
    "iso-2022-jp",
    "gbk",
    "gb18030",
    "big5",
    "euc-kr",
    "utf-8",
    "utf-16le",
    "utf-16be",
    "replacement",
    "undeclared-utf-8",
    "undeclared-windows-1252",
    "utf-16-declared",
};

// The markup between <body> and </body> of chromium's serialized document.
QString bodyOfDump(const QByteArray &dump)
{
    const qsizetype open = dump.indexOf("<body");
    const qsizetype start = dump.indexOf('>', open) + 1;
    const qsizetype end = dump.lastIndexOf("</body>");
    if (open < 0 || end < start) {
        return QStringLiteral("(no body in chromium's output: ") + QString::fromUtf8(dump.right(200)) + u')';
    }
    return QString::fromUtf8(dump.sliced(start, end - start));
}

// Where two markups part, with some context, to read in a failure.
std::string firstDifference(const QString &ours, const QString &chromium)
{
    qsizetype at = 0;
    while (at < ours.size() && at < chromium.size() && ours[at] == chromium[at]) {
        ++at;
    }
    const qsizetype from = std::max<qsizetype>(0, at - 40);
    return QStringLiteral("at %1:\n  ours:     %2\n  chromium: %3").arg(at).arg(ours.mid(from, 100), chromium.mid(from, 100)).toStdString();
}

class EncodingPage : public ::testing::TestWithParam<const char *>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral(FOLIOWELD_TEST_DATA "/engine/encoding_pages.py"), s_folder->path()});
        s_written = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline bool s_written = false;
};

TEST_P(EncodingPage, BodyIsWhatChromiumShows)
{
    if (!fixtures::hasChromium()) {
        GTEST_SKIP() << "chromium is not installed (apt-get install chromium): the "
                        "pages were not compared with a browser";
    }
    ASSERT_TRUE(s_written) << "python3 could not write the pages";
    const QString path = s_folder->filePath(QString::fromLatin1(GetParam()) + QStringLiteral(".html"));
    const std::unique_ptr<join::HtmlDocument> document = join::loadPage(path);
    ASSERT_TRUE(document);
    const QString ours = document->body().InnerHTML();
    const QString chromium = bodyOfDump(fixtures::runChromium({QStringLiteral("--dump-dom"), QUrl::fromLocalFile(path).toString()}));
    EXPECT_TRUE(ours == chromium) << firstDifference(ours, chromium);
}

INSTANTIATE_TEST_SUITE_P(EveryEncoding, EncodingPage, ::testing::ValuesIn(s_pages), [](const ::testing::TestParamInfo<const char *> &info) {
    QByteArray name(info.param);
    return name.replace('-', '_').toStdString();
});

} // namespace
