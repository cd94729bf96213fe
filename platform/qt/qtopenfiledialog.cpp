/*
 * Shows a QFileDialog that opens one or several existing files. For later showings by the same
 * object, it remembers the filter and the folder last used, even after a cancel.
 */
#include "qtopenfiledialog.h"

#include "qtdialogparent.h"

#include <QFileDialog>

namespace folioweld::platform {

QStringList QtOpenFileDialog::pickFiles(const QString &title, const QStringList &nameFilters, bool multiSelect)
{
    QFileDialog dialog(dialogParent(), title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails); // shows the names as the program states them
    dialog.setNameFilters(nameFilters);
    // Both are empty on the first showing, so Qt's first filter and its own starting folder apply.
    if (!m_lastFilter.isEmpty()) {
        dialog.selectNameFilter(m_lastFilter);
    }
    if (!m_lastFolder.isEmpty()) {
        dialog.setDirectory(m_lastFolder);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The filter is stored as one of this showing's full filters, so that selectNameFilter can
    // find it again next time.
    m_lastFilter = chosenFilter(nameFilters, dialog.selectedNameFilter());
    m_lastFolder = dialog.directory().absolutePath();
    return accepted ? dialog.selectedFiles() : QStringList();
}

QString QtOpenFileDialog::chosenFilter(const QStringList &nameFilters, const QString &shown)
{
    for (const QString &filter : nameFilters) {
        // With details hidden, the dialog may report only the name, e.g. "Pages" for "Pages
        // (*.[hH][tT][mM])", so a filter matches by its full text or by that name followed by "
        // (".
        if (filter == shown || filter.startsWith(shown + QStringLiteral(" ("))) {
            return filter;
        }
    }
    // Text that matches no filter is kept as the dialog reported it.
    return shown;
}

} // namespace folioweld::platform
