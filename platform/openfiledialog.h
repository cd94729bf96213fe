// The open-file dialog that picks one or several files.
#pragma once

#include <QString>
#include <QStringList>

namespace folioweld::platform {

class OpenFileDialog
{
public:
    virtual ~OpenFileDialog() = default;
    // Shows the dialog with multiple selection. filters are "Name (*.a *.b)"
    // entries; the choice the user made last is kept while the program runs.
    // Returns the picked files as full paths in the dialog's order, or an empty
    // list when the user cancels.
    virtual QStringList pickFiles(const QString &title, const QStringList &filters) = 0;
};

} // namespace folioweld::platform
