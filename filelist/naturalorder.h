// The order in which Linux file managers show names: the order of the folder
// walk and of "Add All".
#pragma once

#include <QString>
#include <QStringView>

namespace folioweld::filelist {

// The form of name that naturalCompare compares: name without regard to case.
// Worked out once per name, as a sort compares each name many times.
QString naturalSortKey(const QString &name);

// Negative, zero or positive as the name of key left comes before, with, or
// after that of right: letters without regard to case, a run of digits by its
// value (chapter2 before chapter10), so "a01" and "a1" compare equal. Callers
// that need one order for every name break ties by the names' bytes.
int naturalCompare(QStringView left, QStringView right);

} // namespace folioweld::filelist
