// Takes the loader window's pictures in each of its states, and the information box, against
// vg2218-sim. Usage: loader_screenshots OUTPUT_DIR [FIRMWARE_FILE]
#include "LoaderWindow.h"
#include "MessageBox.h"
#include "SimModule.h"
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

QDir out;

void save(QWidget *w, const char *name)
{
    const QString path = out.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!w->grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Message boxes are shown without blocking, pictured, and answered with OK.
void pictureMessages(const char *name)
{
    MessageBox::setHandler(
        [name](MessageBox::Kind kind, const QString &title, const QString &text) {
            QMessageBox box(kind == MessageBox::Kind::Information ? QMessageBox::Information
                                                                  : QMessageBox::Warning,
                            title, MessageBox::displayText(text), QMessageBox::Ok);
            box.show();
            Wait::processFor(20);
            save(&box, name);
            return MessageBox::Answer::Ok;
        });
}

void grabLater(QWidget *w, int ms, const char *name)
{
    QTimer::singleShot(ms, w, [w, name] { save(w, name); });
}

QString writeSampleFile(const QDir &dir)
{
    QFile f(dir.filePath(QStringLiteral("firmware.hex")));
    if (f.open(QIODevice::WriteOnly))
        for (const QByteArray &line : hexRecords(sampleImage(400)))
            f.write(line + "\r\n");
    return f.fileName();
}

void connectTo(LoaderWindow &frm, const QString &port)
{
    frm.cbCPPort->setEditText(port);
    frm.btnOpenClick();
}

void chooseFile(LoaderWindow &frm, const QString &file)
{
    QTimer::singleShot(0, &frm, [&frm, file] {
        frm.openDialog->selectFile(file);
        static_cast<QDialog *>(frm.openDialog)->accept();
    });
    frm.btnFileNameClick();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    out.setPath(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    out.mkpath(QStringLiteral("."));
    LoaderWindow frm;
    frm.openUrl = [](const QUrl &) {};
    frm.show();
    Wait::processFor(30);
    save(&frm, "loader-1-not-connected");

    {
        SimModule mute({QStringLiteral("--fault"), QStringLiteral("enter=silent")});
        pictureMessages("loader-no-responce");
        grabLater(&frm, 1000, "loader-2-connecting");
        connectTo(frm, mute.portName);
    }

    SimModule sim({QStringLiteral("--pace")});
    pictureMessages("loader-information");
    connectTo(frm, sim.portName);
    Wait::processFor(30);
    save(&frm, "loader-3-connected");
    frm.imgInfoClick();

    chooseFile(frm, argc > 2 ? QString::fromLocal8Bit(argv[2]) : writeSampleFile(out));
    save(&frm, "loader-3b-file-chosen");
    pictureMessages("loader-result");
    grabLater(&frm, 700, "loader-4-programming");
    frm.btnNextClick();
    Wait::processFor(250); // the spinner comes to rest
    save(&frm, "loader-5-finished");
    QFile::remove(out.filePath(QStringLiteral("firmware.hex")));
    return 0;
}
