// Text1 as the output folder sees it: a line edit whose changes the window
// reports as the box's change event.
#pragma once

#include "join/outputfolder.h"

#include <QLineEdit>

namespace folioweld::app {

class LineEditFolderBox final : public join::FolderBox
{
public:
    explicit LineEditFolderBox(QLineEdit &edit)
        : m_edit(edit)
    {
    }
    QString text() const override { return m_edit.text(); }
    void setText(const QString &text) override { m_edit.setText(text); }

private:
    QLineEdit &m_edit;
};

} // namespace folioweld::app
