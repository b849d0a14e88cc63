/*
 * The instrument list dialog. It reaches the link object through the main window rather than
 * owning one.
 */
#include "NetworkDevicesForm.h"

#include "Main.h"
#include "NetFinderUnit.h"

TfrmEthDevices *frmEthDevices = nullptr;

TfrmEthDevices::TfrmEthDevices(QWidget *parent)
    : QDialog(parent)
{
}
void TfrmEthDevices::GUI(bool) {}
void TfrmEthDevices::ConnectionChanged(bool) {}
void TfrmEthDevices::FormShow() {}
void TfrmEthDevices::btnEthScanClick() {}
void TfrmEthDevices::btnConfigClick() {}
void TfrmEthDevices::btnConnectClick() {}
void TfrmEthDevices::btnOKClick() {}
void TfrmEthDevices::gridDevicesSelectCell(int) {}
void TfrmEthDevices::UpdateConnectButton() {}
int TfrmEthDevices::CurrentRow() const
{
    // Reports no selected row regardless of the grid, the same value UDPRead uses when no row
    // source is set.
    return -1;
}
void TfrmEthDevices::SyncRows() {}
void TfrmEthDevices::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}
TNetFinder *TfrmEthDevices::finder() const
{
    // Null until CreateProgram has made the main window, and again after DestroyProgram, so
    // callers must check.
    return frmMain ? frmMain->NetFinder : nullptr;
}
