// The open-file dialog as a QFileDialog that remembers the user's last filter and folder.
#pragma once

#include "platform/openfiledialog.h"

namespace folioweld::platform {

class QtOpenFileDialog final : public OpenFileDialog
{
protected:
    QStringList pickFiles(const QString &title, const QStringList &nameFilters, bool multiSelect) override;

private:
    // The dialog names the user's choice as it shows it, without the patterns
    // that it hides, and finds a choice again only by the whole filter.
    static QString chosenFilter(const QStringList &nameFilters, const QString &shown);

    QString m_lastFilter; // the user's last choice, kept for the run of the program
    QString m_lastFolder; // where the dialog was closed, as the platform would remember it
};

} // namespace folioweld::platform
