/*
 * Presents the link's instrument table to a view as a flat list whose row count is cached in
 * m_rows and never drops below one. data() reads every role straight from the link when asked.
 * refresh(), run on each tableChanged, brings the cached count in line with the table through
 * insert or remove notifications and then repaints every row.
 */
#include "InstrumentListModel.h"

#include "DeviceRows.h"
#include "InstrumentLink.h"

InstrumentListModel::InstrumentListModel(InstrumentLink *link, QObject *parent)
    : QAbstractListModel(parent), m_link(link)
{
    // Clamped to one, so an empty table still has a single row, which data() leaves empty.
    m_rows = std::max(1, m_link->entryCount());
    connect(m_link, &InstrumentLink::tableChanged, this, &InstrumentListModel::refresh);
}

int InstrumentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant InstrumentListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // Rows past the table's end, such as the one filler row of an empty table, get an empty
    // QVariant.
    if (!index.isValid() || !m_link->hasEntry(row))
        return {};
    const InstrumentEntry &entry = m_link->entries()[static_cast<size_t>(row)];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return DeviceRows::title(entry);
    case SerialNumberRole:
        return entry.serialNumber;
    case MacAddressRole:
        return m_link->macAddress(row);
    case TelnetPortRole:
        return m_link->telnetPort(row);
    case IpAddressRole:
        return m_link->ipAddress(row);
    case SubnetMaskRole:
        return m_link->subnetMask(row);
    case GatewayRole:
        return m_link->gateway(row);
    case BubbleRole:
        return static_cast<int>(DeviceRows::bubbleFor(entry.state));
    case StateTextRole:
        return DeviceRows::stateText(entry.state);
    default:
        return {};
    }
}

void InstrumentListModel::refresh()
{
    const int rows = std::max(1, m_link->entryCount());
    // Only the difference is announced. Going from 1 to 4 rows inserts rows 1 to 3, and going from
    // 4 to 2 removes rows 2 and 3. m_rows changes between begin and end so views read the new
    // count.
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    // Rows that were kept may hold new content, so all of them are reported changed, even when the
    // count stays the same.
    emit dataChanged(index(0), index(m_rows - 1));
}
