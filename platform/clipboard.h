// A clipboard that carries HTML.
#pragma once

#include <QString>

namespace folioweld::platform {

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Puts html on the clipboard as text/html, with plainText beside it.
    virtual void setHtml(const QString &html, const QString &plainText) = 0;
    // The text/html now on the clipboard, or "" when it holds none.
    virtual QString html() const = 0;
};

} // namespace folioweld::platform
