/*
 * Checks the settings store against a file in a temporary folder: what reads give for missing,
 * empty, false and damaged values, and that saves are seen at once and by a fresh store on the
 * same location. It also checks how a store that cannot be written fails, and how the application
 * title is cut down from a product name. Each store test builds its own store from the fixture's
 * location, and restart() reads the same file anew.
 */
#include "../../permissions.h"
#include "../../testfiles.h"

#include "app/core/failure.h"
#include "app/shell/apptitle.h"
#include "app/shell/settings.h"
#include "platform/fakesettingslocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    // Every test starts with the store's file inside its own temporary folder, so no test sees
    // another's values.
    SettingsTest() { location.file = dir.filePath(QStringLiteral("Kestrelco.ini")); }
    // A new store object reads the file again, as the next start does.
    app::Settings restart() const { return app::Settings(location); }

    QTemporaryDir dir;
    platform::FakeSettingsLocation location;
};

} // namespace

TEST_F(SettingsTest, MissingKeysGiveTheirDefaultAndBooleanFalseReadsAsFalse)
{
    const app::Settings settings(location);
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Extension"), QStringLiteral("htm")), QStringLiteral("htm"));
    // A boolean default comes back as the text "False", not as an empty string or a digit.
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Snapshot"), false), QStringLiteral("False"));
}

TEST_F(SettingsTest, SavedValuesAreSeenAtOnceAndAfterARestartEmptyIsNotMissing)
{
    app::Settings settings(location);
    // An empty value is saved on purpose: the reads below expect the empty text back, not the
    // "/desk/" default, both at once and after the restart.
    settings.SaveSetting(QStringLiteral("Text1"), QString());
    settings.SaveSetting(QStringLiteral("LastFolder"), QStringLiteral("/home/zoë/my pages"));
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Text1"), QStringLiteral("/desk/")), QString());

    const app::Settings next = restart();
    EXPECT_EQ(next.GetSetting(QStringLiteral("Text1"), QStringLiteral("/desk/")), QString());
    EXPECT_EQ(next.GetSetting(QStringLiteral("LastFolder"), QString()), QStringLiteral("/home/zoë/my pages"));
    EXPECT_EQ(next.GetSetting(QStringLiteral("Snapshot"), false), QStringLiteral("False"));
}

TEST_F(SettingsTest, DamagedFileGivesDefaultsAndIsRewrittenByTheNextSave)
{
    QFile file(location.file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The section header is never closed and the last line has no newline, so the file cannot be
    // read as written and reads fall back to their defaults.
    file.write("[Folioweld\nText1=/half/written");
    file.close();

    app::Settings settings(location);
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Text1"), QStringLiteral("/desk/")), QStringLiteral("/desk/"));
    settings.SaveSetting(QStringLiteral("Text1"), QStringLiteral("/out/"));
    EXPECT_EQ(restart().GetSetting(QStringLiteral("Text1"), QStringLiteral("/desk/")), QStringLiteral("/out/"));
}

TEST_F(SettingsTest, StoreThatCannotBeWrittenFailsOnceNamingItAndKeepsTheValuesInMemory)
{
    // Each case makes the store's path unusable in a different way before the store is built.
    struct Case {
        const char *name;
        const char *file; // in the fixture's folder
        std::function<void(const QString &file)> make;
    } const cases[] = {
        {"the file is a folder", "Kestrelco.ini", [](const QString &file) { QDir().mkpath(file); }},
        {"the file is read-only", "Kestrelco.ini",
            [](const QString &file) {
                fixtures::writeTestFile(file, "[Folioweld]\nLastFolder=/kept\n");
                QFile::setPermissions(file, QFile::ReadOwner);
            }},
        {"its folder cannot be written", "config/Kestrelco.ini",
            [](const QString &file) {
                const QString folder = QFileInfo(file).path();
                QDir().mkpath(folder);
                // Read and enter rights are kept but write is taken away, so no file can be made
                // in the folder.
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            }},
        {"a file stands where its folder should", "not-a-folder/Kestrelco.ini",
            [](const QString &file) { fixtures::writeTestFile(QFileInfo(file).path(), ""); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new temporary folder, since the previous case leaves its path unusable.
        const QTemporaryDir caseDir;
        location.file = caseDir.filePath(QLatin1String(c.file));
        c.make(location.file);
        const fixtures::PermissionBitsApply bitsApply;
        app::Settings settings(location);
        try {
            settings.SaveSetting(QStringLiteral("Text1"), QStringLiteral("/out/"));
            // Reached only when the save does not throw, which counts as a failed case.
            ADD_FAILURE() << "no failure raised";
        } catch (const app::Failure &failure) {
            EXPECT_TRUE(failure.description().contains(location.file)) << failure.description().toStdString();
        }
        // The second save must not throw: only the first failure is raised, and both values stay
        // readable from memory.
        EXPECT_NO_THROW(settings.SaveSetting(QStringLiteral("Extension"), QStringLiteral("txt")));
        EXPECT_EQ(settings.GetSetting(QStringLiteral("Text1"), QString()), QStringLiteral("/out/"));
        EXPECT_EQ(settings.GetSetting(QStringLiteral("Extension"), QString()), QStringLiteral("txt"));
        // Only the read-only case leaves a real file at the path, and the value written there
        // before the store was built must still be read.
        if (QFileInfo(location.file).isFile()) {
            EXPECT_EQ(settings.GetSetting(QStringLiteral("LastFolder"), QString()), QStringLiteral("/kept"));
        }
        // Gives the folder back its write right so the temporary folder can be removed when it
        // goes out of scope.
        QFile::setPermissions(QFileInfo(location.file).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// The name is cut at its last blank, even when already short, and cut again while over 40
// characters. The third name is 46 characters after the first cut, so "Files" goes too and exactly
// 40 remain; the fourth is 40 after one cut and is not cut again.
TEST(ApplicationTitle, CutsAtTheLastBlankUntilItFits)
{
    struct Case {
        const char *name;
        const char *product;
        const char *title;
    } const cases[] = {
        {"no blank: the whole name", "Folioweld", "Folioweld"},
        {"first cut always made", "Folioweld Pro", "Folioweld"},
        {"cut again while over 40", "Folioweld Joiner for Many Many Hypertext Files Deluxe", "Folioweld Joiner for Many Many Hypertext"},
        {"exactly 40 after one cut", "abcdefghij abcdefghij abcdefghij abcdefg tail", "abcdefghij abcdefghij abcdefghij abcdefg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::applicationTitle(QString::fromUtf8(c.product)), QString::fromUtf8(c.title));
    }
}
