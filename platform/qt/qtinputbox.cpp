/*
 * Asks for one line of text through QInputDialog, with the application title used when the given
 * title is empty.
 */
#include "qtinputbox.h"

#include "qtdialogparent.h"

#include <QInputDialog>

namespace folioweld::platform {

std::optional<QString> QtInputBox::ask(const QString &prompt, const QString &title, const QString &initial)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(dialogParent(), titleOrApplication(title), prompt, QLineEdit::Normal, initial, &accepted);
    // The flag, not the text, tells Cancel apart from an accepted empty line.
    if (!accepted) {
        return std::nullopt;
    }
    return text;
}

} // namespace folioweld::platform
