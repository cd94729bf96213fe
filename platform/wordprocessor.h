// The word processor, reached through the members its automation interface
// offers: an application holds documents and one selection (the insertion
// point), copies and pastes through the clipboard, and saves HTML pages.
#pragma once

#include <QString>

#include <memory>

namespace folioweld::platform {

// The eleven named arguments of ActiveDocument.SaveAs.
struct SaveAsArguments {
    QString fileName;
    int FileFormat = 0; // 8: an HTML page
    bool LockComments = false;
    QString Password;
    bool AddToRecentFiles = false;
    QString WritePassword;
    bool ReadOnlyRecommended = false;
    bool EmbedTrueTypeFonts = false;
    bool SaveNativePictureFormat = false;
    bool SaveFormsData = false;
    bool SaveAsAOCELetter = false;
};

inline constexpr int s_wdStory = 6; // Selection.EndKey: the whole story
inline constexpr int s_wdMove = 0; // Selection.EndKey: move, select nothing
inline constexpr int s_wdPageBreak = 7; // Selection.InsertBreak
inline constexpr int s_wdFormatHTML = 8; // SaveAs: an HTML page
inline constexpr int s_wdFormatOriginalFormatting = 0; // Selection.PasteAndFormat

class WordDocument
{
public:
    virtual ~WordDocument() = default;
    // Range.Copy: the whole main text with its formatting onto the clipboard.
    virtual void CopyRange() = 0;
    // Writes the document at arguments.fileName, replacing any file there.
    virtual void SaveAs(const SaveAsArguments &arguments) = 0;
    virtual void Close() = 0;
};

class WordSelection
{
public:
    virtual ~WordSelection() = default;
    // Moves the insertion point to the end of the unit (only the whole story).
    virtual void EndKey(int unit, int extend = s_wdMove) = 0;
    virtual void PasteAndFormat(int type) = 0;
    virtual void Paste() = 0;
    virtual void InsertBreak(int type) = 0;
    // Deletes the character (or break) before the insertion point.
    virtual void TypeBackspace() = 0;
};

class WordApplication
{
public:
    virtual ~WordApplication() = default;
    virtual void setDisplayAlerts(bool alerts) = 0;
    // Documents.Open: throws app::Failure naming the file when it cannot be opened.
    virtual WordDocument &DocumentsOpen(const QString &path) = 0;
    // Documents.add: a new empty document, which becomes the active one.
    virtual WordDocument &DocumentsAdd() = 0;
    virtual WordSelection &Selection() = 0;
    virtual WordDocument &ActiveDocument() = 0;
    virtual void Quit() = 0;
};

class WordProcessor
{
public:
    virtual ~WordProcessor() = default;
    // A new instance ("Word.Application"); throws app::Failure when none can be started.
    virtual std::unique_ptr<WordApplication> create() = 0;
};

} // namespace folioweld::platform
