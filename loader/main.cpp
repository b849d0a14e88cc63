#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VG2218 Software Loader"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("VG2218 Software Loader"));
    window.resize(543, 300);
    window.show();
    return app.exec();
}
