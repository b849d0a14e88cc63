#include "LocalHttp.h"
#include "LoaderWindow.h"
#include "MessageBox.h"
#include "SimModule.h"
#include "Wait.h"

#include "QtPrinters.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Kind = MessageBox::Kind;
using Shown = std::pair<Kind, QString>;

const QString NotConnected = QStringLiteral("VG2218 Firmware Loader - Not Connected");
const QString NoResponce = QStringLiteral(
    "No responce from VG2218.\r\rPlease check the connection and restart the VG7100.\rPlease "
    "reconnect within 15 seconds after the VG7100 is restarted.");
const QString NotAvailable = QStringLiteral(
    "The port is not available, it could be in use by another program.\rPlease select another "
    "port.");

QString connectedInfo(const QString &bootloader)
{
    return MessageBox::displayText(
        QStringLiteral("Connected using %1.\rSelect a file and press start to update the firmware.")
            .arg(bootloader));
}

class LoaderWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = MessageBox::setHandler([this](Kind k, const QString &, const QString &t) {
            messages.append({k, t});
            return MessageBox::Answer::Ok;
        });
        frm.ListPorts = [this] { return ports; };
        frm.OpenUrl = [this](const QUrl &url) { opened << url.toString(); };
        frm.show();
    }
    void TearDown() override
    {
        frm.CP.Close();
        MessageBox::setHandler(previous);
    }

    void connectTo(const QString &port)
    {
        frm.cbCPPort->setEditText(port);
        ASSERT_TRUE(frm.btnOpen->isEnabled());
        frm.btnOpenClick();
    }

    // Picks the file in the open dialog, as the user would.
    void chooseFile(const QString &path)
    {
        QTimer::singleShot(0, &frm, [this, path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        frm.btnFileNameClick();
    }

    QString writeFirmware(const std::map<quint32, quint8> &image)
    {
        QFile f(dir.filePath("fw.hex"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &line : HexRecords(image))
            f.write(line + "\r\n");
        return f.fileName();
    }

    // The one frame shown, or 0 when not exactly one is.
    int visibleFrame() const
    {
        int shown = 0;
        for (int i = 0; i < 7; ++i)
            if (!frm.imgSpin[i]->isHidden())
                shown = shown ? -1 : i + 1;
        return shown < 0 ? 0 : shown;
    }

    void expectNotConnected()
    {
        EXPECT_EQ(frm.windowTitle(), NotConnected);
        EXPECT_EQ(frm.btnOpen->text(), "Connect");
        EXPECT_TRUE(frm.btnOpen->isEnabled());
        EXPECT_TRUE(frm.cbCPPort->isEnabled());
        EXPECT_TRUE(frm.btnRefresh->isEnabled());
        EXPECT_TRUE(frm.grpFile->isHidden());
        EXPECT_TRUE(frm.grpStatus->isHidden());
        EXPECT_TRUE(frm.imgInfo->isHidden());
        EXPECT_FALSE(frm.CP.IsOpen());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the normal cursor is back";
        EXPECT_TRUE(Wait::until([this] { return !frm.tmrSpin.isActive(); }, 300));
        EXPECT_EQ(visibleFrame(), 1);
    }

    void expectConnected(const QString &port)
    {
        EXPECT_EQ(frm.windowTitle(), "VG2218 Firmware Loader - Connected on " + port);
        EXPECT_EQ(frm.btnOpen->text(), "Disconnect");
        EXPECT_TRUE(frm.btnOpen->isEnabled());
        EXPECT_FALSE(frm.cbCPPort->isEnabled());
        EXPECT_FALSE(frm.btnRefresh->isEnabled());
        EXPECT_FALSE(frm.grpFile->isHidden());
        EXPECT_FALSE(frm.grpStatus->isHidden());
        EXPECT_TRUE(frm.CP.IsOpen());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    ::LoaderWindow::PortList ports;
    ::LoaderWindow frm;
    QTemporaryDir dir;
    QList<Shown> messages;
    QStringList opened;
    MessageBox::Handler previous;
};

TEST_F(LoaderWindowTest, SpinnerTurnsFourteenTicksAndStopsOnlyOnTheRestFrame)
{
    EXPECT_EQ(visibleFrame(), 1);
    frm.tmrSpin.start();
    QList<int> frames;
    for (int i = 0; i < 16; ++i) {
        frm.tmrSpinTimer();
        frames << visibleFrame();
    }
    EXPECT_EQ(frames, QList<int>({2, 3, 4, 5, 6, 7, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3}));

    // A stop asked for on frame 3 waits for the rest frame.
    frm.StopSpin = true;
    for (int frame = 4; frame <= 7; ++frame) {
        frm.tmrSpinTimer();
        EXPECT_EQ(visibleFrame(), frame);
        EXPECT_TRUE(frm.tmrSpin.isActive());
    }
    frm.tmrSpinTimer();
    EXPECT_EQ(visibleFrame(), 1);
    EXPECT_FALSE(frm.tmrSpin.isActive());
    EXPECT_FALSE(frm.StopSpin);

    // The count goes on where it stopped: a new start begins on the rest frame.
    frm.tmrSpin.start();
    frm.tmrSpinTimer();
    EXPECT_EQ(frm.tmrSpinTag, 9);
    EXPECT_EQ(visibleFrame(), 1);
}

TEST_F(LoaderWindowTest, StartsNotConnectedWithSortedPortsAndConnectDisabled)
{
    ports = {{"COM1", "Built-in"}, {"COM10", "FT232R USB UART (FTDI)"}, {"COM2", ""}};
    frm.btnRefreshClick();
    ASSERT_EQ(frm.cbCPPort->count(), 3);
    EXPECT_EQ(frm.cbCPPort->itemText(1), "COM2");
    EXPECT_EQ(frm.cbCPPort->itemText(2), "COM10");
    EXPECT_EQ(frm.cbCPPort->itemData(2, Qt::ToolTipRole).toString(), "FT232R USB UART (FTDI)");
    EXPECT_EQ(frm.windowTitle(), NotConnected);
    EXPECT_EQ(frm.lblInfo->text(),
              "VG2218 Firmware Loader.\nPlease select a serial port and "
              "press connect.");
    EXPECT_EQ(frm.width(), 543);
    EXPECT_FALSE(frm.btnOpen->isEnabled()) << "no port chosen yet";
    EXPECT_FALSE(frm.btnNext->isEnabled());
    EXPECT_TRUE(frm.grpFile->isHidden());
    EXPECT_TRUE(frm.lblVer->text().startsWith("Version "));
    EXPECT_EQ(frm.bvlVer->x(), frm.lblVer->x() + frm.lblVer->width() + 5);
    EXPECT_EQ(frm.bvlVer->x() + frm.bvlVer->width(), frm.width() - 1);

    frm.cbCPPort->setCurrentIndex(2);
    EXPECT_TRUE(frm.btnOpen->isEnabled());
    EXPECT_EQ(frm.cbCPPort->toolTip(), "FT232R USB UART (FTDI)");
    // A refresh keeps the choice.
    frm.btnRefreshClick();
    EXPECT_EQ(frm.cbCPPort->currentText(), "COM10");
    EXPECT_TRUE(frm.btnOpen->isEnabled());
    frm.cbCPPort->setEditText("");
    EXPECT_FALSE(frm.btnOpen->isEnabled()) << "nothing to connect to";
}

struct RefusalCase
{
    const char *name;
    QStringList simArgs; // empty: no module, and a port that does not exist
    QString warning;
    friend void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }
};

class ConnectRefused : public LoaderWindowTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ConnectRefused, WarnsAndGoesBackToNotConnected)
{
    std::unique_ptr<SimModule> sim;
    QString port = dir.filePath("ttyMissing");
    if (!GetParam().simArgs.isEmpty()) {
        sim = std::make_unique<SimModule>(GetParam().simArgs);
        ASSERT_TRUE(sim->Started());
        port = sim->PortName;
    }
    connectTo(port);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, Kind::Warning);
    EXPECT_TRUE(messages[0].second.startsWith(GetParam().warning))
        << messages[0].second.toStdString();
    expectNotConnected();
    if (sim) {
        EXPECT_EQ(sim->Commands(), QStringList {"@AT+++\\r"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Module, ConnectRefused,
    ::testing::Values(RefusalCase {"port_cannot_be_opened", {}, NotAvailable + "\r\r"},
                      RefusalCase {"no_module_answering", {"--fault", "enter=silent"}, NoResponce},
                      RefusalCase {"module_refuses", {"--fault", "enter=notok"}, NoResponce}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoaderWindowTest, AFailedStatusQueryStillConnects)
{
    SimModule sim({"--fault", "stat=badlen"});
    ASSERT_TRUE(sim.Started());
    connectTo(sim.PortName);
    EXPECT_TRUE(messages.isEmpty());
    expectConnected(sim.PortName);
    EXPECT_TRUE(frm.imgInfo->isHidden());
    EXPECT_EQ(frm.lblInfo->text(), connectedInfo(""));
}

TEST_F(LoaderWindowTest, ConnectShowsTheModuleAndDisconnectSendsNothing)
{
    SimModule sim;
    ASSERT_TRUE(sim.Started());
    connectTo(sim.PortName);
    expectConnected(sim.PortName);
    EXPECT_FALSE(frm.imgInfo->isHidden());
    EXPECT_EQ(frm.lblInfo->text(), connectedInfo("VG2218 Bootloader 1.5"));
    const QStringList sent = sim.Commands();
    EXPECT_EQ(sent, QStringList({"@AT+++\\r", "@ATSTAT\\r", "@ATVER\\r"}));

    QTest::mouseClick(frm.imgInfo, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, Kind::Information);
    EXPECT_TRUE(messages[0].second.startsWith(
        "VG2218 Information.\r\rBootloader String.: VG2218 Bootloader 1.5\rMAC Address.: "
        "00-1A-2B-3C-4D-0A"))
        << messages[0].second.toStdString();

    frm.btnOpenClick();
    expectNotConnected();
    EXPECT_EQ(frm.lblInfo->text(), connectedInfo("VG2218 Bootloader 1.5")) << "kept";
    Wait::processFor(5);
    EXPECT_EQ(sim.Commands(), sent);
}

TEST_F(LoaderWindowTest, StartFollowsTheFileChosenInTheDialog)
{
    const QString file = writeFirmware(SampleImage(2));
    frm.editFilename->setText(file);
    EXPECT_FALSE(frm.btnNext->isEnabled()) << "typed, not chosen";
    chooseFile(file);
    EXPECT_EQ(frm.editFilename->text(), file);
    EXPECT_TRUE(frm.btnNext->isEnabled());
    frm.editFilename->setText(file + ".edited");
    EXPECT_TRUE(frm.btnNext->isEnabled()) << "the chosen file still exists";
    QFile::remove(file);
    frm.editFilename->setText(file);
    EXPECT_FALSE(frm.btnNext->isEnabled());
}

TEST_F(LoaderWindowTest, AFullRunEndsWithItsMessageAndThePortClosed)
{
    SimModule sim;
    ASSERT_TRUE(sim.Started());
    connectTo(sim.PortName);
    const std::map<quint32, quint8> image = SampleImage(20);
    chooseFile(writeFirmware(image));
    ASSERT_TRUE(frm.btnNext->isEnabled());
    QTest::mouseClick(frm.btnNext, Qt::LeftButton);

    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, Kind::Information);
    EXPECT_EQ(
        messages[0].second,
        "The I/O Firmware was updated correctly.\rPlease restart the VG7100 mainframe.\r\rOK");
    EXPECT_FALSE(frm.CP.IsOpen());
    EXPECT_EQ(frm.btnOpen->text(), "Connect");
    EXPECT_FALSE(frm.btnOpen->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *> {frm.grpPort, frm.grpFile, frm.grpStatus,
                                                        frm.btnNext, frm.btnFileName})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(frm.btnExit->isEnabled());
    EXPECT_TRUE(frm.imgInfo->isHidden());
    EXPECT_EQ(frm.pnlStatus->text(), "Done.");
    EXPECT_EQ(frm.progressBar->value(), 0);
    EXPECT_TRUE(Wait::until([this] { return !frm.tmrSpin.isActive(); }, 300));
    EXPECT_EQ(visibleFrame(), 1);
    EXPECT_EQ(sim.Image(), image);
}

TEST_F(LoaderWindowTest, BannerDoubleClickOpensTheWebSite)
{
    QTest::mouseDClick(frm.imgLogo, Qt::LeftButton, {}, QPoint(300, 40));
    QTest::mouseDClick(frm.imgSpin[0], Qt::RightButton, {}, QPoint(30, 40));
    EXPECT_EQ(opened, QStringList({frm.WebSite(), frm.WebSite()}));
    EXPECT_TRUE(frm.WebSite().startsWith("http://"));
}

TEST_F(LoaderWindowTest, TheUpdateLinkIsDisabledWhileACheckRuns)
{
    LocalHttp http;
    http.Bodies = {{"EXEVerMajor", "99"},
                   {"EXEVerMinor", "0"},
                   {"EXEVerRelease", "0"},
                   {"EXEVerBuild", "0"},
                   {"EXEReleaseDate", "today"}};
    frm.HTTP.Endpoint = {"127.0.0.1", QString::number(http.Port()), "/", "http://127.0.0.1/dl",
                         "TestPrefix0123456789AB"};
    QList<bool> enabled;
    http.OnRequest = [&] { enabled << frm.lblCheckUpdate->isEnabled(); };
    QTest::mouseClick(frm.lblCheckUpdate, Qt::LeftButton);
    EXPECT_EQ(enabled, QList<bool>(5, false));
    EXPECT_TRUE(frm.lblCheckUpdate->isEnabled());
    ASSERT_EQ(http.UserAgents.size(), 5);
    EXPECT_EQ(http.UserAgents[0],
              "Mozilla/3.0 (compatible; VG2218-FW-LOADER v." + frm.lblVer->text() + ")");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(opened, QStringList {"http://127.0.0.1/dl"});
}

} // namespace
