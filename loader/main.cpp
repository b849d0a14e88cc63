#include "LoaderWindow.h"
#include "MessageBoxWidgets.h"
#include "SerialLink.h"
#include "UpdateCheck.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VG2218 Software Loader"));
    MessageBox::installDialogs();
    // The window is handed the port and the update check; both outlive it.
    SerialLink link;
    UpdateCheck updateCheck;
    LoaderWindow window(link, updateCheck);
    window.show();
    return app.exec();
}
