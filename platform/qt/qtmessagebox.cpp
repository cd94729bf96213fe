/*
 * Shows a QMessageBox with OK, or with Yes and No. It adds the extra buttons that the kind of box
 * needs, then maps the clicked button back to a MessageAnswer.
 */
#include "qtmessagebox.h"

#include "qtdialogparent.h"

#include <QMessageBox>
#include <QPushButton>

namespace folioweld::platform {

namespace {

// An extra button's caption and the answer that clicking it gives.
struct ExtraButton {
    MessageAnswer answer;
    const char *caption;
};

// The buttons a box offers besides OK or Yes and No.
QList<ExtraButton> extraButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkOpenShowInFolder:
        return {{MessageAnswer::Open, "Open"}, {MessageAnswer::ShowInFolder, "Show in Folder"}};
    case MessageButtons::OkReportRestAtEnd:
        return {{MessageAnswer::ReportRestAtEnd, "Report the rest at the end"}};
    case MessageButtons::Ok:
    case MessageButtons::YesNo:
        break;
    }
    return {};
}

} // namespace

MessageAnswer QtMessageBox::show(const QString &text, const QString &title, MessageButtons buttons, MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, titleOrApplication(title), text,
        buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, dialogParent());
    QList<std::pair<QAbstractButton *, MessageAnswer>> extras;
    for (const ExtraButton &extra : extraButtons(buttons)) {
        // Each added button is kept with its answer, because exec's result does not identify
        // buttons added with ActionRole.
        extras.emplaceBack(box.addButton(QString::fromUtf8(extra.caption), QMessageBox::ActionRole), extra.answer);
    }
    const int answer = box.exec();
    // Extra buttons are checked first, so "Show in Folder" on a done box answers ShowInFolder
    // rather than Ok.
    for (const auto &[button, extraAnswer] : std::as_const(extras)) {
        if (box.clickedButton() == button) {
            return extraAnswer;
        }
    }
    // Any other way of closing a box without No, Escape included, answers Ok.
    if (buttons != MessageButtons::YesNo) {
        return MessageAnswer::Ok;
    }
    // Closing a Yes/No box any way other than Yes answers No.
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace folioweld::platform
