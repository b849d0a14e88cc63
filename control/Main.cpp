/*
 * The control program's main window. It owns the TNetFinder and forwards the protocol parsing
 * helpers to the namespace-scope functions of the same names; its event overrides pass straight to
 * QMainWindow.
 */
#include "Main.h"

#include "NetFinderUnit.h"

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
{
    // The finder is parented to the window, so it and its socket are deleted with it; the finder
    // tries to bind the discovery port here.
    NetFinder = new TNetFinder(this);
}
TfrmMain::~TfrmMain() = default;
void TfrmMain::ShowControls(bool) {}
bool TfrmMain::ParseIdentity(const QByteArray &S, TInstrumentInfo &R)
{
    // The leading :: selects the namespace-scope function rather than this member, which would
    // otherwise call itself.
    return ::ParseIdentity(S, R);
}
bool TfrmMain::ParseModuleStatus(const QByteArray &S, TInstrumentInfo &R)
{
    return ::ParseModuleStatus(S, R);
}
int TfrmMain::IndexOfText(const QByteArray &text, const QList<QByteArray> &list)
{
    return ::IndexOfText(text, list);
}
QByteArray TfrmMain::KeepChars(const QByteArray &text, const QByteArray &set)
{
    return ::KeepChars(text, set);
}
// Returns an empty string whatever path is given.
QString TfrmMain::GetFmtFileVersion(const QString &) { return {}; }
void TfrmMain::mnuNetFinderClick() {}
void TfrmMain::mnuDisconnectClick() {}
void TfrmMain::mnuExitClick() {}
void TfrmMain::mnuOptionsClick() {}
void TfrmMain::mnuAboutClick() {}
void TfrmMain::mnuDebugClick() {}
void TfrmMain::trackLCDChange() {}
void TfrmMain::cboGenlockChange() {}
void TfrmMain::cboPresetChange() {}
void TfrmMain::Button1Click() {}
void TfrmMain::btnSendClick() {}
void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
}
void TfrmMain::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
}
void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
}
void TfrmMain::buildControls() {}
void TfrmMain::buildMenu() {}
void TfrmMain::FormCanResize() {}
