// "Add All HTML File(s) In Folder": asks for an extension and a folder, walks
// the folder and its subfolders, and appends every matching file to the list.
#pragma once

#include <QString>
#include <QStringList>

namespace folioweld::app {
struct Context;
class Trap;
} // namespace folioweld::app

namespace folioweld::filelist {

class FileList;
class WalkReport;

inline constexpr auto s_addFolderLocation = "in Weldpage2021/08/31.Form1.PushButton3_Click ";
inline constexpr auto s_extensionPrompt = "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)";
inline constexpr auto s_folderPrompt = "Please select folder:";
inline constexpr auto s_extensionKey = "Extension";
inline constexpr auto s_extensionDefault = "htm";
inline constexpr auto s_lastFolderKey = "LastFolder";

// The extension the user means by what was typed into the box: ".htm",
// "*.htm" and " htm " all name "htm", "*.*" names "*" (every file).
QString typedExtension(QString typed);

class AddFolderCommand
{
public:
    AddFolderCommand(app::Context &context, FileList &list);

    // The whole command of PushButton3: the extension box, the folder dialog,
    // the walk under the hourglass pointer, then one box naming what the walk
    // had to leave out, if anything. Cancelling either box, or an empty
    // extension, adds nothing. Failures get the error box with the command's
    // location and the folder and file the loop stands at; it never throws.
    void PushButton3_Click();

private:
    // Where the loop over the folders stands, for the error box.
    struct LoopPosition {
        QString folder;
        QString file;
    };

    QString askExtension();
    void addMatchingFiles(app::Trap &trap, const QStringList &folders, const QString &pattern, LoopPosition &position, WalkReport &report);

    app::Context &m_context;
    FileList &m_list;
    QString m_lastFolder;
};

} // namespace folioweld::filelist
