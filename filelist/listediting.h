// Every way the user edits the file list in place: the Delete key and the
// double-click, "Move Up", "Move Down", "Clear List", and carrying an entry
// through the list with the mouse, which exchanges it with each entry the
// pointer comes over. All but the carrying do nothing while the window is
// busy (its pointer is the hourglass).
#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>

namespace folioweld::app {
struct Context;
}

namespace folioweld::filelist {

class FileList;
class ListControl;

inline constexpr auto s_moveUpLocation = "in Weldpage2021/08/31.Form1.PushButton4_Click ";
inline constexpr auto s_moveDownLocation = "in Weldpage2021/08/31.Form1.PushButton5_Click ";
inline constexpr auto s_clearListLocation = "in Weldpage2021/08/31.Form1.PushButton7_Click ";
inline constexpr auto s_keyDownLocation = "in Weldpage2021/08/31.Form1.ListView1_KeyDown ";
inline constexpr auto s_dblClickLocation = "in Weldpage2021/08/31.Form1.ListView1_DblClick ";
inline constexpr auto s_itemClickLocation = "in Weldpage2021/08/31.Form1.ListView1_ItemClick ";
inline constexpr auto s_mouseDownLocation = "in Weldpage2021/08/31.Form1.ListView1_MouseDown ";
inline constexpr auto s_mouseMoveLocation = "in Weldpage2021/08/31.Form1.ListView1_MouseMove ";
inline constexpr auto s_mouseUpLocation = "in Weldpage2021/08/31.Form1.ListView1_MouseUp ";
inline constexpr auto s_dragIconFile = "/drag.ico";

// The rows around the middle of the list where carrying an entry scrolls
// nothing; above them the entry above comes into view, below them the one below.
inline constexpr int s_stillBandRows = 60;

class ListEditing
{
public:
    ListEditing(app::Context &context, FileList &list, ListControl &control);

    // The handlers of the list's own events. They have no trap: a failure
    // shows the error box with the handler's location and ends the handler.
    // key is a Qt::Key; only Qt::Key_Delete is handled, with any modifiers.
    void ListView1_KeyDown(int key);
    void ListView1_DblClick();
    void ListView1_ItemClick();
    void ListView1_MouseDown();
    void ListView1_MouseMove(QPoint point);
    void ListView1_MouseUp();

    // "Move Up", "Move Down" and "Clear List", each under its own trap.
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton7_Click();

private:
    enum class Direction {
        Up,
        Down
    };

    void removeCurrentEntry();
    void moveCurrentEntry(const QString &location, Direction direction);
    void startCarrying();
    void carryTo(QPoint point);
    bool followTheScroll();
    void exchangeWithCarried(int hitPosition);
    void scrollAtTheEdges(int hitPosition);

    app::Context &m_context;
    FileList &m_list;
    ListControl &m_control;

    bool m_pressed = false;
    QPersistentModelIndex m_dragged; // invalid once its entry leaves the list
    int m_shownFrom = 0; // the entry at the top of the list at the press or the carried entry's last change
};

} // namespace folioweld::filelist
