// The input box: one line of text typed by the user.
#pragma once

#include <QString>

#include <optional>

namespace folioweld::platform {

class InputBox
{
public:
    virtual ~InputBox() = default;
    // The typed text, or std::nullopt when the user cancels. An empty title
    // means the application title.
    virtual std::optional<QString> ask(const QString &prompt, const QString &title, const QString &initial) = 0;
};

} // namespace folioweld::platform
