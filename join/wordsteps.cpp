#include "wordsteps.h"

#include "app/core/failure.h"
#include "app/shell/mousepointer.h"
#include "platform/wordprocessor.h"
#include "textstorage.h"

namespace folioweld::join {

using platform::s_wdPageBreak;
using platform::s_wdStory;

bool IsWordDocument(const QString &path)
{
    return ReadFileText(path).contains(QLatin1String(s_wordMarker), Qt::CaseInsensitive);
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
