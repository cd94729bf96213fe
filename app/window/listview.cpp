#include "listview.h"

#include "filelist/filelist.h"

#include <QHeaderView>

namespace folioweld::app {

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
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

} // namespace folioweld::app
