// The word-processor path of the join: finding pages the word processor made,
// and the steps that copy each input file and paste it into one result page.
// None of these has a trap: a failure ends the step at the failing call (its
// Quit included) and goes to the join's trap.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

namespace folioweld::app {
class MousePointer;
}

namespace folioweld::platform {
class WordApplication;
class WordProcessor;
} // namespace folioweld::platform

namespace folioweld::join {

inline constexpr auto s_wordMarker = "<meta name=ProgId content=Word.Document>";

// True when the file's text, read byte by byte, holds the word processor's
// marker in any letter case. A file that the page guards refuse (missing, a
// folder, not a regular file, larger than a page may be) is not read and
// counts as unmarked. Throws Failure when reading a file fails.
bool IsWordDocument(const QString &path);

// Whether bytes hold the word processor's marker, in any letter case, as
// IsWordDocument() reads a file's.
bool holdsWordMarker(QByteArrayView bytes);

class WordSteps
{
public:
    WordSteps(platform::WordProcessor &wordProcessor, app::MousePointer &pointer);

    // Opens the input file and copies its whole content to the clipboard. A
    // file that the engine would refuse is refused here too, before the word
    // processor starts (Failure naming the file and the reason).
    void CopyWordDocument(const QString &path);
    // A new result page: the clipboard, then a page break; saved at resultPath.
    void StartWordResult(const QString &resultPath);
    // Adds the clipboard at the end of the result page and saves it.
    void AppendWordResult(const QString &resultPath);
    // Adds the clipboard at the end of the result page, which then ends
    // without a page break, and saves it.
    void FinishWordResult(const QString &resultPath);
    // Pastes with the source's formatting, or plainly when that fails.
    void PasteWithFormatting(platform::WordApplication &word);

private:
    void showBusy();
    // A new instance with the result page open and the insertion point at its
    // end. Throws Failure when the result is no longer a regular file.
    std::unique_ptr<platform::WordApplication> openAtItsEnd(const QString &resultPath);
    void saveResult(platform::WordApplication &word, const QString &resultPath);

    platform::WordProcessor &m_wordProcessor;
    app::MousePointer &m_pointer;
};

} // namespace folioweld::join
