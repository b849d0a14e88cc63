#include "LoaderWindow.h"
#include "LocalHttp.h"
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
        m_previous = MessageBox::setHandler([this](Kind k, const QString &, const QString &t) {
            m_messages.append({k, t});
            return MessageBox::Answer::Ok;
        });
        m_frm.listPorts = [this] { return m_ports; };
        m_frm.openUrl = [this](const QUrl &url) { m_opened << url.toString(); };
        m_frm.show();
    }
    void TearDown() override
    {
        m_frm.cp.close();
        MessageBox::setHandler(m_previous);
    }

    void connectTo(const QString &port)
    {
        m_frm.cbCPPort->setEditText(port);
        ASSERT_TRUE(m_frm.btnOpen->isEnabled());
        m_frm.btnOpenClick();
    }

    // Picks the file in the open dialog, as the user would.
    void chooseFile(const QString &path)
    {
        QTimer::singleShot(0, &m_frm, [this, path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        m_frm.btnFileNameClick();
    }

    QString writeFirmware(const std::map<quint32, quint8> &image)
    {
        QFile f(m_dir.filePath("fw.hex"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &line : hexRecords(image))
            f.write(line + "\r\n");
        return f.fileName();
    }

    // The one frame shown, or 0 when not exactly one is.
    int visibleFrame() const
    {
        int shown = 0;
        for (int i = 0; i < 7; ++i)
            if (!m_frm.imgSpin[i]->isHidden())
                shown = shown ? -1 : i + 1;
        return shown < 0 ? 0 : shown;
    }

    void expectNotConnected()
    {
        EXPECT_EQ(m_frm.windowTitle(), NotConnected);
        EXPECT_EQ(m_frm.btnOpen->text(), "Connect");
        EXPECT_TRUE(m_frm.btnOpen->isEnabled());
        EXPECT_TRUE(m_frm.cbCPPort->isEnabled());
        EXPECT_TRUE(m_frm.btnRefresh->isEnabled());
        EXPECT_TRUE(m_frm.grpFile->isHidden());
        EXPECT_TRUE(m_frm.grpStatus->isHidden());
        EXPECT_TRUE(m_frm.imgInfo->isHidden());
        EXPECT_FALSE(m_frm.cp.isOpen());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the normal cursor is back";
        EXPECT_TRUE(Wait::until([this] { return !m_frm.tmrSpin.isActive(); }, 300));
        EXPECT_EQ(visibleFrame(), 1);
    }

    void expectConnected(const QString &port)
    {
        EXPECT_EQ(m_frm.windowTitle(), "VG2218 Firmware Loader - Connected on " + port);
        EXPECT_EQ(m_frm.btnOpen->text(), "Disconnect");
        EXPECT_TRUE(m_frm.btnOpen->isEnabled());
        EXPECT_FALSE(m_frm.cbCPPort->isEnabled());
        EXPECT_FALSE(m_frm.btnRefresh->isEnabled());
        EXPECT_FALSE(m_frm.grpFile->isHidden());
        EXPECT_FALSE(m_frm.grpStatus->isHidden());
        EXPECT_TRUE(m_frm.cp.isOpen());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    ::LoaderWindow::PortList m_ports;
    ::LoaderWindow m_frm;
    QTemporaryDir m_dir;
    QList<Shown> m_messages;
    QStringList m_opened;
    MessageBox::Handler m_previous;
};

TEST_F(LoaderWindowTest, SpinnerTurnsFourteenTicksAndStopsOnlyOnTheRestFrame)
{
    EXPECT_EQ(visibleFrame(), 1);
    m_frm.tmrSpin.start();
    QList<int> frames;
    for (int i = 0; i < 16; ++i) {
        m_frm.tmrSpinTimer();
        frames << visibleFrame();
    }
    EXPECT_EQ(frames, QList<int>({2, 3, 4, 5, 6, 7, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3}));

    // A stop asked for on frame 3 waits for the rest frame.
    m_frm.stopSpin = true;
    for (int frame = 4; frame <= 7; ++frame) {
        m_frm.tmrSpinTimer();
        EXPECT_EQ(visibleFrame(), frame);
        EXPECT_TRUE(m_frm.tmrSpin.isActive());
    }
    m_frm.tmrSpinTimer();
    EXPECT_EQ(visibleFrame(), 1);
    EXPECT_FALSE(m_frm.tmrSpin.isActive());
    EXPECT_FALSE(m_frm.stopSpin);

    // The count goes on where it stopped: a new start begins on the rest frame.
    m_frm.tmrSpin.start();
    m_frm.tmrSpinTimer();
    EXPECT_EQ(m_frm.tmrSpinTag, 9);
    EXPECT_EQ(visibleFrame(), 1);
}

TEST_F(LoaderWindowTest, StartsNotConnectedWithSortedPortsAndConnectDisabled)
{
    m_ports = {{"COM1", "Built-in"}, {"COM10", "FT232R USB UART (FTDI)"}, {"COM2", ""}};
    m_frm.btnRefreshClick();
    ASSERT_EQ(m_frm.cbCPPort->count(), 3);
    EXPECT_EQ(m_frm.cbCPPort->itemText(1), "COM2");
    EXPECT_EQ(m_frm.cbCPPort->itemText(2), "COM10");
    EXPECT_EQ(m_frm.cbCPPort->itemData(2, Qt::ToolTipRole).toString(), "FT232R USB UART (FTDI)");
    EXPECT_EQ(m_frm.windowTitle(), NotConnected);
    EXPECT_EQ(m_frm.lblInfo->text(),
              "VG2218 Firmware Loader.\nPlease select a serial port and "
              "press connect.");
    EXPECT_EQ(m_frm.width(), 543);
    EXPECT_FALSE(m_frm.btnOpen->isEnabled()) << "no port chosen yet";
    EXPECT_FALSE(m_frm.btnNext->isEnabled());
    EXPECT_TRUE(m_frm.grpFile->isHidden());
    EXPECT_TRUE(m_frm.lblVer->text().startsWith("Version "));
    EXPECT_EQ(m_frm.bvlVer->x(), m_frm.lblVer->x() + m_frm.lblVer->width() + 5);
    EXPECT_EQ(m_frm.bvlVer->x() + m_frm.bvlVer->width(), m_frm.width() - 1);

    m_frm.cbCPPort->setCurrentIndex(2);
    EXPECT_TRUE(m_frm.btnOpen->isEnabled());
    EXPECT_EQ(m_frm.cbCPPort->toolTip(), "FT232R USB UART (FTDI)");
    // A refresh keeps the choice.
    m_frm.btnRefreshClick();
    EXPECT_EQ(m_frm.cbCPPort->currentText(), "COM10");
    EXPECT_TRUE(m_frm.btnOpen->isEnabled());
    m_frm.cbCPPort->setEditText("");
    EXPECT_FALSE(m_frm.btnOpen->isEnabled()) << "nothing to connect to";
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
    QString port = m_dir.filePath("ttyMissing");
    if (!GetParam().simArgs.isEmpty()) {
        sim = std::make_unique<SimModule>(GetParam().simArgs);
        ASSERT_TRUE(sim->started());
        port = sim->portName;
    }
    connectTo(port);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].first, Kind::Warning);
    EXPECT_TRUE(m_messages[0].second.startsWith(GetParam().warning))
        << m_messages[0].second.toStdString();
    expectNotConnected();
    if (sim) {
        EXPECT_EQ(sim->commands(), QStringList {"@AT+++\\r"});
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
    ASSERT_TRUE(sim.started());
    connectTo(sim.portName);
    EXPECT_TRUE(m_messages.isEmpty());
    expectConnected(sim.portName);
    EXPECT_TRUE(m_frm.imgInfo->isHidden());
    EXPECT_EQ(m_frm.lblInfo->text(), connectedInfo(""));
}

TEST_F(LoaderWindowTest, ConnectShowsTheModuleAndDisconnectSendsNothing)
{
    SimModule sim;
    ASSERT_TRUE(sim.started());
    connectTo(sim.portName);
    expectConnected(sim.portName);
    EXPECT_FALSE(m_frm.imgInfo->isHidden());
    EXPECT_EQ(m_frm.lblInfo->text(), connectedInfo("VG2218 Bootloader 1.5"));
    const QStringList sent = sim.commands();
    EXPECT_EQ(sent, QStringList({"@AT+++\\r", "@ATSTAT\\r", "@ATVER\\r"}));

    QTest::mouseClick(m_frm.imgInfo, Qt::LeftButton);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].first, Kind::Information);
    EXPECT_TRUE(m_messages[0].second.startsWith(
        "VG2218 Information.\r\rBootloader String.: VG2218 Bootloader 1.5\rMAC Address.: "
        "00-1A-2B-3C-4D-0A"))
        << m_messages[0].second.toStdString();

    m_frm.btnOpenClick();
    expectNotConnected();
    EXPECT_EQ(m_frm.lblInfo->text(), connectedInfo("VG2218 Bootloader 1.5")) << "kept";
    Wait::processFor(5);
    EXPECT_EQ(sim.commands(), sent);
}

TEST_F(LoaderWindowTest, StartFollowsTheFileChosenInTheDialog)
{
    const QString file = writeFirmware(sampleImage(2));
    m_frm.editFilename->setText(file);
    EXPECT_FALSE(m_frm.btnNext->isEnabled()) << "typed, not chosen";
    chooseFile(file);
    EXPECT_EQ(m_frm.editFilename->text(), file);
    EXPECT_TRUE(m_frm.btnNext->isEnabled());
    m_frm.editFilename->setText(file + ".edited");
    EXPECT_TRUE(m_frm.btnNext->isEnabled()) << "the chosen file still exists";
    QFile::remove(file);
    m_frm.editFilename->setText(file);
    EXPECT_FALSE(m_frm.btnNext->isEnabled());
}

TEST_F(LoaderWindowTest, AFullRunEndsWithItsMessageAndThePortClosed)
{
    SimModule sim;
    ASSERT_TRUE(sim.started());
    connectTo(sim.portName);
    const std::map<quint32, quint8> image = sampleImage(20);
    chooseFile(writeFirmware(image));
    ASSERT_TRUE(m_frm.btnNext->isEnabled());
    QTest::mouseClick(m_frm.btnNext, Qt::LeftButton);

    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].first, Kind::Information);
    EXPECT_EQ(
        m_messages[0].second,
        "The I/O Firmware was updated correctly.\rPlease restart the VG7100 mainframe.\r\rOK");
    EXPECT_FALSE(m_frm.cp.isOpen());
    EXPECT_EQ(m_frm.btnOpen->text(), "Connect");
    EXPECT_FALSE(m_frm.btnOpen->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_frm.grpPort, m_frm.grpFile, m_frm.grpStatus, m_frm.btnNext, m_frm.btnFileName})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(m_frm.btnExit->isEnabled());
    EXPECT_TRUE(m_frm.imgInfo->isHidden());
    EXPECT_EQ(m_frm.pnlStatus->text(), "Done.");
    EXPECT_EQ(m_frm.progressBar->value(), 0);
    EXPECT_TRUE(Wait::until([this] { return !m_frm.tmrSpin.isActive(); }, 300));
    EXPECT_EQ(visibleFrame(), 1);
    EXPECT_EQ(sim.image(), image);
}

TEST_F(LoaderWindowTest, BannerDoubleClickOpensTheWebSite)
{
    QTest::mouseDClick(m_frm.imgLogo, Qt::LeftButton, {}, QPoint(300, 40));
    QTest::mouseDClick(m_frm.imgSpin[0], Qt::RightButton, {}, QPoint(30, 40));
    EXPECT_EQ(m_opened, QStringList({m_frm.webSite(), m_frm.webSite()}));
    EXPECT_TRUE(m_frm.webSite().startsWith("http://"));
}

TEST_F(LoaderWindowTest, TheUpdateLinkIsDisabledWhileACheckRuns)
{
    LocalHttp http;
    http.bodies = {{"EXEVerMajor", "99"},
                   {"EXEVerMinor", "0"},
                   {"EXEVerRelease", "0"},
                   {"EXEVerBuild", "0"},
                   {"EXEReleaseDate", "today"}};
    m_frm.http.endpoint = {"127.0.0.1", QString::number(http.port()), "/", "http://127.0.0.1/dl",
                           "TestPrefix0123456789AB"};
    QList<bool> enabled;
    http.onRequest = [&] { enabled << m_frm.lblCheckUpdate->isEnabled(); };
    QTest::mouseClick(m_frm.lblCheckUpdate, Qt::LeftButton);
    EXPECT_EQ(enabled, QList<bool>(5, false));
    EXPECT_TRUE(m_frm.lblCheckUpdate->isEnabled());
    ASSERT_EQ(http.userAgents.size(), 5);
    EXPECT_EQ(http.userAgents[0],
              "Mozilla/3.0 (compatible; VG2218-FW-LOADER v." + m_frm.lblVer->text() + ")");
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_opened, QStringList {"http://127.0.0.1/dl"});
}

} // namespace
