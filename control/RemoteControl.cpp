/*
 * A remote-control object owned by the main window; Start reports success without writing the
 * error text.
 */
#include "RemoteControl.h"

#include "Main.h"

TRemoteControl::TRemoteControl(TfrmMain *owner)
    : QObject(owner)
{
}

bool TRemoteControl::Start(QString *)
{
    return true;
}
