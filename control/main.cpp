/*
 * Installs the dialog message boxes, shows the main window, and destroys the application object
 * before QApplication.
 */
#include "MainWindow.h"
#include "MessageBoxWidgets.h"
#include "ZentrolApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MessageBox::installDialogs();
    int rc = 0;
    {
        ZentrolApp zentrol;
        zentrol.mainWindow()->show();
        rc = application.exec();
    }
    return rc;
}
