// Where the tests find parse5, the reference parser ./dev test installs with npm.
#pragma once

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace folioweld::test {

inline QString parse5Folder()
{
    return QStringLiteral(FOLIOWELD_TEST_DATA "/../join/engine/parse5");
}

// Finds node for `node`; answers why the comparison cannot run, or an empty text.
inline QString parse5Missing(QString &node)
{
    node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        return QStringLiteral("node is not installed: the comparison with parse5 did not run");
    }
    if (!QFileInfo::exists(parse5Folder() + QStringLiteral("/node_modules/parse5"))) {
        return QStringLiteral("parse5 is not installed (npm ci --prefix tests/join/engine/parse5): the comparison did not run");
    }
    return {};
}

} // namespace folioweld::test
