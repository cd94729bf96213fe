// Files and folders dropped onto the list from the file manager: which drags
// the list accepts, and how the dropped items enter the list.
#pragma once

#include <QStringList>

class QMimeData;

namespace folioweld::app {
struct Context;
}

namespace folioweld::filelist {

class FileList;
class WalkReport;

inline constexpr auto s_dropLocation = "in Weldpage2021/08/31.Form1.ListView1_OLEDragDrop ";

class DroppedFiles
{
public:
    DroppedFiles(app::Context &context, FileList &list);

    // True when the drag carries local files or folders; the list refuses every
    // other drag while it is over it (the window then shows the no-drop pointer).
    static bool canDrop(const QMimeData &data);

    // The local paths of the drag, in the order of its source.
    static QStringList droppedPaths(const QMimeData &data);

    // The drop onto the list: adds droppedPaths(data) as addDroppedPaths does,
    // then shows one box naming what had to be left out, if anything. It has
    // no trap: a failure shows the error box with the drop's location and ends
    // the drop at that item. Never throws.
    void ListView1_OLEDragDrop(const QMimeData &data);

    // Appends the items in order: a folder (a directory whose name does not
    // start with ".") as every openable file of it and of its subfolders,
    // breadth-first, except names starting with "~"; anything else (a file, a
    // dot-folder, a path that no longer exists) unchanged. An item that cannot
    // be named (not UTF-8, or holding a NUL) and whatever the walks leave out
    // are told to report instead. Throws app::Failure when a walked folder
    // cannot be listed; what was added until then stays.
    void addDroppedPaths(const QStringList &paths, WalkReport &report);

    // The folder test of a drop: an existing directory (a symbolic link to one
    // counts) whose own name does not start with "."; "/" counts.
    static bool isDroppedFolder(const QString &path);

private:
    void addFolder(const QString &folder, WalkReport &report);

    app::Context &m_context;
    FileList &m_list;
};

} // namespace folioweld::filelist
