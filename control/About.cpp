/*
 * The global About dialog pointer, which CreateProgram sets, and a constructor that only sets the
 * title.
 */
#include "About.h"

TfrmAbout *frmAbout = nullptr;

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About..."));
}
