// A clipboard for tests that never touches the system's.
#pragma once

#include "clipboard.h"

namespace folioweld::platform {

class FakeClipboard final : public Clipboard
{
public:
    QString content;
    QString plain;

    void setHtml(const QString &html, const QString &plainText) override
    {
        content = html;
        plain = plainText;
    }
    QString html() const override { return content; }
};

} // namespace folioweld::platform
