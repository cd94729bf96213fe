// The sample files that come with Folioweld: recorded once at start-up in the
// setting "Snapshot", loaded by "Load Sample/Example Files".
#pragma once

#include <QByteArray>
#include <QString>

namespace folioweld::app {
struct Context;
}

namespace folioweld::filelist {

class FileList;

inline constexpr auto s_loadSamplesLocation = "in Weldpage2021/08/31.Form1.PushButton8_Click ";
inline constexpr auto s_snapshotKey = "Snapshot";
inline constexpr auto s_scrambleKey = "quillmap";
inline constexpr auto s_samplesFolderName = "Samples";
inline constexpr auto s_openSamplesQuestion =
    "Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?";

// The reversible scramble of the stored sample list, on bytes 1 to 255: each
// byte plus the key's byte at the same place (the key repeats), wrapped by
// subtracting 255; unscrambling subtracts and wraps by adding 255. The result
// has the length of text. Throws app::Failure for an empty key. Both yield to
// the event loop once per byte.
QByteArray scrambleBytes(const QByteArray &text, const QByteArray &key);
QByteArray unscrambleBytes(const QByteArray &text, const QByteArray &key);

// The scramble of a text through its UTF-8 bytes, so every path survives; the
// scrambled bytes are kept as the characters U+0001 to U+00FF of the result.
QString ScrambleText(const QString &text, const QString &key);
// The inverse of ScrambleText; characters above U+00FF count as "?".
QString UnscrambleText(const QString &text, const QString &key);

class Samples
{
public:
    Samples(app::Context &context, FileList &list);

    // The program folder followed by "/Samples".
    QString samplesFolder() const;

    // One recording step of start-up (the second statement of its line 110,
    // and its line 126): records the samples while "Snapshot" is empty.
    // Throws app::Failure when the setting cannot be written.
    void recordSamplesIfMissing();

    // Stores the scrambled list of every openable file now in the samples
    // folder, joined by "|" (the empty text when there is none). Throws
    // app::Failure when the folder cannot be read or the setting written.
    void BuildSampleSnapshot();

    // Appends each recorded sample that exists and is not yet listed, then
    // asks whether to open the samples folder and opens it on Yes (a folder
    // that cannot be opened is passed over). Throws app::Failure from the
    // settings store; what was added until then stays.
    void LoadSampleFiles();

    // The command of PushButton8: LoadSampleFiles under its trap, line 100.
    void PushButton8_Click();

private:
    app::Context &m_context;
    FileList &m_list;
};

} // namespace folioweld::filelist
