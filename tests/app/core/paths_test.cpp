/*
 * Tests NormalizeBackslashes in both path styles against tables of inputs and expected outputs,
 * and tests FolderExists, FileExists and FileNameOfPath against a real temporary folder.
 */
#include "app/core/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace folioweld::app;

namespace {

// One table row: a label for the failure trace, the input path and the expected result, both
// written in UTF-8.
struct Case {
    const char *name;
    const char *path;
    const char *expected;
};

// Runs every row through NormalizeBackslashes in the given style, with the row's name attached to
// any failure.
void expectNormalized(const Case *cases, size_t count, PathStyle style)
{
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(NormalizeBackslashes(QString::fromUtf8(cases[i].path), style), QString::fromUtf8(cases[i].expected));
    }
}

} // namespace

// Windows style: a leading run of any length becomes exactly two backslashes, so a network prefix
// survives and a single leading one is doubled. Inside the path a pair becomes one, a run of three
// or four becomes two, and forward slashes are left as they are.
TEST(NormalizeBackslashes, WindowsStyleKeepsTheNetworkPrefix)
{
    const Case cases[] = {
        {"drive root joined with a name", R"(C:\\a.htm)", R"(C:\a.htm)"},
        {"network path unchanged", R"(\\server\share\dir\a.htm)", R"(\\server\share\dir\a.htm)"},
        {"three leading and a doubled inner", R"(\\\server\\share\a.htm)", R"(\\server\share\a.htm)"},
        {"one leading becomes two", R"(\a.htm)", R"(\\a.htm)"},
        {"run of three", R"(a\\\b)", R"(a\\b)"},
        {"run of four", R"(C:\\\\x)", R"(C:\\x)"},
        {"only backslashes", R"(\\\\\)", R"(\\)"},
        {"single backslash", R"(\)", R"(\\)"},
        {"empty", "", ""},
        {"forward slashes untouched", "a//b", "a//b"},
    };
    expectNormalized(cases, std::size(cases), PathStyle::Windows);
}

// Linux style: a leading run of any length becomes one slash, an inner pair becomes one, and an
// inner run of three or four becomes two; backslashes are kept as ordinary name characters.
TEST(NormalizeBackslashes, LinuxStyleCollapsesSlashesAndLeavesBackslashes)
{
    const Case cases[] = {
        {"folder with trailing slash joined", "/home/ada//joined.html", "/home/ada/joined.html"},
        {"leading pair becomes one", "//home/x", "/home/x"},
        {"leading run of three", "///tmp//a", "/tmp/a"},
        {"run of three inside", "a///b", "a//b"},
        {"run of four inside", "a////b", "a//b"},
        {"root alone", "/", "/"},
        {"only slashes", "/////", "/"},
        {"backslashes are name characters", R"(/tmp/a\\b.htm)", R"(/tmp/a\\b.htm)"},
        {"relative", "out//x", "out/x"},
        {"non-ASCII and spaces kept", "/home/zoë//my file.html", "/home/zoë/my file.html"},
        {"empty", "", ""},
    };
    expectNormalized(cases, std::size(cases), PathStyle::Linux);
}

TEST(PathTests, FolderExistsAndFileExistsAnswerFromTheFileSystem)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString file = dir.filePath(QStringLiteral("a.htm"));
    // Opening for writing creates the empty file, and the temporary QFile closes it again at once.
    QFile(file).open(QIODevice::WriteOnly);
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    // Links to a name that was never created, which leaves a link whose target does not exist.
    QFile::link(dir.filePath(QStringLiteral("gone")), dangling);

    // FolderExists is true only for a directory, with or without a trailing slash, and false for
    // an empty path.
    EXPECT_TRUE(FolderExists(QStringLiteral("/")));
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_TRUE(FolderExists(folder + u'/'));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FolderExists(QString()));
    EXPECT_FALSE(FolderExists(dir.filePath(QStringLiteral("missing"))));

    // FileExists is true for files and folders alike, and also for a link whose target is gone.
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(folder));
    EXPECT_TRUE(FileExists(dangling));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(FileExists(QString()));
}

TEST(PathTests, FileNameOfPathIsTheTextAfterTheLastSeparator)
{
    EXPECT_EQ(FileNameOfPath(QStringLiteral("/home/ada/a b.htm")), QStringLiteral("a b.htm"));
    EXPECT_EQ(FileNameOfPath(QStringLiteral("a.htm")), QStringLiteral("a.htm"));
    // A path that ends in a separator has an empty name.
    EXPECT_EQ(FileNameOfPath(QStringLiteral("/home/ada/")), QString());
}
