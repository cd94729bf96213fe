// An open-file dialog for tests: answers in the order scripted.
#pragma once

#include "openfiledialog.h"

#include <QList>

namespace folioweld::platform {

class FakeOpenFileDialog final : public OpenFileDialog
{
public:
    QList<QStringList> answers; // consumed in order; unscripted: Cancel
    QStringList titles;         // the title of every dialog shown
    QList<QStringList> filters; // the filters of every dialog shown

    QStringList pickFiles(const QString &title, const QStringList &nameFilters) override
    {
        titles.append(title);
        filters.append(nameFilters);
        return answers.isEmpty() ? QStringList() : answers.takeFirst();
    }
};

} // namespace folioweld::platform
