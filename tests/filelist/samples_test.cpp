/*
 * Tests the scrambler that stores a list of paths, and Samples, which records the files of the
 * program's Samples folder in the Snapshot setting and later adds them back to the list.
 * scrambleBytes adds the key's bytes, repeated along the text, with a wrap at 255, and the text
 * forms go through UTF-8 bytes. The Samples fixture writes sample files under the fake program
 * folder. It reads the setting back through UnscrambleText with the same key. A last test checks
 * the sample pages shipped with the program.
 */
#include "filelist/samples.h"

#include "filelist/folderwalk.h"

#include "commandfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

TEST(Scramble, WrapsAroundAt255)
{
    struct Case {
        int code;
        int keyCode;
        int scrambled;
    };
    // Sums above 255 lose 255, so 156 + 100 = 256 becomes 1 and 255 + 255 = 510 becomes 255.
    const Case cases[] = {
        {200, 100, 45}, // 300 - 255
        {155, 100, 255},
        {156, 100, 1},
        {255, 255, 255},
        {1, 1, 2},
        {1, 255, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const QByteArray text(1, static_cast<char>(c.code));
        const QByteArray key(1, static_cast<char>(c.keyCode));
        const QByteArray scrambled = filelist::scrambleBytes(text, key);
        ASSERT_EQ(scrambled.size(), 1);
        EXPECT_EQ(static_cast<unsigned char>(scrambled[0]), c.scrambled);
        // Unscrambling with the same key gives back the original byte.
        EXPECT_EQ(filelist::unscrambleBytes(scrambled, key), text);
    }
}

TEST(Scramble, RepeatsTheKeyAndRoundTripsEveryByte)
{
    // Ten bytes against an eight-byte key: the key starts again after its last byte.
    EXPECT_EQ(filelist::scrambleBytes("aaaaaaaaaa", "quillmap"), QByteArray("\xd2\xd6\xca\xcd\xcd\xce\xc2\xd1\xd2\xd6"));
    QByteArray everyByte;
    // Bytes 1 through 255 must each survive a round trip.
    for (int code = 1; code <= 255; ++code) {
        everyByte.append(static_cast<char>(code));
    }
    EXPECT_EQ(filelist::unscrambleBytes(filelist::scrambleBytes(everyByte, "quillmap"), "quillmap"), everyByte);
    EXPECT_EQ(filelist::scrambleBytes(QByteArray(), "quillmap"), QByteArray());
    // Empty text gives empty text, but an empty key throws app::Failure.
    EXPECT_THROW(filelist::scrambleBytes("a", QByteArray()), app::Failure);
}

TEST(Scramble, KeepsPathsInAnyScriptThroughTheirUtf8Bytes)
{
    const QString paths = QStringLiteral("/opt/Ελληνικά/日本語.htm|/tmp/a b/€.html");
    const QString scrambled = filelist::ScrambleText(paths, QStringLiteral("quillmap"));
    // The scrambled text holds one character per UTF-8 byte, so its length is that of the UTF-8
    // form.
    EXPECT_EQ(scrambled.size(), paths.toUtf8().size());
    EXPECT_EQ(filelist::UnscrambleText(scrambled, QStringLiteral("quillmap")), paths);
}

class Samples : public filelist::testing::CommandFixture
{
protected:
    QString sample(const QString &name)
    {
        // mkpath lets sample be called before the Samples folder exists.
        QDir().mkpath(samplesFolder);
        QFile file(samplesFolder + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<p>sample</p>");
        return file.fileName();
    }

    QString recordedList() const { return filelist::UnscrambleText(settings.GetSetting(QStringLiteral("Snapshot"), QString()), QStringLiteral("quillmap")); }

    // As with Drop, the base is constructed first, so context and list exist here.
    filelist::Samples samples{context, list};
    QString samplesFolder = programFolder.path() + QStringLiteral("/Samples");
};

TEST_F(Samples, AreRecordedAtFirstStartAndNotAgain)
{
    const QString a = sample(QStringLiteral("b.htm"));
    const QString b = sample(QStringLiteral("A.htm"));
    const QString greek = sample(QStringLiteral("Ελληνικά.htm"));
    const QString hidden = sample(QStringLiteral("~hidden.htm"));
    QDir().mkpath(samplesFolder + QStringLiteral("/images"));

    samples.recordSamplesIfMissing();
    // Recorded order is A.htm, b.htm, ~hidden.htm, then the Greek name, joined with '|'. A name
    // starting with '~' is recorded, and the images folder is not.
    EXPECT_EQ(recordedList(), QStringList({b, a, hidden, greek}).join(u'|'));

    sample(QStringLiteral("later.htm"));
    // A snapshot already there is kept, so later.htm is not added.
    samples.recordSamplesIfMissing();
    EXPECT_EQ(recordedList(), QStringList({b, a, hidden, greek}).join(u'|'));
}

TEST_F(Samples, ScrambledTextOfEveryCodeSurvivesTheSettingsStore)
{
    QString everyCode = QStringLiteral("@"); // a leading "@" means something of its own to the store
    for (int code = 1; code <= 255; ++code) {
        everyCode.append(QChar(code));
    }
    settings.SaveSetting(QStringLiteral("Snapshot"), everyCode);
    // A fresh Settings at the same location reads the value back from storage, not from the
    // fixture's object.
    EXPECT_EQ(app::Settings(fakes.settingsLocation).GetSetting(QStringLiteral("Snapshot"), QString()), everyCode);
}

TEST_F(Samples, AnEmptySamplesFolderIsRecordedAgainAtTheNextStart)
{
    samples.recordSamplesIfMissing();
    // An empty folder records an empty string, present but empty, and the next call records again.
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Snapshot"), QStringLiteral("absent")), QString());

    const QString a = sample(QStringLiteral("a.htm"));
    samples.recordSamplesIfMissing();
    EXPECT_EQ(recordedList(), a);
}

TEST_F(Samples, LoadOnceThenReAddOnlyWhatWasRemoved)
{
    const QString a = sample(QStringLiteral("a.htm"));
    const QString b = sample(QStringLiteral("b.htm"));
    const QString c = sample(QStringLiteral("c.htm"));
    samples.recordSamplesIfMissing();
    list.Add(QStringLiteral("/elsewhere/x.htm"));

    // The click appends the recorded samples after what the list already holds.
    samples.PushButton8_Click();
    EXPECT_EQ(entries(), QStringList({QStringLiteral("/elsewhere/x.htm"), a, b, c}));

    // Samples already in the list are not added again.
    samples.PushButton8_Click();
    EXPECT_EQ(list.Count(), 4);

    list.Remove(3);
    // Removing b at position 3 and clicking again adds b back at the end, not where it was.
    samples.PushButton8_Click();
    EXPECT_EQ(entries(), QStringList({QStringLiteral("/elsewhere/x.htm"), a, c, b}));

    // Each click asks the same question, three in all. With no Yes queued, the folder is never
    // opened.
    ASSERT_EQ(fakes.messages.shown.size(), 3);
    for (const auto &box : fakes.messages.shown) {
        EXPECT_EQ(box.text,
            QStringLiteral("Would you like this software to open the folder where these sample files are stored "
                           "(so that you can view them before working with them)?"));
        EXPECT_EQ(box.buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(box.icon, platform::MessageIcon::None);
    }
    EXPECT_TRUE(fakes.desktop.opened.isEmpty());
}

TEST_F(Samples, SkipsRecordedFilesThatAreGoneAndNewFiles)
{
    const QString a = sample(QStringLiteral("a.htm"));
    const QString b = sample(QStringLiteral("b.htm"));
    samples.recordSamplesIfMissing();
    QFile::remove(a);
    sample(QStringLiteral("new.htm"));

    // a is gone and new.htm was never recorded, so only b is added.
    samples.PushButton8_Click();

    EXPECT_EQ(entries(), QStringList({b}));
}

TEST_F(Samples, WithNothingRecordedAddsNothingButStillAsks)
{
    samples.PushButton8_Click(); // the setting is absent: the word False unscrambles to no file
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(fakes.messages.shown.size(), 1);
}

TEST_F(Samples, YesOpensTheSamplesFolderAndAFailureToOpenIsPassedOver)
{
    fakes.messages.answers = {platform::MessageAnswer::Yes};
    samples.PushButton8_Click();
    // A Yes answer opens the Samples folder as a local URL with a trailing separator.
    EXPECT_EQ(fakes.desktop.opened, QList<QUrl>({QUrl::fromLocalFile(samplesFolder + u'/')}));

    fakes.desktop.openFails = true;
    fakes.messages.answers = {platform::MessageAnswer::Yes};
    samples.PushButton8_Click();
    // When opening fails, no error box follows the question.
    EXPECT_EQ(fakes.messages.shown.size(), 2); // two questions, no error box
}

TEST_F(Samples, RecordingFailsWhenTheSettingsCannotBeWritten)
{
    // The settings store is a folder, so recording cannot write it.
    QDir().mkpath(fakes.settingsLocation.file);
    sample(QStringLiteral("a.htm"));
    // The write failure reaches the caller as app::Failure.
    EXPECT_THROW(samples.recordSamplesIfMissing(), app::Failure);
}

} // namespace

namespace {

// The pages that come with Folioweld: each readable in the encoding it
// declares, and each relative picture present beside it.
TEST(ShippedSamples, DeclareTheirEncodingAndCarryTheirPictures)
{
    // The shipped samples are found relative to the FOLIOWELD_TEST_DATA macro path.
    const QString folder = QDir::cleanPath(QStringLiteral(FOLIOWELD_TEST_DATA "/../../resources/Samples"));
    const QStringList pages = filelist::ListFolderFiles(folder, QStringLiteral("*.*"));
    ASSERT_GE(pages.size(), 5);
    const QRegularExpression source(QStringLiteral("src=\"([^\"]+)\""));
    int pictures = 0;
    for (const QString &page : pages) {
        SCOPED_TRACE(page.toStdString());
        QFile file(folder + u'/' + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // A page in a legacy encoding really is in it: its bytes are no UTF-8.
        EXPECT_EQ(content.isValidUtf8(), content.contains("charset=\"utf-8\""));
        // Latin-1 decoding maps every byte to one character, so the pattern runs over pages in any
        // encoding.
        for (const QRegularExpressionMatch &match : source.globalMatch(QString::fromLatin1(content))) {
            EXPECT_TRUE(QFileInfo::exists(folder + u'/' + match.captured(1))) << match.captured(1).toStdString();
            ++pictures;
        }
    }
    // At least one picture must be found over all pages together.
    EXPECT_GE(pictures, 1);
}

} // namespace
