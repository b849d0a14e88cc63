// Loading and saving the windows' settings.
#include "DebugForm.h"
#include "Main.h"

void TfrmMain::LoadSettings() {}
void TfrmMain::SaveSettings() {}
void TfrmDebug::ReadPlacement()
{
    setGeometry(10, 10, 640, 480);
}
void TfrmDebug::WritePlacement() {}
