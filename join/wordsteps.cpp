#include "wordsteps.h"

#include "app/core/failure.h"
#include "app/shell/mousepointer.h"
#include "join/engine/htmlloader.h"
#include "join/engine/pagefile.h"
#include "platform/wordprocessor.h"

#include <QFileInfo>

#include <optional>

namespace folioweld::join {

using platform::s_wdPageBreak;
using platform::s_wdStory;

namespace {

constexpr qint64 s_pieceSize = 64 * 1024;
constexpr auto s_resultReplaced = "The result %1 is no longer the file that this join saved (it has been removed, or replaced by a link or "
                                  "something else), so nothing is added to it.";

// A link put at the result's name would have the next step read some other
// file into the result.
void refuseReplacedResult(const QString &resultPath)
{
    const QFileInfo result(resultPath);
    if (result.isSymLink() || !result.isFile()) {
        throw app::Failure(QString::fromLatin1(s_resultReplaced).arg(resultPath));
    }
}

} // namespace

bool IsWordDocument(const QString &path)
{
    // What the page guards refuse (no file, a folder, a FIFO or a device, a
    // file too large) is not looked into: the step that loads or copies the
    // file names it.
    std::optional<PageFile> file;
    try {
        file.emplace(path);
    } catch (const app::Failure &) {
        return false;
    }
    if (file->size() > s_maximumPageSize) {
        return false;
    }
    // Piece by piece, so that a long page is never held whole; each piece
    // begins with the end of the last, where a marker may have begun.
    const qsizetype markerLength = QLatin1String(s_wordMarker).size();
    QByteArray carried;
    for (QByteArray piece = file->read(s_pieceSize); !piece.isEmpty(); piece = file->read(s_pieceSize)) {
        const QByteArray window = carried + piece;
        if (holdsWordMarker(window)) {
            return true;
        }
        carried = window.right(markerLength - 1);
    }
    return false;
}

// Bytes taken as Latin-1 compare as Windows-1252 would: no other character
// folds to an ASCII letter.
bool holdsWordMarker(QByteArrayView bytes)
{
    return QLatin1String(bytes.data(), bytes.size()).contains(QLatin1String(s_wordMarker), Qt::CaseInsensitive);
}

WordSteps::WordSteps(platform::WordProcessor &wordProcessor, app::MousePointer &pointer)
    : m_wordProcessor(wordProcessor)
    , m_pointer(pointer)
{
}

void WordSteps::showBusy()
{
    m_pointer.set(app::MousePointer::Hourglass);
}

void WordSteps::CopyWordDocument(const QString &path)
{
    checkPageFile(path); // the engine's guards, before the word processor starts
    showBusy();
    const auto word = m_wordProcessor.create();
    showBusy();
    word->setDisplayAlerts(false);
    platform::WordDocument &document = word->DocumentsOpen(path);
    showBusy();
    document.CopyRange();
    showBusy();
    document.Close();
    word->Quit();
    showBusy();
}

void WordSteps::StartWordResult(const QString &resultPath)
{
    const auto word = m_wordProcessor.create();
    word->setDisplayAlerts(false);
    word->DocumentsAdd();
    word->Selection().EndKey(s_wdStory, platform::s_wdMove);
    showBusy();
    PasteWithFormatting(*word);
    word->Selection().InsertBreak(s_wdPageBreak);
    showBusy();
    saveResult(*word, resultPath);
    word->Quit();
}

void WordSteps::AppendWordResult(const QString &resultPath)
{
    const auto word = openAtItsEnd(resultPath);
    PasteWithFormatting(*word);
    showBusy();
    showBusy();
    saveResult(*word, resultPath);
    word->Quit();
}

void WordSteps::FinishWordResult(const QString &resultPath)
{
    const auto word = openAtItsEnd(resultPath);
    PasteWithFormatting(*word);
    showBusy();
    // The break is inserted and taken back, so the page does not end with one.
    word->Selection().InsertBreak(s_wdPageBreak);
    word->Selection().EndKey(s_wdStory);
    word->Selection().TypeBackspace();
    showBusy();
    saveResult(*word, resultPath);
    word->Quit();
}

std::unique_ptr<platform::WordApplication> WordSteps::openAtItsEnd(const QString &resultPath)
{
    refuseReplacedResult(resultPath);
    auto word = m_wordProcessor.create();
    showBusy();
    word->setDisplayAlerts(false);
    word->DocumentsOpen(resultPath);
    word->Selection().EndKey(s_wdStory, platform::s_wdMove);
    return word;
}

void WordSteps::PasteWithFormatting(platform::WordApplication &word)
{
    try {
        showBusy();
        word.Selection().PasteAndFormat(platform::s_wdFormatOriginalFormatting);
        showBusy();
    } catch (const app::Failure &) {
        showBusy();
        word.Selection().Paste(); // its failure goes to the caller
    }
}

void WordSteps::saveResult(platform::WordApplication &word, const QString &resultPath)
{
    platform::SaveAsArguments arguments;
    arguments.fileName = resultPath;
    arguments.FileFormat = platform::s_wdFormatHTML;
    arguments.LockComments = false;
    arguments.Password = QString();
    arguments.AddToRecentFiles = true;
    arguments.WritePassword = QString();
    arguments.ReadOnlyRecommended = false;
    arguments.EmbedTrueTypeFonts = false;
    arguments.SaveNativePictureFormat = false;
    arguments.SaveFormsData = false;
    arguments.SaveAsAOCELetter = m_pointer.isBusy();
    word.ActiveDocument().SaveAs(arguments);
}

} // namespace folioweld::join
