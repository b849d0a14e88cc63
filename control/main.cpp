#include "Main.h"
#include "MessageBoxWidgets.h"
#include "Program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MessageBox::InstallDialogs();
    CreateProgram();
    frmMain->show();
    const int rc = app.exec();
    DestroyProgram();
    return rc;
}
