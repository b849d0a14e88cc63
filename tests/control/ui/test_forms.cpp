// The windows on their own, offscreen, with no instrument.
#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "FindWidget.h"
#include "Fonts.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "NetworkConfigDialog.h"
#include "OptionsDialog.h"
#include "WindowTestKit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

// The whole suite shares one program, so tests see each other's state, such as the remembered
// login text and the list's table.
class Forms : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Created before the program so the runtime and settings variables it sets are in place
        // when the program starts.
        dirs = new PrivateDirs;
        // Answers every message box the program shows during the suite and keeps their texts for
        // the tests.
        recorder = new MessageRecorder;
        createProgram();
        program()->mainWindow()->show();
        QApplication::processEvents();
    }
    static void TearDownTestSuite()
    {
        // The program goes first, while the recorder and directories it may still use exist.
        destroyProgram();
        delete recorder;
        delete dirs;
    }
    static PrivateDirs *dirs;
    static MessageRecorder *recorder;
};
PrivateDirs *Forms::dirs = nullptr;
MessageRecorder *Forms::recorder = nullptr;

TEST_F(Forms, StartShowsOnlyTheMainWindowDisconnected)
{
    // Every window and dialog exists from the start, but only the main window is shown, and the
    // controls for a connection are hidden or disabled.
    ASSERT_TRUE(program()->loginDialog() && program()->instrumentList()
                && program()->instrumentList()->configDialog() && program()->optionsDialog()
                && program()->aboutDialog() && program()->debugLog());
    EXPECT_EQ(program()->mainWindow()->windowTitle(), QString("Zentrol (Beta Release)"));
    EXPECT_FALSE(child<QAction>(program()->mainWindow(), "disconnectAction")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>(program()->mainWindow(), "contrastGroup")->isVisible());
    EXPECT_FALSE(child<QGroupBox>(program()->mainWindow(), "commandGroup")->isVisible());
    for (QWidget *w : {(QWidget *)program()->loginDialog(), (QWidget *)program()->instrumentList(),
                       (QWidget *)program()->debugLog()})
        EXPECT_FALSE(w->isVisible());
    // With no instrument connected, the session holds its default information.
    EXPECT_EQ(program()->session()->instrumentInfo().instrumentType, QByteArray("Unknown."));
    EXPECT_EQ(program()->session()->instrumentInfo().sntpEnabled, 0);
    EXPECT_GE(program()->mainWindow()->minimumWidth(), 682);
    EXPECT_GE(program()->mainWindow()->minimumHeight(), 255);
}

TEST_F(Forms, StatusPanelsShareTheWidth)
{
    program()->mainWindow()->resize(program()->mainWindow()->width() + 200,
                                    program()->mainWindow()->height());
    QApplication::processEvents();
    const int w = child<QFrame>(program()->mainWindow(), "statusBarFrame")->width();
    // After widening, the status label and the progress frame each take half of the frame width
    // less 20. For a 700 px frame each is 340 px.
    EXPECT_EQ(child<QLabel>(program()->mainWindow(), "statusLabel")->width(), (w - 20) / 2);
    EXPECT_EQ(child<QFrame>(program()->mainWindow(), "progressFrame")->width(), (w - 20) / 2);
    // The label's right() is its last pixel, so right() + 1 is where it ends, and the progress
    // frame starts 5 px after that.
    EXPECT_EQ(child<QFrame>(program()->mainWindow(), "progressFrame")->x(),
              child<QLabel>(program()->mainWindow(), "statusLabel")->geometry().right() + 1 + 5);
}

TEST_F(Forms, DebugLogKeepsLinesWhileHiddenAndClearRemovesTheBanner)
{
    // The log starts with a banner of at least seven lines.
    const QStringList lines = program()->debugLog()->lines();
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], QString("Zentrol (Beta Release) Beta Build 1.0.0.2"));
    EXPECT_TRUE(lines[6].contains("orvenne.example"));
    EXPECT_FALSE(program()->debugLog()->isVisible());
    // Added while hidden; the line must still be kept and shown when the window opens.
    program()->debugLog()->addLogLine(QByteArray("TX: *IDN?\n"));
    program()->mainWindow()->showDebugLog();
    EXPECT_TRUE(program()->debugLog()->isVisible());
    EXPECT_EQ(program()->debugLog()->lines().last(), QString("TX: *IDN?\n"));
    EXPECT_TRUE(child<QPlainTextEdit>(program()->debugLog(), "logView")
                    ->toPlainText()
                    .contains("TX: *IDN?"));
    // Clearing removes every line, the banner included, and later lines start a fresh list.
    program()->debugLog()->clearLog();
    EXPECT_TRUE(program()->debugLog()->lines().isEmpty());
    EXPECT_TRUE(child<QPlainTextEdit>(program()->debugLog(), "logView")->toPlainText().isEmpty());
    program()->debugLog()->addLogLine(QByteArray("after"));
    EXPECT_EQ(program()->debugLog()->lines(), QStringList {"after"});
    program()->debugLog()->hide();
    EXPECT_FALSE(program()->debugLog()->isVisible());
    EXPECT_GE(program()->debugLog()->minimumWidth(), 400);
    EXPECT_GE(program()->debugLog()->minimumHeight(), 400);
}

TEST_F(Forms, LoginDialogEnterIsOkEscIsCancelAndUncheckedStartsEmpty)
{
    struct Case
    {
        int key;
        int tag;
    };
    // Return must accept the login (1) and Escape cancel it (0). With Remember unchecked, each ask
    // first clears the leftover text.
    for (const Case c : {Case {Qt::Key_Return, 1}, Case {Qt::Key_Escape, 0}}) {
        child<QCheckBox>(program()->loginDialog(), "rememberCheck")->setChecked(false);
        child<QLineEdit>(program()->loginDialog(), "userEdit")->setText("left over");
        child<QLineEdit>(program()->loginDialog(), "passwordEdit")->setText("left over");
        // Runs inside the modal loop of ask, once the dialog is shown.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(child<QLineEdit>(program()->loginDialog(), "userEdit")->text().isEmpty());
            EXPECT_TRUE(
                child<QLineEdit>(program()->loginDialog(), "passwordEdit")->text().isEmpty());
            EXPECT_EQ(program()->loginDialog()->focusWidget(),
                      child<QLineEdit>(program()->loginDialog(), "userEdit"));
            QTest::keyClicks(child<QLineEdit>(program()->loginDialog(), "userEdit"), "op");
            QTest::keyClick(child<QLineEdit>(program()->loginDialog(), "userEdit"), Qt::Key(c.key));
        });
        EXPECT_EQ(program()->loginDialog()->ask() ? 1 : 0, c.tag);
        // The typed text stays in the box after the dialog closes, whichever key closed it.
        EXPECT_EQ(child<QLineEdit>(program()->loginDialog(), "userEdit")->text(), QString("op"));
    }
    // Remember checked: what was typed is shown again.
    child<QCheckBox>(program()->loginDialog(), "rememberCheck")->setChecked(true);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(child<QLineEdit>(program()->loginDialog(), "userEdit")->text(), QString("op"));
        program()->loginDialog()->close(); // any other way out is a Cancel
    });
    EXPECT_FALSE(program()->loginDialog()->ask());
    EXPECT_EQ(child<QLineEdit>(program()->loginDialog(), "passwordEdit")->echoMode(),
              QLineEdit::Password);
}

TEST_F(Forms, ListWithAnEmptyTableHasOneBlankRowAndDeadButtons)
{
    program()->mainWindow()->showInstrumentList();
    EXPECT_TRUE(program()->instrumentList()->isVisible());
    EXPECT_EQ(child<QTableView>(program()->instrumentList(), "instrumentView")->model()->rowCount(),
              1);
    EXPECT_FALSE(child<QPushButton>(program()->instrumentList(), "connectButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(program()->instrumentList(), "configureButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(program()->instrumentList(), "refreshButton")->isEnabled());
    // The recorder is shared across the suite, so only new boxes are counted.
    const int before = recorder->shown.size();
    // Called directly, with the buttons disabled: neither may show a box or open the login dialog.
    program()->instrumentList()->connectOrDisconnect(); // nothing happens
    program()->instrumentList()->configureSelected();
    EXPECT_EQ(recorder->shown.size(), before);
    EXPECT_FALSE(program()->loginDialog()->isVisible());
    program()->instrumentList()->hide();
    EXPECT_FALSE(program()->instrumentList()->isVisible());
}

TEST_F(Forms, RowHeightAndConfigurationLockFollowTheOptionsAtTheNextGui)
{
    InstrumentEntry r;
    r.state = 1;
    r.name = "A";
    // Two entries, both with state 1.
    program()->link()->loadEntries({r, r});
    program()->instrumentList()->syncRows();
    program()->listOptions().extendedInfo = false;
    program()->listOptions().readOnly = true;
    // Changing the options has no effect until updateForConnection runs.
    EXPECT_EQ(child<QTableView>(program()->instrumentList(), "instrumentView")->rowHeight(0),
              100); // until GUI runs
    program()->instrumentList()->updateForConnection(false);
    // Without extended info every row is 50 px high, with it 100 px, and read-only disables
    // Configure.
    EXPECT_EQ(child<QTableView>(program()->instrumentList(), "instrumentView")->rowHeight(0), 50);
    EXPECT_EQ(child<QTableView>(program()->instrumentList(), "instrumentView")->rowHeight(1), 50);
    EXPECT_FALSE(child<QPushButton>(program()->instrumentList(), "configureButton")->isEnabled());
    program()->listOptions().extendedInfo = true;
    program()->listOptions().readOnly = false;
    program()->instrumentList()->updateForConnection(false);
    EXPECT_EQ(child<QTableView>(program()->instrumentList(), "instrumentView")->rowHeight(1), 100);
    EXPECT_TRUE(child<QPushButton>(program()->instrumentList(), "configureButton")->isEnabled());
    // The Connect rule reads the entry at Selected; past the end it is never read.
    program()->link()->setState(0, 5);
    program()->link()->select(0);
    program()->instrumentList()->updateConnectButton();
    EXPECT_FALSE(child<QPushButton>(program()->instrumentList(), "connectButton")->isEnabled());
    // Index 7 is past both entries, so no state is read and Connect is enabled.
    program()->link()->select(7);
    program()->instrumentList()->updateConnectButton();
    EXPECT_TRUE(child<QPushButton>(program()->instrumentList(), "connectButton")->isEnabled());
    program()->session()->endSession(); // must not write entry 7
    EXPECT_EQ(program()->link()->entries().size(), 2u);
    // Leaves the shared program with an empty table and row 0 selected for any later test.
    program()->link()->loadEntries({});
    program()->link()->select(0);
    program()->instrumentList()->syncRows();
}
