// Folioweld: joins many HTML files into one. With --join it works without a
// window (see app/headless.h); otherwise it opens the main window.
#include "app/core/filenames.h"
#include "app/window/mainwindow.h"
#include "headless.h"
#include "platform/qt/qtservices.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(folioweld::app::decodedName(QByteArray(argv[i])));
    }
    if (folioweld::app::wantsHeadless(arguments)) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral(FOLIOWELD_VERSION));
        return folioweld::app::runHeadless(arguments);
    }
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(FOLIOWELD_VERSION));
    folioweld::platform::QtServices platformServices;
    folioweld::app::MainWindow window(platformServices.services(), QCoreApplication::applicationDirPath());
    window.show();
    return application.exec();
}
