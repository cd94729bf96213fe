// The folder walk shared by "Add All HTML File(s) In Folder", drag and drop and
// the sample files: the folder list, breadth-first, and the files of one folder.
#pragma once

#include <QString>
#include <QStringList>

namespace folioweld::app {
class ErrorBox;
}

namespace folioweld::filelist {

class WalkReport;

inline constexpr auto s_getSubDirectoriesLocation = "in Brindlecraft2021/08/31.AddFolder.GetSubDirectories2016 ";

// The failure numbers of a folder that cannot be listed, as the walk tells them apart.
inline constexpr int s_permissionDenied = 70;
inline constexpr int s_pathNotFound = 76;

// The platform's limits: a name of this many bytes or more, or a folder path
// (with its trailing "/") of this many bytes or more, is not walked.
inline constexpr qsizetype s_nameLimit = 256;
inline constexpr qsizetype s_pathLimit = 4096;

// Extends folders (paths ending with "/") in place by every walkable subfolder
// of its entries, breadth-first: depth 1 after the given entries, then depth 2,
// and so on; within a depth by parent, then by name in natural order.
// A folder reached twice (through symbolic links) is walked once. An entry
// whose subfolders cannot be listed (permission denied, path not found) is
// removed with everything below it; a subfolder whose name is not UTF-8 or
// holds a control character, or whose path is too long, is left out with
// everything below it. Each of them is told to report, one sentence naming it.
// Other failures get the error box with this function's location and the walk
// goes on. Yields to the event loop once per folder examined and once per
// subfolder listed. recurse false extends by depth 1 only.
void GetSubDirectories2016(QStringList &folders, bool recurse, app::ErrorBox &errorBox, WalkReport &report);

// The names (without folder) of the files in folder that match pattern and can
// be opened (FileCanBeOpened; the listing itself answers for a regular file),
// in natural order (ties by their bytes). Hidden files are taken,
// folders never. A matching file whose name is not UTF-8 or whose path is too
// long is told to report, when there is one. A folder that does not exist
// gives no name; one that cannot be read or searched throws app::Failure
// naming it and the reason.
QStringList ListFolderFiles(const QString &folder, const QString &pattern, WalkReport *report = nullptr);

// The sentence that says why path cannot be handed to the file system (a NUL,
// or bytes that are not UTF-8, as app::decodedName() keeps them), naming it;
// a null string when it can be.
QString cannotBeNamed(const QString &path);

// True when path exists and is a regular file (a symbolic link to one counts);
// false for folders, FIFOs, sockets, devices, dangling links and paths that
// cannot be expressed as UTF-8. Never fails.
bool FileCanBeOpened(const QString &path);

// True when name is not UTF-8 (see app::decodedName()) or holds a code point
// below 32 or from 127 to 159. Any other character, "?" and "*" among them, is
// an ordinary one in a Linux name.
bool HasUnsafeCharacters(const QString &name);

// The file name rule of the wildcard listing: "*" any run of characters, "?"
// any one character, letters without regard to case. A name without a dot is
// also tried with a dot appended, so "*.*" takes in every name, and a name
// whose extension is longer than three characters is also tried with it cut to
// three, so "*.htm" takes in "page.html" as the short names of Windows do.
bool MatchesWildcard(const QString &name, const QString &pattern);

// Names starting with "~" (the lock files of office programs) are never added.
bool IsSkippedName(const QString &name);

// folder (without trailing "/") joined with a file name.
QString FilePathIn(const QString &folder, const QString &name);

} // namespace folioweld::filelist
