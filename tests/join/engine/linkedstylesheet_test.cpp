/*
 * Tests readLinkedStyleSheet on files written to a temporary folder: how @import rules are
 * expanded into separate parts while the total stays under s_maximumStyleSheetSize, and that an
 * oversized file, a folder or a missing file gives no result at all.
 */
#include "join/engine/linkedstylesheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

class LinkedStyleSheet : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &content)
    {
        // The cleaned path is returned so that it compares equal to the path the reader records in
        // each part.
        const QString path = QDir::cleanPath(root.filePath(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir root;
    const join::StyleSheetFolder folder{{root.filePath(QStringLiteral("page.html"))}};
};

} // namespace

TEST_F(LinkedStyleSheet, ImportsStopWhereTheirTextWouldPassTheSizeLimit)
{
    // Each import of big.css counts: a sheet that imports one sheet many times
    // (or through many levels) cannot grow the result without bound.
    const qsizetype third = join::s_maximumStyleSheetSize / 3;
    // Each copy is five bytes plus a third of the limit, so two copies fit and a third would pass
    // the limit.
    write(QStringLiteral("big.css"), ".b {}" + QByteArray(third, ' '));
    const QString top = write(QStringLiteral("top.css"), "@import 'big.css';\n@import 'big.css';\n@import 'big.css';\n.t {}");
    const std::optional<QList<join::StyleSheetPart>> parts = join::readLinkedStyleSheet(top, folder);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3);
    EXPECT_TRUE((*parts)[0].css.startsWith(u".b {}"));
    EXPECT_TRUE((*parts)[1].css.startsWith(u".b {}"));
    // The top sheet's part begins at the import that was not expanded, which stays in its text as
    // written.
    EXPECT_EQ((*parts)[2].css, u"@import 'big.css';\n.t {}");
    EXPECT_EQ((*parts)[2].path, top);
}

TEST_F(LinkedStyleSheet, SheetsThatCannotBeReadAreNone)
{
    // One byte over the limit.
    write(QStringLiteral("huge.css"), QByteArray(join::s_maximumStyleSheetSize + 1, ' '));
    QDir(root.path()).mkdir(QStringLiteral("folder.css"));
    for (const char *name : {"huge.css", "folder.css", "missing.css"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(join::readLinkedStyleSheet(root.filePath(QLatin1String(name)), folder));
    }
}
