// The ordered list of input files that a join consumes, shown by ListView1.
// Positions count from 1; any text is accepted, duplicates included.
#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace folioweld::filelist {

class FileList : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Appends an entry at position Count() + 1.
    void Add(const QString &text);
    // Inserts an entry at position (1 to Count() + 1); later entries move down.
    // Throws app::Failure for a position outside that range.
    void Add(int position, const QString &text);
    // Removes the entry at position (1 to Count()); throws app::Failure outside.
    void Remove(int position);
    void Clear();
    int Count() const { return static_cast<int>(m_texts.size()); }
    // The text of the entry at position (1 to Count()); throws app::Failure outside.
    QString Text(int position) const;
    // Replaces the text of the entry at position; throws app::Failure outside.
    void SetText(int position, const QString &text);
    // Moves the entry at from to position to (both 1 to Count()); the entries
    // between move one place toward from, in their order. Throws app::Failure outside.
    void Move(int from, int to);
    // Every entry's text, in list order.
    QStringList paths() const { return m_texts; }
    // True when some entry's text equals text exactly (case-sensitive).
    bool FileListContains(const QString &text) const;

    // The single column header; empty until start-up adds it.
    void AddColumnHeader(const QString &text);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void checkPosition(int position, int last) const;

    QStringList m_texts;
    QString m_columnHeader;
};

} // namespace folioweld::filelist
