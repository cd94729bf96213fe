// Folioweld: joins many HTML files into one.
#include "app/window/mainwindow.h"
#include "platform/qtservices.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    folioweld::platform::QtServices platformServices;
    folioweld::app::MainWindow window(platformServices.services(), QCoreApplication::applicationDirPath());
    window.show();
    return application.exec();
}
