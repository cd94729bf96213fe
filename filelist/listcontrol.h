// What the list-editing commands need from the control that shows the file
// list (ListView1): its current entry, selection, scrolling, focus, hit test
// and its own pointer. Positions count from 1, as in the list; 0 means none.
#pragma once

#include <QPoint>
#include <QString>

namespace folioweld::filelist {

class ListControl
{
public:
    virtual ~ListControl() = default;

    // The position of the current entry (SelectedItem.Index), or 0 when no
    // entry is current.
    virtual int currentPosition() const = 0;
    // Makes the entry at position the current, selected entry (Selected).
    virtual void select(int position) = 0;
    // Scrolls the list so that the entry at position is visible (EnsureVisible).
    virtual void ensureVisible(int position) = 0;
    // Gives the list the keyboard focus (SetFocus).
    virtual void takeFocus() = 0;
    // The position of the entry at point, in the list's own coordinates, or 0
    // when the point is on no entry (HitTest).
    virtual int hitTest(QPoint point) const = 0;
    // The position of the entry shown at the top of the list, or 0 when none is.
    virtual int topPosition() const = 0;
    // A point of the screen in the list's own coordinates, wherever the window stands.
    virtual QPoint fromScreen(QPoint screenPoint) const = 0;
    // The height of the part of the list that shows entries.
    virtual int entriesHeight() const = 0;

    // The list's own pointer value 99 (custom), with the picture loaded anew
    // from pictureFile. A picture that cannot be read leaves the value 99 with
    // the default pointer; never fails.
    virtual void showPointerPicture(const QString &pictureFile) = 0;
    // The list's own pointer value 0 (default) or 1 (arrow).
    virtual void setListPointer(int value) = 0;
};

} // namespace folioweld::filelist
