// Saves a picture of the main window as it looks after start-up, with a few
// entries in its list, for the README: tools/screenshot.sh runs it.
#include "app/window/mainwindow.h"
#include "platform/fakeservices.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 3) {
        qWarning("usage: folioweld-screenshot PROGRAM_FOLDER OUTPUT.png");
        return 2;
    }
    folioweld::platform::FakeServices platform; // no home-page visit, settings of its own
    folioweld::app::MainWindow window(platform.services(), QString::fromLocal8Bit(argv[1]));
    const QString samples = QStringLiteral("/home/ada/Documents/Reports/");
    for (const char *name : {"2026-q1-summary.html", "2026-q2-summary.html", "appendix/tables.htm", "appendix/glossary.html"}) {
        window.fileList().Add(samples + QLatin1String(name));
    }
    window.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("/home/ada/Desktop/"));
    window.show();
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
