// Runs the real folioweld executable in a folder of its own, as users run it.
#pragma once

#include "../testfiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace folioweld::fixtures {

class HeadlessFixture : public ::testing::Test
{
protected:
    struct Run {
        int status;
        QString out;
        QString err;
    };

    HeadlessFixture() { QDir(dir.path()).mkdir(QStringLiteral("out")); }

    void write(const QString &name, const QByteArray &content) { writeTestFile(dir.filePath(name), content); }
    Run folioweld(const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(FOLIOWELD_EXECUTABLE), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return Run{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
    // script run by sh in folder, with the executable as $F; as a user for
    // whom permission bits count, also when the tests run as root.
    Run inShell(const QString &folder, const QString &script)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("F"), QStringLiteral(FOLIOWELD_EXECUTABLE));
        process.setProcessEnvironment(environment);
        QStringList command{QStringLiteral("/bin/sh"), QStringLiteral("-c"), script};
        if (::geteuid() == 0) {
            command =
                QStringList{QStringLiteral("setpriv"), QStringLiteral("--bounding-set"), QStringLiteral("-dac_override,-dac_read_search"), QStringLiteral("--")}
                + command;
        }
        process.start(command.first(), command.mid(1));
        EXPECT_TRUE(process.waitForFinished(60000));
        return Run{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
    // The result in the folder "out".
    QByteArray joined()
    {
        QFile file(dir.filePath(QStringLiteral("out/joined.html")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

} // namespace folioweld::fixtures
