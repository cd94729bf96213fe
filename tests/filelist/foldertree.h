// A small real folder tree in a temporary folder, for the tests of the walk.
#pragma once

#include "../testfiles.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

namespace folioweld::filelist::testing {

// A list of texts written as UTF-8 literals.
inline QStringList texts(std::initializer_list<const char *> literals)
{
    QStringList result;
    for (const char *literal : literals) {
        result.append(QString::fromUtf8(literal));
    }
    return result;
}

class FolderTree
{
public:
    // The tree's root, without trailing "/".
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QString folder(const QString &relative) const
    {
        EXPECT_TRUE(QDir().mkpath(path(relative))) << qPrintable(relative);
        return path(relative);
    }

    QString file(const QString &relative, const QByteArray &content = "<p>x</p>") const { return fixtures::writeTestFile(path(relative), content); }

    void link(const QString &target, const QString &relative) const { EXPECT_TRUE(QFile::link(target, path(relative))) << qPrintable(relative); }

private:
    QTemporaryDir m_dir;
};

} // namespace folioweld::filelist::testing
