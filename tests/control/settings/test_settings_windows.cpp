// The options dialog, the About window, and the windows' own settings, offscreen, with no
// session bus (so no credential store) and a private settings directory.
#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "OptionsDialog.h"
#include "Program.h"
#include "Wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the action on the dialog as soon as it is the active modal window.
void whenModal(QWidget *dialog, std::function<void()> action)
{
    // Polls every 5 ms because the dialog is shown only later by the call under test. Once the
    // dialog is the active modal widget, the timer stops, schedules its own deletion and runs the
    // action, so the action runs at most once.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (QApplication::activeModalWidget() != dialog)
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

} // namespace

// Records the addresses the program asks the desktop to open, instead of opening them.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every address passed to open, in order.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by the name open given to setUrlHandler, so renaming it
    // breaks the redirection.
    void open(const QUrl &url) { opened << url; }
};

class SettingsWindows : public ::testing::Test
{
protected:
    // Points the configuration and runtime directories at a fresh temporary directory before the
    // program is created, so settings are read from and written to an empty private place. The
    // message handler records each text and answers Ok, so no message box blocks a test. The
    // program and its windows are shared by every test in the suite, so tests put back the flags
    // they change.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", dir->path().toUtf8());
        told = new QStringList;
        MessageBox::setHandler([](MessageBox::Kind, const QString &, const QString &text) {
            *told << text;
            return MessageBox::Answer::Ok;
        });
        createProgram();
        frmMain->show();
        QApplication::processEvents();
    }
    // Destroys the program before the directory it writes to is removed.
    static void TearDownTestSuite()
    {
        destroyProgram();
        delete told;
        delete dir;
    }
    // Returns the settings file as raw bytes, or an empty array when it cannot be opened.
    static QByteArray ini()
    {
        QFile file(dir->path() + "/Zentrol.INI");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the whole settings file; on failure the ASSERT ends only this helper.
    static void writeIni(const QByteArray &text)
    {
        QFile file(dir->path() + "/Zentrol.INI");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QTemporaryDir *dir;
    static QStringList *told;
};
QTemporaryDir *SettingsWindows::dir = nullptr;
QStringList *SettingsWindows::told = nullptr;

// Checks the state right after program creation with no settings file: flags, login fields and
// both windows' placement at their defaults.
TEST_F(SettingsWindows, FirstRunDefaults)
{
    EXPECT_TRUE(frmMain->extendedInfo);
    EXPECT_FALSE(frmMain->readOnly);
    EXPECT_TRUE(frmEthPass->chkRember->isChecked());
    EXPECT_EQ(frmEthPass->editName->text(), "admin");
    EXPECT_EQ(frmEthPass->editPass->text(), "");
    EXPECT_EQ(frmMain->pos(), QPoint(10, 10));
    EXPECT_EQ(frmDebug->pos(), QPoint(10, 10));
    EXPECT_EQ(frmDebug->size(), QSize(640, 480));
    EXPECT_FALSE(frmDebug->chkStayOnTop->isChecked());
}

TEST_F(SettingsWindows, OptionsOkAppliesCancelAndCloseKeep)
{
    frmMain->extendedInfo = true;
    frmMain->readOnly = false;
    // Each case closes the options dialog a different way; only OK applies the changed boxes.
    const struct
    {
        const char *how;
        std::function<void()> finish;
        bool applied;
    } cases[] = {
        {"OK", [] { frmOptions->btnOK->click(); }, true},
        {"Cancel", [] { frmOptions->btnCancel->click(); }, false},
        {"Escape", [] { QTest::keyClick(frmOptions, Qt::Key_Escape); }, false},
        {"title bar", [] { frmOptions->close(); }, false},
    };
    for (const auto &c : cases) {
        const bool extended = frmMain->extendedInfo, readOnly = frmMain->readOnly;
        bool shownAsFlags = false;
        // The dialog must first show the current flags. Both boxes are then inverted before it is
        // closed, so an applied change shows as a flip.
        whenModal(frmOptions, [&] {
            shownAsFlags = frmOptions->chkNetfinderExtendedInfo->isChecked() == extended
                && frmOptions->chkNetFinderReadOnly->isChecked() == readOnly;
            frmOptions->chkNetfinderExtendedInfo->setChecked(!extended);
            frmOptions->chkNetFinderReadOnly->setChecked(!readOnly);
            c.finish();
        });
        frmMain->mnuOptionsClick();
        EXPECT_TRUE(shownAsFlags) << c.how;
        EXPECT_EQ(frmMain->extendedInfo, c.applied ? !extended : extended) << c.how;
        EXPECT_EQ(frmMain->readOnly, c.applied ? !readOnly : readOnly) << c.how;
        // Every way of closing leaves the dialog hidden.
        EXPECT_FALSE(frmOptions->isVisible()) << c.how;
    }
    // Restores the shared flags for later tests.
    frmMain->extendedInfo = true;
    frmMain->readOnly = false;
}

TEST_F(SettingsWindows, LockSettingsKeepsConfigurationDisabled)
{
    // One reply with state 1 makes the configuration button enabled before read-only is set, so
    // its later disabled state comes from the option.
    InstrumentEntry r;
    r.state = 1;
    r.name = "A";
    frmMain->netFinder->replies = {r};
    frmEthDevices->syncRows();
    frmEthDevices->gui(false);
    ASSERT_TRUE(frmEthDevices->btnConfig->isEnabled());
    whenModal(frmOptions, [] {
        frmOptions->chkNetFinderReadOnly->setChecked(true);
        frmOptions->btnOKClick();
    });
    frmMain->mnuOptionsClick();
    // Refreshing twice checks that a repeated refresh does not enable the button again.
    for (int i = 0; i < 2; ++i) {
        frmEthDevices->gui(false);
        EXPECT_FALSE(frmEthDevices->btnConfig->isEnabled());
    }
    // Clears the read-only flag and the reply so later tests start without them.
    frmMain->readOnly = false;
    frmMain->netFinder->replies.clear();
    frmEthDevices->syncRows();
}

TEST_F(SettingsWindows, MainWindowAndLoginRoundTrip)
{
    frmMain->move(123, 45);
    frmMain->extendedInfo = false;
    frmMain->readOnly = true;
    frmEthPass->chkRember->setChecked(true);
    // A name with separator characters checks that the window path keeps it exactly.
    frmEthPass->editName->setText("op,=;x");
    frmEthPass->editPass->setText("");
    frmMain->saveSettings();
    EXPECT_TRUE(ini().contains("[MainWindow]\nLeft=123\nTop=45\n")) << ini().constData();

    // Everything is changed before loading, so each checked value must come from the file.
    frmMain->move(0, 0);
    frmMain->extendedInfo = true;
    frmMain->readOnly = false;
    frmEthPass->editName->clear();
    frmMain->loadSettings();
    EXPECT_EQ(frmMain->pos(), QPoint(123, 45));
    EXPECT_FALSE(frmMain->extendedInfo);
    EXPECT_TRUE(frmMain->readOnly);
    EXPECT_EQ(frmEthPass->editName->text(), "op,=;x");

    // Remember off: nothing is filled from the file, and the file forgets the login.
    frmEthPass->chkRember->setChecked(false);
    frmMain->saveSettings();
    EXPECT_TRUE(ini().contains("[LastUser]\nRemember=0\nName=\nPass=\n")) << ini().constData();
    // With Remember off in the file, loading leaves the name field as it was instead of clearing
    // or filling it.
    frmEthPass->editName->setText("kept");
    frmMain->loadSettings();
    EXPECT_FALSE(frmEthPass->chkRember->isChecked());
    EXPECT_EQ(frmEthPass->editName->text(), "kept");
    frmMain->extendedInfo = true;
    frmMain->readOnly = false;
}

TEST_F(SettingsWindows, PasswordWithoutStoreIsNotWrittenAndToldOnce)
{
    // Clears earlier messages so only this test's count; two saves must give exactly one.
    told->clear();
    frmEthPass->chkRember->setChecked(true);
    frmEthPass->editName->setText("admin");
    frmEthPass->editPass->setText("top-secret");
    frmMain->saveSettings();
    frmMain->saveSettings();
    EXPECT_FALSE(ini().contains("top-secret"));
    EXPECT_TRUE(ini().contains("Pass=\n"));
    EXPECT_EQ(told->size(), 1);
}

TEST_F(SettingsWindows, DebugPlacementRoundTripAndMinimum)
{
    // X=0x1F reads as 31, Height=abc falls back to 480, and Width=100 comes back as 400, the
    // smallest width the window takes.
    writeIni("[DebugWindow]\nX=0x1F\nY=40\nWidth=100\nHeight=abc\nStayOnTop=1\n");
    frmDebug->readPlacement();
    EXPECT_EQ(frmDebug->pos(), QPoint(31, 40));
    EXPECT_EQ(frmDebug->size(), QSize(400, 480));
    EXPECT_TRUE(frmDebug->chkStayOnTop->isChecked());
    // StayOnTop=1 both ticks the box and sets the window's stay-on-top flag.
    EXPECT_TRUE(frmDebug->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    frmDebug->resize(500, 600);
    frmDebug->chkStayOnTop->setChecked(false);
    frmDebug->writePlacement();
    // The written values come from the window's current position, size and box.
    EXPECT_TRUE(ini().contains("[DebugWindow]\nX=31\nY=40\nWidth=500\nHeight=600\nStayOnTop=0\n"))
        << ini().constData();
}

TEST(AboutTexts, SntpAndVersionLines)
{
    const struct
    {
        int sntp;
        const char *text;
    } sntp[] = {{1, "SNTP: Enabled."},
                {0, "SNTP: Disabled."},
                {-1, "SNTP: Disabled."},
                {2, "SNTP: Disabled."}};
    for (const auto &c : sntp)
        EXPECT_EQ(AboutDialog::sntpText(c.sntp), c.text) << c.sntp;

    // With only major 1 and build 2 set, the texts read 1.0 and 1.0.0.2. A default FileVersion
    // gives just the prefixes.
    FileVersion v;
    v.valid = true;
    v.major = 1;
    v.build = 2;
    EXPECT_EQ(AboutDialog::versionText(v), "Software Version 1.0");
    EXPECT_EQ(AboutDialog::buildText(v), "Build: 1.0.0.2");
    EXPECT_EQ(AboutDialog::versionText(FileVersion {}), "Software Version ");
    EXPECT_EQ(AboutDialog::buildText(FileVersion {}), "Build: ");
}

TEST(AboutTexts, SpeedUsesTheLocaleSeparatorWithoutGrouping)
{
    // The default locale is process-wide, so it is saved and put back. The speed is rounded to two
    // decimals, 2394.456 to 2394.46, written with the locale's decimal separator and no thousands
    // grouping.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(AboutDialog::speedText(2394.456), "The CPU speed is: 2394.46 MHz");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(AboutDialog::speedText(2394.456), "The CPU speed is: 2394,46 MHz");
    QLocale::setDefault(saved);
}

TEST_F(SettingsWindows, AboutShowsInstrumentAndHostFacts)
{
    frmMain->instrumentInfo.instrumentType = "VG7100";
    frmMain->instrumentInfo.softwareVersion = "2.10";
    frmMain->instrumentInfo.serialNumber = "12345";
    frmMain->instrumentInfo.moduleBootloaderVersion = "1.3";
    frmMain->instrumentInfo.moduleSoftwareVersion = "4.5";
    frmMain->instrumentInfo.sntpEnabled = 1;
    // The timer runs only while the window is shown.
    EXPECT_FALSE(frmAbout->timer1->isActive());
    frmAbout->show();
    EXPECT_TRUE(frmAbout->timer1->isActive());
    EXPECT_EQ(frmAbout->lblAbout->text(), "Zentrol (Beta Release).");
    EXPECT_EQ(frmAbout->lblVer->text(), AboutDialog::versionText(appFileVersion()));
    EXPECT_EQ(frmAbout->lblMFType->text(), "Instrument Type: VG7100");
    EXPECT_EQ(frmAbout->lblMFSWVer->text(), "Software Version: 2.10");
    EXPECT_EQ(frmAbout->lblMFSerial->text(), "Serial Number: 12345");
    EXPECT_EQ(frmAbout->lblSNTPBLVer->text(), "VG2218 Bootloader v.: 1.3");
    EXPECT_EQ(frmAbout->lblSNTPSWVer->text(), "VG2218 Software v.: 4.5");
    EXPECT_EQ(frmAbout->lblSNTPEnabled->text(), "SNTP: Enabled.");
    // Host facts vary by machine, so only the fixed prefixes are checked.
    EXPECT_TRUE(frmAbout->lblOS->text().startsWith("Operating System: "));
    EXPECT_TRUE(frmAbout->lblUptime->text().startsWith("Uptime: "));
    EXPECT_TRUE(frmAbout->lblIP->text().startsWith("IP Address: "));
    // The measurement started at creation arrives without the window waiting for it.
    EXPECT_TRUE(Wait::until(
        [] { return frmAbout->lblSpeed->text().startsWith("The CPU speed is: "); }, 300));
    frmAbout->hide();
    EXPECT_FALSE(frmAbout->timer1->isActive());
    // Resets the instrument facts so later tests see them empty.
    frmMain->instrumentInfo = InstrumentInfo {};
}

TEST_F(SettingsWindows, AvailableMemoryLineHiddenBelowOneMegabyte)
{
    frmAbout->show();
    // 8 << 30 bytes is 8192 MB. (1 << 20) - 1 is one byte short of 1 MB, so the available line is
    // hidden, while 3 << 20 shows as 3 MB.
    frmAbout->showMemory({std::uint64_t(8) << 30, (1u << 20) - 1});
    EXPECT_EQ(frmAbout->lblTotalMem->text(), "Total memory: 8192 MB");
    EXPECT_FALSE(frmAbout->lblAvailMem->isVisible());
    frmAbout->showMemory({std::uint64_t(8) << 30, std::uint64_t(3) << 20});
    EXPECT_TRUE(frmAbout->lblAvailMem->isVisible());
    EXPECT_EQ(frmAbout->lblAvailMem->text(), "Available memory: 3 MB");
    frmAbout->hide();
}

TEST_F(SettingsWindows, WebLabelTurnsPurpleAndOpensTheAddress)
{
    UrlRecorder urls;
    // Both schemes go to the recorder, so the click opens nothing on the desktop.
    QDesktopServices::setUrlHandler("http", &urls, "open");
    QDesktopServices::setUrlHandler("https", &urls, "open");
    frmAbout->show();
    QTest::mouseClick(frmAbout->lblWeb, Qt::LeftButton);
    // The handlers are removed before any ASSERT can return early, since the recorder is a local
    // that is destroyed on return.
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.front().host(), "www.orvenne.example");
    // After the click the label's text colour is purple, 128, 0, 128.
    EXPECT_EQ(frmAbout->lblWeb->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    frmAbout->hide();
}

#include "test_settings_windows.moc"
