#include "LoaderWindow.h"
#include "MessageBoxWidgets.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VG2218 Software Loader"));
    MessageBox::installDialogs();
    LoaderWindow frmMain;
    frmMain.show();
    return app.exec();
}
