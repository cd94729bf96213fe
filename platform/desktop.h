// Desktop services: well-known folders, opening addresses, ending the program.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace folioweld::platform {

class Desktop
{
public:
    virtual ~Desktop() = default;
    // The user's desktop folder (the home folder when there is none), without
    // a trailing separator; std::nullopt when neither can be determined.
    virtual std::optional<QString> desktopFolder() = 0;
    // Opens a web address or a folder in the user's own program; throws
    // app::Failure naming the address when that cannot be done.
    virtual void openUrl(const QUrl &url) = 0;
    // Ends the process at once, whatever is running.
    virtual void endProgram() = 0;
};

} // namespace folioweld::platform
