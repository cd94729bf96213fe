/*
 * Path helpers that work on the text alone, except the two existence tests, which ask the file
 * system. NormalizeBackslashes handles a leading separator run apart from the rest of the path and
 * collapses the rest pairwise.
 */
#include "paths.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace folioweld::app {
namespace {

QChar separatorOf(PathStyle style)
{
    return style == PathStyle::Windows ? QLatin1Char('\\') : QLatin1Char('/');
}

QString collapsePairs(QStringView text, QChar separator)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.append(text[i]);
        // A pair is consumed whole, so "a///b" keeps the first of the pair and then the third:
        // "a//b".
        if (text[i] == separator && i + 1 < text.size() && text[i + 1] == separator) {
            ++i; // the scan goes on after the pair
        }
    }
    return result;
}

} // namespace

QString NormalizeBackslashes(const QString &path, PathStyle style)
{
    const QChar separator = separatorOf(style);
    if (!path.startsWith(separator)) {
        return collapsePairs(path, separator);
    }
    qsizetype rest = 1;
    // The whole leading run is dropped, however long it is.
    while (rest < path.size() && path[rest] == separator) {
        ++rest;
    }
    // A leading run of any length becomes two backslashes for Windows and one slash for Linux.
    const QString prefix = style == PathStyle::Windows ? QString(2, separator) : QString(separator);
    return prefix + collapsePairs(QStringView(path).mid(rest), separator);
}

bool FolderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool FileExists(const QString &path)
{
    // lstat: a dangling symbolic link is still something that exists.
    struct stat status;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString FileNameOfPath(const QString &path)
{
    // With no "/", lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace folioweld::app
