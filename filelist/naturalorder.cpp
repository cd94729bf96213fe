#include "naturalorder.h"

namespace folioweld::filelist {
namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The run of digits that starts at position, without its leading zeros; position moves past it.
QStringView digitRun(QStringView text, qsizetype &position)
{
    while (position < text.size() && text[position] == u'0') {
        ++position;
    }
    const qsizetype start = position;
    while (position < text.size() && isDigit(text[position])) {
        ++position;
    }
    return text.sliced(start, position - start);
}

// Two runs of digits by their value: the longer run (without leading zeros) is the larger number.
int compareNumbers(QStringView left, QStringView right)
{
    if (left.size() != right.size()) {
        return left.size() < right.size() ? -1 : 1;
    }
    return left.compare(right);
}

} // namespace

QString naturalSortKey(const QString &name)
{
    return name.toCaseFolded();
}

int naturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int order = compareNumbers(digitRun(a, i), digitRun(b, j))) {
                return order;
            }
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j] ? -1 : 1;
        }
        ++i;
        ++j;
    }
    return (i < a.size()) - (j < b.size());
}

} // namespace folioweld::filelist
