#include "MainWindow.h"
#include "MessageBoxWidgets.h"
#include "Program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MessageBox::installDialogs();
    createProgram();
    frmMain->show();
    const int rc = app.exec();
    destroyProgram();
    return rc;
}
