// Headless chromium as the tests' reference browser: found on the PATH
// (`./dev test` installs it), each run with a profile of its own.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace folioweld::fixtures {

inline bool hasChromium()
{
    return !QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty();
}

// Runs headless chromium with the arguments and returns what it printed.
inline QByteArray runChromium(const QStringList &arguments)
{
    QTemporaryDir profile;
    QProcess browser;
    browser.start(QStandardPaths::findExecutable(QStringLiteral("chromium")),
        QStringList{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
            QStringLiteral("--no-first-run"), QStringLiteral("--user-data-dir=") + profile.path()}
            + arguments);
    EXPECT_TRUE(browser.waitForFinished(120000));
    EXPECT_EQ(browser.exitCode(), 0) << browser.readAllStandardError().right(2000).toStdString();
    return browser.readAllStandardOutput();
}

} // namespace folioweld::fixtures
