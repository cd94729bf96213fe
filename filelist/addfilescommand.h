// "Add HTM/HTML File(s)": picks one or several files in the open-file dialog
// and appends them to the file list in the dialog's order.
#pragma once

namespace folioweld::app {
struct Context;
}

namespace folioweld::filelist {

class FileList;

inline constexpr auto s_addFilesLocation = "in Weldpage2021/08/31.Form1.PushButton1_Click ";
inline constexpr auto s_addFilesTitle = "Add File(s) - Hold Ctrl to select multiple files";
inline constexpr auto s_addFilesFilter = "HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*|";
// Long names, the explorer-style dialog, multiple selection, the read-only box ticked.
inline constexpr int s_addFilesFlags = 2621953;
inline constexpr auto s_tooManyFilesMessage = "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.";

class AddFilesCommand
{
public:
    AddFilesCommand(app::Context &context, FileList &list);

    // The command of PushButton1. Adds nothing on cancel; a selection too long
    // for the dialog shows only the message about too many files; any other
    // failure gets the error box with its step, and the command goes on.
    void PushButton1_Click();

private:
    app::Context &m_context;
    FileList &m_list;
};

} // namespace folioweld::filelist
