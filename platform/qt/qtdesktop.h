// Desktop services over QStandardPaths and QDesktopServices.
#pragma once

#include "platform/desktop.h"

namespace folioweld::platform {

class QtDesktop final : public Desktop
{
public:
    std::optional<QString> desktopFolder() override;
    void openUrl(const QUrl &url) override;
    void endProgram() override;
};

} // namespace folioweld::platform
