// Message boxes as QMessageBox, modal to the active window.
#pragma once

#include "platform/messagebox.h"

namespace folioweld::platform {

class QtMessageBox final : public MessageBox
{
public:
    MessageAnswer show(const QString &text, const QString &title, MessageButtons buttons, MessageIcon icon) override;
};

} // namespace folioweld::platform
