// Modal message boxes: plain information, Yes/No questions and the error box.
#pragma once

#include <QString>

namespace folioweld::platform {

enum class MessageButtons {
    Ok,
    YesNo,
    OkOpenShowInFolder, // "Done.": OK, "Open" and "Show in Folder"
    OkReportRestAtEnd, // an error box: OK and "Report the rest at the end"
};
enum class MessageIcon {
    None,
    Exclamation
};
enum class MessageAnswer {
    Ok,
    Yes,
    No,
    Open,
    ShowInFolder,
    ReportRestAtEnd,
};

class MessageBox
{
public:
    virtual ~MessageBox() = default;
    // Shows the box and returns when the user has closed it, with the button
    // pressed; closing a box without a No button answers Ok. An empty title
    // means the application title.
    virtual MessageAnswer show(const QString &text, const QString &title, MessageButtons buttons, MessageIcon icon) = 0;

    // Information with the OK button, no icon and the application title.
    void inform(const QString &text) { show(text, QString(), MessageButtons::Ok, MessageIcon::None); }
    // A Yes/No question with the application title; true for Yes.
    bool askYesNo(const QString &text) { return show(text, QString(), MessageButtons::YesNo, MessageIcon::None) == MessageAnswer::Yes; }
};

} // namespace folioweld::platform
