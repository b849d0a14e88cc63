#pragma once

#include <QAbstractListModel>

class InstrumentLink;

// The instrument table as a list for a view. It always has at least one row, so that an empty
// table shows one empty frame; rows past the table's end carry no data.
class InstrumentListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SerialNumberRole, // 0 when the instrument gives none
        MacAddressRole,
        TelnetPortRole,
        IpAddressRole,
        SubnetMaskRole,
        GatewayRole,
        BubbleRole, // DeviceRows::Bubble
        StateTextRole,
    };

    explicit InstrumentListModel(InstrumentLink *link, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Follows the table: rows are added or taken away, and every row is repainted.
    void refresh();

private:
    InstrumentLink *m_link;
    int m_rows = 1;
};
