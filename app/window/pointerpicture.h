// Pointer pictures read from Windows cursor (.cur) and icon (.ico) files.
#pragma once

#include <QCursor>
#include <QString>

namespace folioweld::app {

// The pointer in the file at path, with the hot spot the file names (the
// centre for an icon). Throws Failure naming the file when it cannot be read.
QCursor loadPointerPicture(const QString &path);

} // namespace folioweld::app
