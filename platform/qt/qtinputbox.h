// The input box as QInputDialog::getText.
#pragma once

#include "platform/inputbox.h"

namespace folioweld::platform {

class QtInputBox final : public InputBox
{
public:
    std::optional<QString> ask(const QString &prompt, const QString &title, const QString &initial) override;
};

} // namespace folioweld::platform
