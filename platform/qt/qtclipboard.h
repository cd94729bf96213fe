// The system clipboard as QClipboard, with text/html.
#pragma once

#include "platform/clipboard.h"

namespace folioweld::platform {

class QtClipboard final : public Clipboard
{
public:
    void setHtml(const QString &html, const QString &plainText) override;
    QString html() const override;
};

} // namespace folioweld::platform
