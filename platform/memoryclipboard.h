// A clipboard that lives inside the process: the word processor copies and
// pastes through it, and the user's desktop clipboard is never read or replaced.
#pragma once

#include "clipboard.h"

namespace folioweld::platform {

class MemoryClipboard final : public Clipboard
{
public:
    QString content; // the HTML last put here
    QString plain; // its plain-text form

    void setHtml(const QString &html, const QString &plainText) override
    {
        content = html;
        plain = plainText;
    }
    QString html() const override { return content; }
};

} // namespace folioweld::platform
