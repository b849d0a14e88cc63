#include "MainWindow.h"
#include "MessageBoxWidgets.h"
#include "Program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MessageBox::installDialogs();
    CreateProgram();
    frmMain->show();
    const int rc = app.exec();
    DestroyProgram();
    return rc;
}
