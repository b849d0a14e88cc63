/*
 * Creates the program's windows with the main window first, because every other window takes it as
 * parent, and tears them all down by deleting it.
 */
#include "Program.h"

#include "About.h"
#include "DebugForm.h"
#include "Main.h"
#include "NetworkDevicesForm.h"
#include "NetworkForm.h"
#include "NetworkPass.h"
#include "Options.h"

#include <QApplication>

void CreateProgram()
{
    QApplication::setApplicationName(QStringLiteral("Zentrol"));
    // No parent: the main window is the top level that owns the rest.
    frmMain = new TfrmMain;
    frmEthPass = new TfrmEthPass(frmMain);
    frmEthDevices = new TfrmEthDevices(frmMain);
    frmEthConfig = new TfrmEthConfig(frmMain);
    frmOptions = new TfrmOptions(frmMain);
    frmAbout = new TfrmAbout(frmMain);
    frmDebug = new TfrmDebug(frmMain);
}

void DestroyProgram()
{
    // The secondary windows are children of the main window and go with it.
    delete frmMain;
    // Nulling every global leaves no pointer to the deleted windows.
    frmMain = nullptr;
    frmEthPass = nullptr;
    frmEthDevices = nullptr;
    frmEthConfig = nullptr;
    frmOptions = nullptr;
    frmAbout = nullptr;
    frmDebug = nullptr;
}
