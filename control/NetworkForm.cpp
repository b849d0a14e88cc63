/*
 * The global configuration dialog pointer and a constructor that only sets the window title.
 */
#include "NetworkForm.h"

TfrmEthConfig *frmEthConfig = nullptr;

TfrmEthConfig::TfrmEthConfig(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Instrument Configuration"));
}
