#pragma once

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class InstrumentLink;
class MainWindow;

// The instrument list: one drawn row per discovered instrument, refresh, configuration,
// connect and disconnect; owns the switch between the connected and disconnected program.
class InstrumentListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InstrumentListDialog(QWidget *parent = nullptr);

    void gui(bool connected);
    void connectionChanged(bool connected);

    void formShow();
    void btnEthScanClick();
    void btnConfigClick();
    void btnConnectClick();
    void btnOKClick();
    void gridDevicesSelectCell(int row);
    // Applies the Connect-button rule to the entry at Selected.
    void updateConnectButton();
    // The grid's current row (the instrument the user picked), -1 when none.
    int currentRow() const;
    // Makes the grid's row count follow the instrument table.
    void syncRows();

    QGroupBox *groupBox2 = nullptr;
    QTableWidget *gridDevices = nullptr;
    QPushButton *btnEthScan = nullptr;
    QPushButton *btnConfig = nullptr;
    QPushButton *btnConnect = nullptr;
    QPushButton *btnOK = nullptr;
    QLabel *pnlConnect = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    InstrumentLink *finder() const;
    void userConnect();
    void userDisconnect();
    void finishConnect();
    void socketReset();
    void resetLink();
    void readBack();
    void resetToDisconnected();
};

// The state read-back after a login: the fixed sequence of queries and what their answers do
// to the main window. step() is called after each of the 17 stages.
void readBackStages(InstrumentLink &nf, MainWindow &main, const std::function<void()> &step);

extern InstrumentListDialog *frmEthDevices;
