// The options dialog, the About window, and the windows' own settings, offscreen, with no
// session bus (so no credential store) and a private settings directory.
#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "FindWidget.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "OptionsDialog.h"
#include "ProgramUnderTest.h"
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
    // Polls every 5 ms and runs the action on the first tick at which dialog is the active modal
    // widget, then stops; it must be set up before the call that opens the dialog, because that
    // call only returns after the dialog has closed.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (QApplication::activeModalWidget() != dialog)
            return;
        timer->stop();
        // deleteLater instead of delete because this code runs inside the timer's own timeout
        // signal.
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
    // Every address handed to open, in the order it arrived.
    QList<QUrl> opened;
public slots:
    // Found by name: setUrlHandler is given the string "open", so renaming this slot breaks the
    // redirect.
    void open(const QUrl &url) { opened << url; }
};

// Fixture sharing one shown program across the suite, with config and runtime directories inside
// dir, where ini() and writeIni() read and write the settings file.
class SettingsWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", dir->path().toUtf8());
        told = new QStringList;
        // Every message box is answered Ok and its text appended to told, which tests clear or
        // count.
        MessageBox::setHandler([](MessageBox::Kind, const QString &, const QString &text) {
            *told << text;
            return MessageBox::Answer::Ok;
        });
        createProgram();
        // processEvents lets the show take effect before the tests read window positions.
        program()->mainWindow()->show();
        QApplication::processEvents();
    }
    static void TearDownTestSuite()
    {
        destroyProgram();
        delete told;
        delete dir;
    }
    static QByteArray ini()
    {
        QFile file(dir->path() + "/Zentrol.INI");
        // A missing or unreadable file yields an empty array, so contains() expectations fail
        // instead of the test stopping.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeIni(const QByteArray &text)
    {
        QFile file(dir->path() + "/Zentrol.INI");
        // WriteOnly truncates the file first; a failed ASSERT here leaves only this helper, not
        // the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QTemporaryDir *dir;
    static QStringList *told;
};
QTemporaryDir *SettingsWindows::dir = nullptr;
QStringList *SettingsWindows::told = nullptr;

// Reads the state left by the program's first start, so it must run before the tests below change
// it; gtest runs a suite's tests in the order they are defined unless shuffling is turned on.
TEST_F(SettingsWindows, FirstRunDefaults)
{
    EXPECT_TRUE(program()->listOptions().extendedInfo);
    EXPECT_FALSE(program()->listOptions().readOnly);
    EXPECT_TRUE(child<QCheckBox>(program()->loginDialog(), "rememberCheck")->isChecked());
    EXPECT_EQ(child<QLineEdit>(program()->loginDialog(), "userEdit")->text(), "admin");
    EXPECT_EQ(child<QLineEdit>(program()->loginDialog(), "passwordEdit")->text(), "");
    // With no saved settings, both windows start at (10, 10) and the debug window at 640 by 480.
    EXPECT_EQ(program()->mainWindow()->pos(), QPoint(10, 10));
    EXPECT_EQ(program()->debugLog()->pos(), QPoint(10, 10));
    EXPECT_EQ(program()->debugLog()->size(), QSize(640, 480));
    EXPECT_FALSE(child<QCheckBox>(program()->debugLog(), "stayOnTopCheck")->isChecked());
}

TEST_F(SettingsWindows, OptionsOkAppliesCancelAndCloseKeep)
{
    program()->listOptions().extendedInfo = true;
    program()->listOptions().readOnly = false;
    // Each case opens the options, flips both checkboxes inside the modal dialog and leaves by one
    // of four ways; only OK writes the flipped values back, and every way must close the dialog.
    const struct
    {
        const char *how;
        std::function<void()> finish;
        bool applied;
    } cases[] = {
        {"OK", [] { child<QPushButton>(program()->optionsDialog(), "okButton")->click(); }, true},
        {"Cancel", [] { child<QPushButton>(program()->optionsDialog(), "cancelButton")->click(); },
         false},
        {"Escape", [] { QTest::keyClick(program()->optionsDialog(), Qt::Key_Escape); }, false},
        {"title bar", [] { program()->optionsDialog()->close(); }, false},
    };
    for (const auto &c : cases) {
        // The baseline is read anew per case because OK changes the flags: it starts from true and
        // false and leaves false and true, which the Cancel case then starts from.
        const bool extended = program()->listOptions().extendedInfo,
                   readOnly = program()->listOptions().readOnly;
        bool shownAsFlags = false;
        whenModal(program()->optionsDialog(), [&] {
            // True only when the dialog showed the current flags before they were flipped.
            shownAsFlags
                = child<QCheckBox>(program()->optionsDialog(), "extendedInfoCheck")->isChecked()
                    == extended
                && child<QCheckBox>(program()->optionsDialog(), "readOnlyCheck")->isChecked()
                    == readOnly;
            child<QCheckBox>(program()->optionsDialog(), "extendedInfoCheck")
                ->setChecked(!extended);
            child<QCheckBox>(program()->optionsDialog(), "readOnlyCheck")->setChecked(!readOnly);
            c.finish();
        });
        // Returns only after the dialog has closed, so the checks below see the outcome of finish.
        program()->mainWindow()->showOptions();
        EXPECT_TRUE(shownAsFlags) << c.how;
        EXPECT_EQ(program()->listOptions().extendedInfo, c.applied ? !extended : extended) << c.how;
        EXPECT_EQ(program()->listOptions().readOnly, c.applied ? !readOnly : readOnly) << c.how;
        EXPECT_FALSE(program()->optionsDialog()->isVisible()) << c.how;
    }
    // Flags go back to the first-run values so later tests start from a known state.
    program()->listOptions().extendedInfo = true;
    program()->listOptions().readOnly = false;
}

TEST_F(SettingsWindows, LockSettingsKeepsConfigurationDisabled)
{
    // One entry with state 1, so Configure is enabled while disconnected and the lock below has
    // something to disable.
    InstrumentEntry r;
    r.state = 1;
    r.name = "A";
    program()->link()->loadEntries({r});
    program()->instrumentList()->syncRows();
    program()->instrumentList()->updateForConnection(false);
    ASSERT_TRUE(child<QPushButton>(program()->instrumentList(), "configureButton")->isEnabled());
    whenModal(program()->optionsDialog(), [] {
        child<QCheckBox>(program()->optionsDialog(), "readOnlyCheck")->setChecked(true);
        program()->optionsDialog()->applyOptions();
    });
    program()->mainWindow()->showOptions();
    // Updated twice: the lock must hold on every update, not only the first after the options were
    // applied.
    for (int i = 0; i < 2; ++i) {
        program()->instrumentList()->updateForConnection(false);
        EXPECT_FALSE(
            child<QPushButton>(program()->instrumentList(), "configureButton")->isEnabled());
    }
    program()->listOptions().readOnly = false;
    program()->link()->loadEntries({});
    program()->instrumentList()->syncRows();
}

TEST_F(SettingsWindows, MainWindowAndLoginRoundTrip)
{
    program()->mainWindow()->move(123, 45);
    program()->listOptions().extendedInfo = false;
    program()->listOptions().readOnly = true;
    child<QCheckBox>(program()->loginDialog(), "rememberCheck")->setChecked(true);
    // The name holds ',', '=' and ';', which INI syntax treats specially; the round trip shows it
    // is read back unchanged.
    child<QLineEdit>(program()->loginDialog(), "userEdit")->setText("op,=;x");
    child<QLineEdit>(program()->loginDialog(), "passwordEdit")->setText("");
    program()->saveSettings();
    // The expected text fixes the layout: the position is saved as Left and Top under
    // [MainWindow].
    EXPECT_TRUE(ini().contains("[MainWindow]\nLeft=123\nTop=45\n")) << ini().constData();

    // Every value is changed before loading, so the checks below can only pass through values read
    // from the file.
    program()->mainWindow()->move(0, 0);
    program()->listOptions().extendedInfo = true;
    program()->listOptions().readOnly = false;
    child<QLineEdit>(program()->loginDialog(), "userEdit")->clear();
    program()->loadSettings();
    EXPECT_EQ(program()->mainWindow()->pos(), QPoint(123, 45));
    EXPECT_FALSE(program()->listOptions().extendedInfo);
    EXPECT_TRUE(program()->listOptions().readOnly);
    EXPECT_EQ(child<QLineEdit>(program()->loginDialog(), "userEdit")->text(), "op,=;x");

    // Remember off: nothing is filled from the file, and the file forgets the login.
    child<QCheckBox>(program()->loginDialog(), "rememberCheck")->setChecked(false);
    program()->saveSettings();
    EXPECT_TRUE(ini().contains("[LastUser]\nRemember=0\nName=\nPass=\n")) << ini().constData();
    child<QLineEdit>(program()->loginDialog(), "userEdit")->setText("kept");
    program()->loadSettings();
    EXPECT_FALSE(child<QCheckBox>(program()->loginDialog(), "rememberCheck")->isChecked());
    EXPECT_EQ(child<QLineEdit>(program()->loginDialog(), "userEdit")->text(), "kept");
    program()->listOptions().extendedInfo = true;
    program()->listOptions().readOnly = false;
}

TEST_F(SettingsWindows, PasswordWithoutStoreIsNotWrittenAndToldOnce)
{
    // Without a session bus there is no credential store: the password must not reach the file,
    // Pass is written empty, and two saves produce exactly one message.
    told->clear();
    child<QCheckBox>(program()->loginDialog(), "rememberCheck")->setChecked(true);
    child<QLineEdit>(program()->loginDialog(), "userEdit")->setText("admin");
    child<QLineEdit>(program()->loginDialog(), "passwordEdit")->setText("top-secret");
    program()->saveSettings();
    program()->saveSettings();
    EXPECT_FALSE(ini().contains("top-secret"));
    EXPECT_TRUE(ini().contains("Pass=\n"));
    EXPECT_EQ(told->size(), 1);
}

TEST_F(SettingsWindows, DebugPlacementRoundTripAndMinimum)
{
    // Expected reading: X in hexadecimal, 0x1F, gives 31; Width 100 is raised to the 400 minimum;
    // Height "abc" is not a number and gives 480; StayOnTop=1 sets both the checkbox and the
    // window flag.
    writeIni("[DebugWindow]\nX=0x1F\nY=40\nWidth=100\nHeight=abc\nStayOnTop=1\n");
    program()->debugLog()->readPlacement();
    EXPECT_EQ(program()->debugLog()->pos(), QPoint(31, 40));
    EXPECT_EQ(program()->debugLog()->size(), QSize(400, 480));
    EXPECT_TRUE(child<QCheckBox>(program()->debugLog(), "stayOnTopCheck")->isChecked());
    EXPECT_TRUE(program()->debugLog()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    program()->debugLog()->resize(500, 600);
    child<QCheckBox>(program()->debugLog(), "stayOnTopCheck")->setChecked(false);
    // X read from hexadecimal is written back in decimal as 31.
    program()->debugLog()->writePlacement();
    EXPECT_TRUE(ini().contains("[DebugWindow]\nX=31\nY=40\nWidth=500\nHeight=600\nStayOnTop=0\n"))
        << ini().constData();
}

TEST(AboutTexts, SntpAndVersionLines)
{
    // Only 1 reads as Enabled; 0, a negative value and 2 all read as Disabled.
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
    // The default locale is saved and restored so later tests format numbers as before.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    // 2394.456 rounds to two decimals, 2394.46, with the locale's decimal separator and no group
    // separator, so German gives 2394,46 and not 2.394,46.
    EXPECT_EQ(AboutDialog::speedText(2394.456), "The CPU speed is: 2394.46 MHz");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(AboutDialog::speedText(2394.456), "The CPU speed is: 2394,46 MHz");
    QLocale::setDefault(saved);
}

TEST_F(SettingsWindows, AboutShowsInstrumentAndHostFacts)
{
    InstrumentInfo info;
    info.instrumentType = "VG7100";
    info.softwareVersion = "2.10";
    info.serialNumber = "12345";
    info.moduleBootloaderVersion = "1.3";
    info.moduleSoftwareVersion = "4.5";
    info.sntpEnabled = 1;
    program()->aboutDialog()->setInstrumentInfo(info);
    // The refresh timer runs only while the window is shown: stopped before show, running after
    // it, stopped again after hide.
    EXPECT_FALSE(child<QTimer>(program()->aboutDialog(), "refreshTimer")->isActive());
    program()->aboutDialog()->show();
    EXPECT_TRUE(child<QTimer>(program()->aboutDialog(), "refreshTimer")->isActive());
    EXPECT_EQ(child<QLabel>(program()->aboutDialog(), "aboutLabel")->text(),
              "Zentrol (Beta Release).");
    EXPECT_EQ(child<QLabel>(program()->aboutDialog(), "versionLabel")->text(),
              AboutDialog::versionText(appFileVersion()));
    EXPECT_EQ(child<QLabel>(program()->aboutDialog(), "instrumentTypeLabel")->text(),
              "Instrument Type: VG7100");
    EXPECT_EQ(child<QLabel>(program()->aboutDialog(), "instrumentVersionLabel")->text(),
              "Software Version: 2.10");
    EXPECT_EQ(child<QLabel>(program()->aboutDialog(), "instrumentSerialLabel")->text(),
              "Serial Number: 12345");
    EXPECT_EQ(child<QLabel>(program()->aboutDialog(), "moduleBootloaderLabel")->text(),
              "VG2218 Bootloader v.: 1.3");
    EXPECT_EQ(child<QLabel>(program()->aboutDialog(), "moduleSoftwareLabel")->text(),
              "VG2218 Software v.: 4.5");
    EXPECT_EQ(child<QLabel>(program()->aboutDialog(), "sntpLabel")->text(), "SNTP: Enabled.");
    EXPECT_TRUE(child<QLabel>(program()->aboutDialog(), "osLabel")
                    ->text()
                    .startsWith("Operating System: "));
    EXPECT_TRUE(
        child<QLabel>(program()->aboutDialog(), "uptimeLabel")->text().startsWith("Uptime: "));
    EXPECT_TRUE(
        child<QLabel>(program()->aboutDialog(), "ipLabel")->text().startsWith("IP Address: "));
    // The measurement started at creation arrives without the window waiting for it.
    EXPECT_TRUE(Wait::until(
        [] {
            return child<QLabel>(program()->aboutDialog(), "speedLabel")
                ->text()
                .startsWith("The CPU speed is: ");
        },
        300));
    program()->aboutDialog()->hide();
    EXPECT_FALSE(child<QTimer>(program()->aboutDialog(), "refreshTimer")->isActive());
    // Puts the session's own instrument facts back so later tests see the program's real values.
    program()->aboutDialog()->setInstrumentInfo(program()->session()->instrumentInfo());
}

TEST_F(SettingsWindows, AvailableMemoryLineHiddenBelowOneMegabyte)
{
    // Shown first, because isVisible is false for every label of a hidden window.
    program()->aboutDialog()->show();
    // 8 << 30 bytes prints as 8192 MB; (1 << 20) - 1 is one byte short of a megabyte, so the
    // available line is hidden, while 3 << 20 shows it as 3 MB.
    program()->aboutDialog()->showMemory({std::uint64_t(8) << 30, (1u << 20) - 1});
    EXPECT_EQ(child<QLabel>(program()->aboutDialog(), "totalMemoryLabel")->text(),
              "Total memory: 8192 MB");
    EXPECT_FALSE(child<QLabel>(program()->aboutDialog(), "availableMemoryLabel")->isVisible());
    program()->aboutDialog()->showMemory({std::uint64_t(8) << 30, std::uint64_t(3) << 20});
    EXPECT_TRUE(child<QLabel>(program()->aboutDialog(), "availableMemoryLabel")->isVisible());
    EXPECT_EQ(child<QLabel>(program()->aboutDialog(), "availableMemoryLabel")->text(),
              "Available memory: 3 MB");
    program()->aboutDialog()->hide();
}

TEST_F(SettingsWindows, WebLabelTurnsPurpleAndOpensTheAddress)
{
    UrlRecorder urls;
    // Both schemes are redirected so the click is recorded instead of opening a browser; the
    // handlers are removed before the ASSERT, which would otherwise leave them registered when it
    // fails.
    QDesktopServices::setUrlHandler("http", &urls, "open");
    QDesktopServices::setUrlHandler("https", &urls, "open");
    program()->aboutDialog()->show();
    QTest::mouseClick(child<QLabel>(program()->aboutDialog(), "webLabel"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.front().host(), "www.orvenne.example");
    // After the click the label's text colour is RGB 128, 0, 128.
    EXPECT_EQ(
        child<QLabel>(program()->aboutDialog(), "webLabel")->palette().color(QPalette::WindowText),
        QColor(128, 0, 128));
    program()->aboutDialog()->hide();
}

#include "test_settings_windows.moc"
