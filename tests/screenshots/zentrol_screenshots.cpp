// Takes PNG pictures of Zentrol's windows against simulated instruments:
//   zentrol_screenshots OUTPUT_DIR INSTRUMENT_FILE
// It runs inside the lab (scripts/screenshots.sh), on a virtual X display.
#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "FindWidget.h"
#include "Fonts.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LabSim.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "NetworkConfigDialog.h"
#include "OptionsDialog.h"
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

// Output directory, set in main before any picture is taken.
QString g_out;

// A failed save is reported on stderr and does not stop the run; each saved path goes to stdout,
// one per line.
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
    // Both arguments are required; the QApplication already exists, but nothing else has been done
    // before this returns 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: zentrol_screenshots OUTPUT_DIR INSTRUMENT_FILE\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    // A temporary home for config and runtime files keeps settings out of the real user's;
    // owner-only permissions are set because Qt warns about a runtime directory with looser ones.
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
    // An ip= line sets the current address, and each later iface= line puts that address with /24
    // on the named interface; iface= lines before any ip= line are skipped.
    for (const QString &line : instruments.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("ip=")))
            ip = line.mid(3).trimmed();
        else if (line.startsWith(QLatin1String("iface=")) && !ip.isEmpty())
            LabSim::addAddress(ip + QStringLiteral("/24"), line.mid(6).trimmed());
    }
    LabSim sim;
    // Exits with 1 and shows what the simulator printed.
    if (!sim.start(instruments)) {
        std::fprintf(stderr, "vg7100-sim did not start: %s\n", qPrintable(sim.output()));
        return 1;
    }
    // Message boxes are answered at once; the pictures are of the windows.
    MessageBox::setHandler(
        [](MessageBox::Kind, const QString &, const QString &) { return MessageBox::Answer::Ok; });
    // Must come before any program() call; destroyProgram at the end is its pair.
    createProgram();
    program()->mainWindow()->show();
    program()->mainWindow()->showInstrumentList();
    program()->instrumentList()->refreshList();
    shoot(program()->instrumentList(), "list-extended");
    // Extended info is switched off and the list redrawn for the compact picture, then switched
    // back on.
    program()->listOptions().extendedInfo = false;
    program()->instrumentList()->updateForConnection(false);
    shoot(program()->instrumentList(), "list-compact");
    program()->listOptions().extendedInfo = true;
    program()->instrumentList()->updateForConnection(false);

    program()->instrumentList()->pickRow(2); // the DHCP instrument
    program()->instrumentList()->configDialog()->show();
    // The same dialog is pictured with the DHCP box ticked and then unticked.
    child<QCheckBox>(program()->instrumentList()->configDialog(), "dhcpCheck")->setChecked(true);
    shoot(program()->instrumentList()->configDialog(), "config-dhcp-on");
    child<QCheckBox>(program()->instrumentList()->configDialog(), "dhcpCheck")->setChecked(false);
    shoot(program()->instrumentList()->configDialog(), "config-dhcp-off");
    program()->instrumentList()->configDialog()->hide();

    // The fields are filled only for the picture; the dialog is hidden before connecting.
    child<QLineEdit>(program()->loginDialog(), "userEdit")->setText(QStringLiteral("admin"));
    child<QLineEdit>(program()->loginDialog(), "passwordEdit")->setText(QStringLiteral("vg7100"));
    shoot(program()->loginDialog(), "login");
    program()->loginDialog()->hide();

    program()->instrumentList()->pickRow(0);
    // Queued before connectOrDisconnect, which asks for the login.
    answerLoginOnce(QStringLiteral("admin"), QStringLiteral("vg7100"));
    program()->instrumentList()->connectOrDisconnect();
    shoot(program()->mainWindow(), "main-connected");
    program()->mainWindow()->resize(900, program()->mainWindow()->height());
    shoot(program()->mainWindow(), "main-connected-wide");
    // Back to 682 by 255 after the wide picture, so later pictures use that size.
    program()->mainWindow()->resize(682, 255);
    shoot(program()->debugLog(), "debug-log");
    program()->debugLog()->hide();
    shoot(program()->optionsDialog(), "options");
    program()->optionsDialog()->hide();
    program()->aboutDialog()->show();
    // The result is not checked; after 300 the picture is taken whether the speed has appeared or
    // not.
    Wait::until(
        [] { return !child<QLabel>(program()->aboutDialog(), "speedLabel")->text().isEmpty(); },
        300);
    shoot(program()->aboutDialog(), "about");
    program()->aboutDialog()->hide();

    // The instrument is disconnected before the program is torn down.
    program()->mainWindow()->disconnectInstrument();
    destroyProgram();
    return 0;
}
