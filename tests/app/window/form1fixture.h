// The real Form1 over the fake platform, with the helpers that the window's
// tests drive it by.
#pragma once

#include "app/shell/settings.h"
#include "app/window/listview.h"
#include "app/window/mainwindow.h"
#include "platform/fakeservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace folioweld::fixtures {

class Form1Fixture : public ::testing::Test
{
protected:
    app::MainWindow &start()
    {
        window = std::make_unique<app::MainWindow>(fakes.services(), programFolder.path());
        window->show();
        return *window;
    }
    // Ends the program's window and starts it again over the same settings.
    app::MainWindow &restart()
    {
        window.reset();
        return start();
    }
    // Copies a file of resources/ (name may have a folder) into the program folder.
    void putResource(const QString &name)
    {
        QDir(programFolder.path()).mkpath(QFileInfo(name).path());
        ASSERT_TRUE(QFile::copy(QStringLiteral(FOLIOWELD_SOURCE_DIR "/resources/") + name, programFolder.filePath(name)));
    }
    void writeProgramFile(const QString &name, const QByteArray &content)
    {
        QFile file(programFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    template<typename T = QAbstractButton>
    T *control(const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    app::ListView *list() { return control<app::ListView>("ListView1"); }
    QLineEdit *text1() { return control<QLineEdit>("Text1"); }
    void click(const char *button) { QTest::mouseClick(control(button), Qt::LeftButton); }
    void moveOver(QWidget *widget)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    void fill(const QStringList &texts)
    {
        for (const QString &text : texts) {
            window->fileList().Add(text);
        }
    }
    QStringList entries()
    {
        QStringList texts;
        for (int position = 1; position <= window->fileList().Count(); ++position) {
            texts.append(window->fileList().Text(position));
        }
        return texts;
    }
    // The middle of the entry at position, in the list's own coordinates.
    QPoint pointOn(int position) { return list()->visualRect(window->fileList().index(position - 1)).center(); }
    void clickEntry(int position) { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, pointOn(position)); }
    // Press, release, then the double-click and its release, as the platform reports them.
    void doubleClickAt(QPoint point)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, point);
    }

    QString setting(const char *key, const QString &missing = QStringLiteral("<missing>"))
    {
        return app::Settings(fakes.settingsLocation).GetSetting(QLatin1String(key), missing);
    }
    void storeSetting(const char *key, const QString &value) { app::Settings(fakes.settingsLocation).SaveSetting(QLatin1String(key), value); }

    platform::FakeServices fakes;
    QTemporaryDir programFolder; // empty unless a test puts a resource there
    std::unique_ptr<app::MainWindow> window;
};

} // namespace folioweld::fixtures
