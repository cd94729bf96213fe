// The local style sheets that a page links to, read with the local sheets they
// import, so that the headless command's --keep-styles can put them into the
// joined page scoped to that page's content instead of linking them for all.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace folioweld::join {

class UrlRebase;

// Where style sheets may be read from: the folder that holds every listed
// input (their deepest common folder). Only a regular file named *.css inside
// it, after following symbolic links, is read, so that a page cannot pull any
// other file of the disk into the result.
class StyleSheetFolder
{
public:
    // inputs: the listed paths; one whose folder cannot be found adds
    // nothing, and without any input no sheet may be read.
    explicit StyleSheetFolder(const QStringList &inputs);

    // The canonical path of the sheet at path, when it may be read.
    std::optional<QString> admitted(const QString &path) const;

private:
    QString m_root; // canonical; empty: no sheet may be read
};

// Larger sheets are not read: they stay links. The sheets one link imports
// are followed while all their text together stays within it too.
inline constexpr qint64 s_maximumStyleSheetSize = 4 * 1024 * 1024;
// Sheets imported deeper than this stay @import rules.
inline constexpr int s_maximumImportDepth = 8;

// A stretch of a linked sheet's text; the parts of one sheet, in order, hold
// the rules in the order the browser applies them.
struct StyleSheetPart {
    QString path; // the clean absolute path of the sheet it comes from: its URLs are relative to its folder
    QStringList media; // the media lists of the @import rules that led to it, outermost first
    QString css; // with no @import rule that was followed
};

// The file that a style sheet's URL names, when it is a local one: a
// relative-path reference resolved by from (a page or a sheet), or a file: URL.
// std::nullopt for web addresses, paths from the root and folders.
std::optional<QString> localStyleSheetPath(const UrlRebase &from, QStringView url);

// The text of the sheet at path, decoded by decodeStyleSheetBytes; std::nullopt
// when folder does not admit it, it is larger than s_maximumStyleSheetSize or
// it cannot be read. Never throws.
std::optional<QString> readStyleSheet(const QString &path, const StyleSheetFolder &folder);

// The sheet at path (clean and absolute) with the local sheets it imports in
// their place, as parts; only sheets that folder admits are read. An import
// that cannot be read, lies deeper than
// s_maximumImportDepth, would take the text read beyond s_maximumStyleSheetSize,
// or carries layer() or supports() stays in the text as
// an @import rule; one that would import a sheet into itself is dropped, as
// browsers ignore it. std::nullopt when the sheet itself cannot be read.
std::optional<QList<StyleSheetPart>> readLinkedStyleSheet(const QString &path, const StyleSheetFolder &folder);

} // namespace folioweld::join
