/*
 * Implements every pure virtual of QAbstractItemModel with empty answers: zero rows and columns,
 * invalid indexes, and invalid variants for data and headers.
 */
#include "findatalist.h"

finDataList::finDataList(QObject *parent)
    : QAbstractItemModel(parent)
{}

// An invalid index for every request agrees with the zero counts, so a view never reaches data.
QModelIndex finDataList::index(int row, int column, const QModelIndex &parent) const
{
    Q_UNUSED(row)
    Q_UNUSED(column)
    Q_UNUSED(parent)
    return QModelIndex();
}

QModelIndex finDataList::parent(const QModelIndex &child) const
{
    Q_UNUSED(child)
    return QModelIndex();
}

int finDataList::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 0;
}

int finDataList::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 0;
}

QVariant finDataList::data(const QModelIndex &index, int role) const
{
    Q_UNUSED(index)
    Q_UNUSED(role)
    return QVariant();
}

QVariant finDataList::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(section)
    Q_UNUSED(orientation)
    Q_UNUSED(role)
    return QVariant();
}
