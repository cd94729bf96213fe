/*
 * Shows a modal QMessageBox with a warning icon or none, titled by the caller or else the
 * application, and maps its result to a MessageAnswer.
 */
#include "qtmessagebox.h"

#include "qtdialogparent.h"

#include <QMessageBox>

namespace folioweld::platform {

MessageAnswer QtMessageBox::show(const QString &text, const QString &title, MessageButtons buttons, MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, titleOrApplication(title), text,
        buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, dialogParent());
    const int answer = box.exec();
    // An Ok box reports Ok however it was closed; a Yes/No box treats anything but Yes as No.
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace folioweld::platform
