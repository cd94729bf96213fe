#include "listediting.h"

#include "filelist.h"
#include "listcontrol.h"

#include "app/shell/context.h"
#include "app/shell/mousepointer.h"
#include "app/shell/trap.h"
#include "platform/pointerposition.h"

#include <algorithm>

namespace folioweld::filelist {

ListEditing::ListEditing(app::Context &context, FileList &list, ListControl &control)
    : m_context(context)
    , m_list(list)
    , m_control(control)
{
}

void ListEditing::ListView1_KeyDown(int key)
{
    app::runUntrapped(m_context.errorBox, QLatin1String(s_keyDownLocation), [&] {
        // The shift state is not looked at: Shift, Ctrl or Alt with Delete remove as well.
        if (key == Qt::Key_Delete) {
            removeCurrentEntry();
        }
    });
}

void ListEditing::ListView1_DblClick()
{
    // Wherever the double-click lands: its first click made the entry under it current.
    app::runUntrapped(m_context.errorBox, QLatin1String(s_dblClickLocation), [&] { removeCurrentEntry(); });
}

void ListEditing::removeCurrentEntry()
{
    if (m_context.pointer.isBusy() || m_list.Count() == 0) {
        return;
    }
    const int position = m_control.currentPosition();
    if (position > 0) {
        m_list.Remove(position);
    }
}

void ListEditing::PushButton4_Click()
{
    moveCurrentEntry(QLatin1String(s_moveUpLocation), Direction::Up);
}

void ListEditing::PushButton5_Click()
{
    moveCurrentEntry(QLatin1String(s_moveDownLocation), Direction::Down);
}

void ListEditing::moveCurrentEntry(const QString &location, Direction direction)
{
    // The current entry goes in again beside its neighbour and the old one
    // goes out, so the entry takes its neighbour's place and the neighbour its.
    const bool up = direction == Direction::Up;
    app::Trap trap(m_context.errorBox, location);
    int position = 0;
    trap.run({
        {100, [&] { return m_context.pointer.isBusy(); }, [&] { trap.stop(); }},
        {102, [&] { return m_list.Count() == 0; }, [&] { trap.stop(); }},
        {104, [&] { position = m_control.currentPosition(); }},
        {104, [&] { return position == 0; }, [&] { trap.stop(); }}, // no current entry: nothing to move
        {106, [&] { return up ? position < 2 : position >= m_list.Count(); }, [&] { trap.goTo(118); }},
        {108, [&] { m_list.Add(up ? position - 1 : position + 2, m_list.Text(position)); }},
        {110, [&] { m_list.Remove(up ? position + 1 : position); }},
        {112, [&] { m_control.select(up ? position - 1 : position + 1); }},
        {114, [&] { m_control.ensureVisible(up ? position - 1 : position + 1); }},
        {116, [&] { m_control.takeFocus(); }},
        {116, [&] { trap.stop(); }},
        {118, [&] { m_control.takeFocus(); }},
    });
}

void ListEditing::PushButton7_Click()
{
    app::Trap trap(m_context.errorBox, QLatin1String(s_clearListLocation));
    trap.run({
        {100, [&] { return !m_context.pointer.isBusy(); }, [&] { m_list.Clear(); }}, // a failing test still clears the list
    });
}

void ListEditing::ListView1_ItemClick()
{
    app::runUntrapped(m_context.errorBox, QLatin1String(s_itemClickLocation), [&] { startCarrying(); });
}

void ListEditing::ListView1_MouseDown()
{
    app::runUntrapped(m_context.errorBox, QLatin1String(s_mouseDownLocation), [&] {
        m_pressed = true;
        m_shownFrom = m_control.topPosition(); // a scroll before the press carries nothing
    });
}

void ListEditing::ListView1_MouseMove(QPoint point)
{
    app::runUntrapped(m_context.errorBox, QLatin1String(s_mouseMoveLocation), [&] { carryTo(point); });
}

void ListEditing::ListView1_MouseUp()
{
    app::runUntrapped(m_context.errorBox, QLatin1String(s_mouseUpLocation), [&] {
        m_pressed = false;
        m_control.setListPointer(app::MousePointer::Arrow);
    });
}

void ListEditing::startCarrying()
{
    // The list starts no drag-and-drop transfer of its own, so the carrying
    // below is the only thing a drag inside it does.
    m_control.showPointerPicture(m_context.programFolder + QLatin1String(s_dragIconFile));
    const int current = m_control.currentPosition();
    m_dragged = current > 0 ? QPersistentModelIndex(m_list.index(current - 1)) : QPersistentModelIndex();
}

void ListEditing::carryTo(QPoint point)
{
    if (!m_context.pointer.isBusy()) {
        m_context.pointer.set(app::MousePointer::Default);
    }
    if (!m_pressed) {
        return;
    }
    const int hitPosition = m_control.hitTest(point);
    // A carried entry that has left the list since the click carries nothing.
    if (hitPosition == 0 || !m_dragged.isValid()) {
        return;
    }
    const bool followed = followTheScroll();
    if (m_list.Text(hitPosition) != m_list.Text(m_dragged.row() + 1)) {
        exchangeWithCarried(hitPosition);
    } else if (!followed) {
        return; // over the carried entry itself, or over an equal text
    }
    m_shownFrom = m_control.topPosition(); // what the edge scroll below brings under the pointer is followed next
    scrollAtTheEdges(hitPosition);
}

bool ListEditing::followTheScroll()
{
    // Rows that the list scrolled under the held pointer were not crossed by
    // the user: the carried entry keeps its place on the screen by passing
    // them one by one, as a neighbour exchange each, so none of them leaves
    // its order however far the list scrolls.
    const int from = m_dragged.row() + 1;
    const int to = std::clamp(from + m_control.topPosition() - m_shownFrom, 1, m_list.Count());
    if (to == from) {
        return false;
    }
    m_list.Move(from, to);
    m_control.select(to);
    return true;
}

void ListEditing::exchangeWithCarried(int hitPosition)
{
    // Only these two entries change, however many the pointer passed over
    // since the last motion.
    const int draggedPosition = m_dragged.row() + 1;
    const QString carried = m_list.Text(draggedPosition);
    m_list.SetText(draggedPosition, m_list.Text(hitPosition));
    m_list.SetText(hitPosition, carried);
    m_control.select(hitPosition);
    m_dragged = QPersistentModelIndex(m_list.index(hitPosition - 1));
}

void ListEditing::scrollAtTheEdges(int hitPosition)
{
    // Measured against the list, not the screen, so the edges work wherever the window stands.
    const int row = m_control.fromScreen(m_context.platform.pointer.position()).y();
    const int stillFrom = (m_control.entriesHeight() - s_stillBandRows) / 2;
    if (row < stillFrom && hitPosition > 1) {
        m_control.ensureVisible(hitPosition - 1);
    } else if (row >= stillFrom + s_stillBandRows && m_list.Count() >= hitPosition + 1) {
        m_control.ensureVisible(hitPosition + 1);
    }
}

} // namespace folioweld::filelist
