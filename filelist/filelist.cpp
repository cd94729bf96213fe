/*
 * Keeps the entries in a QStringList and exposes them as a one-column Qt list model. Public
 * positions count from 1 and map to row position - 1. Each change is wrapped in the matching
 * begin/end model notification, so attached views stay in step. checkPosition guards every indexed
 * call by throwing app::Failure.
 */
#include "filelist.h"

#include "app/core/failure.h"

namespace folioweld::filelist {

void FileList::Add(const QString &text)
{
    Add(Count() + 1, text);
}

void FileList::Add(int position, const QString &text)
{
    // Count() + 1 is allowed so that an insert can append: with 3 entries, positions 1 to 4 are
    // valid.
    checkPosition(position, Count() + 1);
    beginInsertRows({}, position - 1, position - 1);
    m_texts.insert(position - 1, text);
    endInsertRows();
}

void FileList::Remove(int position)
{
    checkPosition(position, Count());
    beginRemoveRows({}, position - 1, position - 1);
    m_texts.removeAt(position - 1);
    endRemoveRows();
}

void FileList::Clear()
{
    beginResetModel();
    m_texts.clear();
    endResetModel();
}

QString FileList::Text(int position) const
{
    checkPosition(position, Count());
    return m_texts.at(position - 1);
}

void FileList::SetText(int position, const QString &text)
{
    checkPosition(position, Count());
    m_texts[position - 1] = text;
    const QModelIndex changed = index(position - 1);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void FileList::Move(int from, int to)
{
    checkPosition(from, Count());
    checkPosition(to, Count());
    if (from == to) {
        return;
    }
    // The model names the row before which the entry lands, counted before the move.
    beginMoveRows({}, from - 1, from - 1, {}, to > from ? to : to - 1);
    m_texts.move(from - 1, to - 1);
    endMoveRows();
}

bool FileList::FileListContains(const QString &text) const
{
    return m_texts.contains(text);
}

void FileList::AddColumnHeader(const QString &text)
{
    m_columnHeader = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

int FileList::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no child rows.
    return parent.isValid() ? 0 : Count();
}

QVariant FileList::data(const QModelIndex &index, int role) const
{
    // The display and tooltip roles both give the full text; other roles and rows past the end
    // give an invalid QVariant.
    if (!index.isValid() || index.row() >= Count() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return m_texts.at(index.row());
}

QVariant FileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return m_columnHeader;
}

void FileList::checkPosition(int position, int last) const
{
    if (position < 1 || position > last) {
        // The message gives Count(), not last: Add(5, …) on 3 entries says the list holds 3.
        throw app::Failure(QStringLiteral("The file list has no position %1: it holds %2 entries.").arg(position).arg(Count()));
    }
}

} // namespace folioweld::filelist
