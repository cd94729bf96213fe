// ListView1: the file list shown as one column of full paths.
#pragma once

#include <QTreeView>

namespace folioweld::filelist {
class FileList;
}

namespace folioweld::app {

class ListView : public QTreeView
{
    Q_OBJECT

public:
    ListView(filelist::FileList &list, QWidget *parent);
    filelist::FileList &list() const { return m_list; }

private:
    filelist::FileList &m_list;
};

} // namespace folioweld::app
