// Small path functions shared by start-up, the join and every way of adding files.
// None of them ever fails: each answers from what the file system told it.
#pragma once

#include <QChar>
#include <QString>

namespace folioweld::app {

enum class PathStyle {
    Linux, // "/" separators; a leading run becomes exactly one "/"
    Windows, // "\" separators; a leading run becomes exactly two (a network path)
};

// Collapses each pair of adjacent separators into one, scanning once from the
// left (a run of 2m becomes m, of 2m + 1 becomes m + 1), and makes a leading
// run of separators the style's root prefix. Other characters stay as they are.
QString NormalizeBackslashes(const QString &path, PathStyle style = PathStyle::Linux);

// True when path names an existing folder (a symbolic link to one counts).
bool FolderExists(const QString &path);

// True when path names anything that exists: a file, a folder or another entry.
bool FileExists(const QString &path);

// The text after the last separator; the whole path when it holds none.
QString FileNameOfPath(const QString &path);

} // namespace folioweld::app
