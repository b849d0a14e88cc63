/*
 * The global options dialog pointer and a constructor that only sets the title.
 */
#include "Options.h"

TfrmOptions *frmOptions = nullptr;

TfrmOptions::TfrmOptions(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Options."));
}
