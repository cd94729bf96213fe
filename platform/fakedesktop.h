// Desktop services for tests: a settable desktop folder, recorded addresses.
#pragma once

#include "app/core/failure.h"
#include "desktop.h"

#include <QList>

namespace folioweld::platform {

class FakeDesktop final : public Desktop
{
public:
    std::optional<QString> desktop = QStringLiteral("/home/tester/Desktop");
    QList<QUrl> opened; // every address opened
    bool openFails = false; // openUrl throws when set
    int endProgramCalls = 0;

    std::optional<QString> desktopFolder() override { return desktop; }

    void openUrl(const QUrl &url) override
    {
        if (openFails) {
            throw app::Failure(QStringLiteral("No program could be started to open %1.").arg(url.toDisplayString()));
        }
        opened.append(url);
    }

    void endProgram() override { ++endProgramCalls; }
};

} // namespace folioweld::platform
