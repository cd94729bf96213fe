// ListView1: the file list shown as one column of full paths. It reports its
// own key, mouse and click events as the program's handlers know them, and
// gives the list-editing commands its current entry, hit test and pointer.
#pragma once

#include "filelist/listcontrol.h"

#include <QMimeData>
#include <QTimer>
#include <QTreeView>

namespace folioweld::filelist {
class FileList;
}

namespace folioweld::app {

class ListView : public QTreeView, public filelist::ListControl
{
    Q_OBJECT
    Q_PROPERTY(int MousePointer READ listPointer)

public:
    ListView(filelist::FileList &list, QWidget *parent);
    filelist::FileList &list() const { return m_list; }

    int currentPosition() const override;
    void select(int position) override;
    void ensureVisible(int position) override;
    void takeFocus() override;
    int hitTest(QPoint point) const override;
    int topPosition() const override;
    QPoint fromScreen(QPoint screenPoint) const override;
    int entriesHeight() const override;
    void showPointerPicture(const QString &pictureFile) override;
    void setListPointer(int value) override;
    // 0 default, 1 arrow, 99 the drag picture.
    int listPointer() const { return m_pointer; }

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    // Every key pressed while the list has the focus, as a Qt::Key.
    void KeyDown(int key);
    void DblClick();
    // A press of the left button on an entry, after it became the current one.
    void ItemClick();
    void MouseDown();
    // The pointer moved over the list, at point in the list's own coordinates.
    void MouseMove(QPoint point);
    void MouseUp();
    // Files or folders dropped onto the list from the file manager.
    void OLEDragDrop(const QMimeData *data);

protected:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QModelIndex entryAt(int position) const;
    void offerDrop(QDropEvent *event);
    void catchUpWithAppends();

    filelist::FileList &m_list;
    int m_pointer = 0;
    QTimer m_appendLayout; // lays out the rows appended since the last layout
};

} // namespace folioweld::app
