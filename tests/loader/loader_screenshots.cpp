// Takes the loader window's pictures in each of its states, and the information box, against
// vg2218-sim. Usage: loader_screenshots OUTPUT_DIR [FIRMWARE_FILE]
#include "FindWidget.h"
#include "LoaderWindow.h"
#include "MessageBox.h"
#include "SerialLink.h"
#include "SimModule.h"
#include "UpdateCheck.h"
#include "Wait.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace {

// Set in main before any picture is saved.
QDir out;

void save(QWidget *w, const char *name)
{
    const QString path = out.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    // Each saved path is printed to stdout and each failed save to stderr; the run goes on either
    // way.
    if (!w->grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Message boxes are shown without blocking, pictured, and answered with OK.
void pictureMessages(const char *name)
{
    // Each call replaces the handler set before it, so a message is pictured under the name set
    // last; the captured pointer needs a name that lives as long as the handler, as the string
    // literals here do.
    MessageBox::setHandler(
        [name](MessageBox::Kind kind, const QString &title, const QString &text) {
            QMessageBox box(kind == MessageBox::Kind::Information ? QMessageBox::Information
                                                                  : QMessageBox::Warning,
                            title, MessageBox::displayText(text), QMessageBox::Ok);
            box.show();
            // Gives the box time to lay out and paint before it is grabbed.
            Wait::processFor(20);
            save(&box, name);
            return MessageBox::Answer::Ok;
        });
}

void grabLater(QWidget *w, int ms, const char *name)
{
    // The picture is taken from the event loop 'ms' milliseconds later, so a state that lasts only
    // while a later call runs can still be pictured; parenting the timer to the widget drops it if
    // the widget goes first.
    QTimer::singleShot(ms, w, [w, name] { save(w, name); });
}

QString writeSampleFile(const QDir &dir)
{
    // If the file cannot be opened nothing is written, but its name is still returned;
    // sampleImage(400) gives 400 data records starting at 0xFFC0.
    QFile f(dir.filePath(QStringLiteral("firmware.hex")));
    if (f.open(QIODevice::WriteOnly))
        for (const QByteArray &line : hexRecords(sampleImage(400)))
            f.write(line + "\r\n");
    return f.fileName();
}

void connectTo(LoaderWindow &window, const QString &port)
{
    child<QComboBox>(window, "portCombo")->setEditText(port);
    window.toggleConnection();
}

void chooseFile(LoaderWindow &window, const QString &file)
{
    auto *dialog = child<QFileDialog>(window, "fileDialog");
    // The select and accept are queued on a zero timer, so they run from the event loop after
    // window.chooseFile() has started, rather than before the dialog is in use.
    QTimer::singleShot(0, &window, [dialog, file] {
        dialog->selectFile(file);
        static_cast<QDialog *>(dialog)->accept();
    });
    window.chooseFile();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    out.setPath(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    out.mkpath(QStringLiteral("."));
    SerialLink link;
    UpdateCheck updateCheck;
    LoaderWindow window(link, updateCheck);
    window.setUrlOpener([](const QUrl &) {});
    window.show();
    Wait::processFor(30);
    save(&window, "loader-1-not-connected");

    {
        // This module lives only to the end of the block, so its process is killed before the next
        // module is started.
        SimModule mute({QStringLiteral("--fault"), QStringLiteral("enter=silent")});
        pictureMessages("loader-no-responce");
        grabLater(&window, 1000, "loader-2-connecting");
        connectTo(window, mute.portName());
    }

    SimModule sim({QStringLiteral("--pace")});
    pictureMessages("loader-information");
    connectTo(window, sim.portName());
    Wait::processFor(30);
    save(&window, "loader-3-connected");
    window.showModuleInformation();

    // A firmware file given as the second argument is used; otherwise a sample file is written
    // into the output directory.
    chooseFile(window, argc > 2 ? QString::fromLocal8Bit(argv[2]) : writeSampleFile(out));
    save(&window, "loader-3b-file-chosen");
    pictureMessages("loader-result");
    grabLater(&window, 700, "loader-4-programming");
    window.startProgramming();
    Wait::processFor(250); // the spinner comes to rest
    save(&window, "loader-5-finished");
    // Only the generated sample file lives at this path, so a file named on the command line is
    // left alone.
    QFile::remove(out.filePath(QStringLiteral("firmware.hex")));
    return 0;
}
