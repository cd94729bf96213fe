#include "listview.h"

#include "app/core/failure.h"
#include "app/shell/mousepointer.h"
#include "filelist/droppedfiles.h"
#include "filelist/filelist.h"
#include "pointerpicture.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleOption>
#include <QStylePainter>

namespace folioweld::app {
namespace {

// Below this many entries laying out every row costs nothing worth saving.
constexpr int s_fewEntries = 100;
// How long appends to a longer list may wait before the view shows them.
constexpr int s_appendLayoutInterval = 100; // milliseconds

} // namespace

ListView::ListView(filelist::FileList &list, QWidget *parent)
    : QTreeView(parent)
    , m_list(list)
{
    setModel(&list);
    setRootIsDecorated(false);
    setUniformRowHeights(true); // thousands of entries stay cheap to show
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideMiddle); // a long path keeps its file name in sight
    setDragEnabled(false); // entries are carried by the program's own handlers, never dragged out
    setAcceptDrops(true); // files and folders from the file manager
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    m_appendLayout.setSingleShot(true);
    m_appendLayout.setInterval(s_appendLayoutInterval);
    connect(&m_appendLayout, &QTimer::timeout, this, &ListView::scheduleDelayedItemsLayout);
}

void ListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    const int count = m_list.Count();
    if (parent.isValid() || end != count - 1 || count < s_fewEntries) {
        QTreeView::rowsInserted(parent, start, end);
        return;
    }
    // The adding commands append thousands of entries with a yield to the
    // event loop after each, and the view lays out all of its rows whenever it
    // catches up; so with a long list it catches up with appends now and then.
    QAbstractItemView::rowsInserted(parent, start, end);
    if (!m_appendLayout.isActive()) {
        m_appendLayout.start();
    }
}

void ListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (hasFocus()) { // an empty list shows no current entry, so the list itself shows the focus
        QStylePainter painter(viewport());
        QStyleOptionFocusRect frame;
        frame.initFrom(viewport());
        frame.rect = viewport()->rect().adjusted(1, 1, -1, -1);
        frame.backgroundColor = palette().color(QPalette::Base);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }
}

void ListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    catchUpWithAppends();
    QTreeView::scrollTo(index, hint);
}

void ListView::catchUpWithAppends()
{
    if (m_appendLayout.isActive()) {
        m_appendLayout.stop();
        scheduleDelayedItemsLayout(); // the scroll below lays out first
    }
}

int ListView::currentPosition() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? 0 : selected.first().row() + 1;
}

void ListView::select(int position)
{
    // Selecting does not scroll; only ensureVisible does.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(entryAt(position), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setAutoScroll(scrolls);
}

void ListView::ensureVisible(int position)
{
    scrollTo(entryAt(position), QAbstractItemView::EnsureVisible);
}

void ListView::takeFocus()
{
    setFocus(Qt::OtherFocusReason);
}

int ListView::hitTest(QPoint point) const
{
    const QModelIndex entry = indexAt(point);
    return entry.isValid() ? entry.row() + 1 : 0;
}

int ListView::topPosition() const
{
    return hitTest(QPoint(0, 0));
}

QPoint ListView::fromScreen(QPoint screenPoint) const
{
    return viewport()->mapFromGlobal(screenPoint);
}

int ListView::entriesHeight() const
{
    return viewport()->height();
}

void ListView::showPointerPicture(const QString &pictureFile)
{
    m_pointer = MousePointer::Custom;
    try {
        viewport()->setCursor(loadPointerPicture(pictureFile));
    } catch (const Failure &) {
        viewport()->unsetCursor(); // the program ships the picture; without it the value shows the default
    }
}

void ListView::setListPointer(int value)
{
    m_pointer = value;
    if (value == MousePointer::Arrow) {
        viewport()->setCursor(Qt::ArrowCursor);
    } else {
        viewport()->unsetCursor();
    }
}

QModelIndex ListView::entryAt(int position) const
{
    const QModelIndex entry = m_list.index(position - 1);
    if (!entry.isValid()) {
        throw Failure(QStringLiteral("The file list has no position %1: it holds %2 entries.").arg(position).arg(m_list.Count()));
    }
    return entry;
}

void ListView::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT KeyDown(event->key());
    if (event->key() == Qt::Key_Delete) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ListView::mousePressEvent(QMouseEvent *event)
{
    // A press on an entry makes it the current one; a press beside the
    // entries keeps the current entry, which a double-click there removes.
    const bool onEntry = indexAt(event->position().toPoint()).isValid();
    if (onEntry) {
        QTreeView::mousePressEvent(event);
    }
    Q_EMIT MouseDown();
    if (onEntry && event->button() == Qt::LeftButton) {
        Q_EMIT ItemClick();
    }
}

void ListView::mouseMoveEvent(QMouseEvent *event)
{
    // With a button held the view would move its selection along with the
    // pointer; the program's own carrying decides what changes instead.
    if (event->buttons() == Qt::NoButton) {
        QTreeView::mouseMoveEvent(event);
    }
    Q_EMIT MouseMove(event->position().toPoint());
}

void ListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    Q_EMIT MouseUp();
}

void ListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event); // only the left button double-clicks
        return;
    }
    // The second press of a double-click is the double-click alone: no press,
    // no click, so the entry its first click made current is the one removed.
    Q_EMIT DblClick();
}

void ListView::offerDrop(QDropEvent *event)
{
    // Only local files may land here; anything else shows the no-drop pointer.
    if (filelist::DroppedFiles::canDrop(*event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ListView::dragEnterEvent(QDragEnterEvent *event)
{
    offerDrop(event);
}

void ListView::dragMoveEvent(QDragMoveEvent *event)
{
    offerDrop(event);
}

void ListView::dropEvent(QDropEvent *event)
{
    if (!filelist::DroppedFiles::canDrop(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT OLEDragDrop(event->mimeData());
}

} // namespace folioweld::app
