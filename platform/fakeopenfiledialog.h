// An open-file dialog for tests: answers in the order scripted, through the
// same selection text as the real dialog.
#pragma once

#include "openfiledialog.h"

#include <QList>

namespace folioweld::platform {

class FakeOpenFileDialog final : public OpenFileDialog
{
public:
    struct Shown {
        QString title;
        QString filter;
        int flags;
        QString fileName; // as it was set when the dialog opened
        QStringList nameFilters;
        bool multiSelect;
    };
    QList<QStringList> answers; // the picked full paths, consumed in order; unscripted: Cancel
    QList<Shown> shown; // every dialog shown
    QString failure; // when set, showing the dialog fails with this description

protected:
    QStringList pickFiles(const QString &title, const QStringList &nameFilters, bool multiSelect) override
    {
        shown.append({title, filter(), flags(), fileName(), nameFilters, multiSelect});
        if (!failure.isEmpty()) {
            throw app::Failure(failure);
        }
        return answers.isEmpty() ? QStringList() : answers.takeFirst();
    }
};

} // namespace folioweld::platform
