// Text1 as the user sees it: a line edit that takes a folder dropped from the
// file manager as the folder's plain path, with one "/" at its end as the
// browse button leaves it; other URLs are refused, plain text drops as ever.
#pragma once

#include <QLineEdit>

#include <optional>

class QMimeData;

namespace folioweld::app {

class FolderLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // The local folder that data carries as its only URL, if any.
    static std::optional<QString> droppedFolder(const QMimeData &data);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Accepts a folder, refuses other URLs; false when the drop is plain text.
    bool offerFolder(QDropEvent *event);
};

} // namespace folioweld::app
