// Takes PNG pictures of Zentrol's windows against simulated instruments:
//   zentrol_screenshots OUTPUT_DIR INSTRUMENT_FILE
// It runs inside the lab (scripts/screenshots.sh), on a virtual X display.
#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LabSim.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "NetworkConfigDialog.h"
#include "OptionsDialog.h"
#include "Program.h"
#include "Wait.h"
#include "WindowTestKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

QString g_out;

void shoot(QWidget *w, const char *name)
{
    w->show();
    w->raise();
    Wait::processFor(15); // let the window system map and paint it
    const QString path = g_out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (w->grab().save(path))
        std::printf("%s\n", qPrintable(path));
    else
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: zentrol_screenshots OUTPUT_DIR INSTRUMENT_FILE\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QString instruments = QString::fromUtf8(file.readAll());
    // Each instrument's address on its segment, so that its Telnet server can be reached.
    QString ip;
    for (const QString &line : instruments.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("ip=")))
            ip = line.mid(3).trimmed();
        else if (line.startsWith(QLatin1String("iface=")) && !ip.isEmpty())
            LabSim::addAddress(ip + QStringLiteral("/24"), line.mid(6).trimmed());
    }
    LabSim sim;
    if (!sim.start(instruments)) {
        std::fprintf(stderr, "vg7100-sim did not start: %s\n", qPrintable(sim.output()));
        return 1;
    }
    // Message boxes are answered at once; the pictures are of the windows.
    MessageBox::setHandler(
        [](MessageBox::Kind, const QString &, const QString &) { return MessageBox::Answer::Ok; });
    createProgram();
    frmMain->show();
    frmMain->mnuNetFinderClick();
    frmEthDevices->btnEthScanClick();
    shoot(frmEthDevices, "list-extended");
    frmMain->extendedInfo = false;
    frmEthDevices->gui(false);
    shoot(frmEthDevices, "list-compact");
    frmMain->extendedInfo = true;
    frmEthDevices->gui(false);

    frmEthDevices->gridDevices->setCurrentCell(2, 0); // the DHCP instrument
    frmEthConfig->show();
    frmEthConfig->chkDHCP->setChecked(true);
    shoot(frmEthConfig, "config-dhcp-on");
    frmEthConfig->chkDHCP->setChecked(false);
    shoot(frmEthConfig, "config-dhcp-off");
    frmEthConfig->hide();

    frmEthPass->editName->setText(QStringLiteral("admin"));
    frmEthPass->editPass->setText(QStringLiteral("vg7100"));
    shoot(frmEthPass, "login");
    frmEthPass->hide();

    frmEthDevices->gridDevices->setCurrentCell(0, 0);
    answerLoginOnce(QStringLiteral("admin"), QStringLiteral("vg7100"));
    frmEthDevices->btnConnectClick();
    shoot(frmMain, "main-connected");
    frmMain->resize(900, frmMain->height());
    shoot(frmMain, "main-connected-wide");
    frmMain->resize(682, 255);
    shoot(frmDebug, "debug-log");
    frmDebug->hide();
    shoot(frmOptions, "options");
    frmOptions->hide();
    frmAbout->show();
    Wait::until([] { return !frmAbout->lblSpeed->text().isEmpty(); }, 300);
    shoot(frmAbout, "about");
    frmAbout->hide();

    frmMain->mnuDisconnectClick();
    destroyProgram();
    return 0;
}
