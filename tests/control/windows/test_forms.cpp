// The windows on their own, offscreen, with no instrument.
#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "NetworkConfigDialog.h"
#include "OptionsDialog.h"
#include "Program.h"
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

// Fixture sharing one program across the suite; the directories and the message recorder exist
// before the program is created and are deleted only after it is destroyed.
class Forms : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dirs = new PrivateDirs;
        recorder = new MessageRecorder;
        createProgram();
        frmMain->show();
        QApplication::processEvents();
    }
    static void TearDownTestSuite()
    {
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
    // Every window object exists after createProgram, although only the main window is shown.
    ASSERT_TRUE(frmEthPass && frmEthDevices && frmEthConfig && frmOptions && frmAbout && frmDebug);
    EXPECT_EQ(frmMain->windowTitle(), QString("Zentrol (Beta Release)"));
    EXPECT_FALSE(frmMain->mnuDisconnect->isEnabled());
    EXPECT_FALSE(frmMain->grpLCD->isVisible());
    EXPECT_FALSE(frmMain->grpCommand->isVisible());
    for (QWidget *w : {(QWidget *)frmEthPass, (QWidget *)frmEthDevices, (QWidget *)frmDebug})
        EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(frmMain->instrumentInfo.instrumentType, QByteArray("Unknown."));
    EXPECT_EQ(frmMain->instrumentInfo.sntpEnabled, 0);
    EXPECT_GE(frmMain->minimumWidth(), 682);
    EXPECT_GE(frmMain->minimumHeight(), 255);
}

TEST_F(Forms, StatusPanelsShareTheWidth)
{
    // Widening by 200 forces a new layout; processEvents delivers the resize before the widths are
    // read.
    frmMain->resize(frmMain->width() + 200, frmMain->height());
    QApplication::processEvents();
    const int w = frmMain->pnlStatus->width();
    // Each panel gets half of the status width less 20, so 700 gives 340, and the progress panel
    // starts 5 px after the file panel's last pixel, which is right() + 1.
    EXPECT_EQ(frmMain->pnlFile->width(), (w - 20) / 2);
    EXPECT_EQ(frmMain->pnlProgress->width(), (w - 20) / 2);
    EXPECT_EQ(frmMain->pnlProgress->x(), frmMain->pnlFile->geometry().right() + 1 + 5);
}

TEST_F(Forms, DebugLogKeepsLinesWhileHiddenAndClearRemovesTheBanner)
{
    const QStringList lines = frmDebug->lines();
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], QString("Zentrol (Beta Release) Beta Build 1.0.0.2"));
    EXPECT_TRUE(lines[6].contains("orvenne.example"));
    EXPECT_FALSE(frmDebug->isVisible());
    // Lines added while hidden are kept and appear when the window opens; the clear button then
    // empties both the list and the memo, banner included.
    frmDebug->addLogLine(QByteArray("TX: *IDN?\n"));
    frmMain->mnuDebugClick();
    EXPECT_TRUE(frmDebug->isVisible());
    EXPECT_EQ(frmDebug->lines().last(), QString("TX: *IDN?\n"));
    EXPECT_TRUE(frmDebug->memoLog->toPlainText().contains("TX: *IDN?"));
    frmDebug->button1Click();
    EXPECT_TRUE(frmDebug->lines().isEmpty());
    EXPECT_TRUE(frmDebug->memoLog->toPlainText().isEmpty());
    frmDebug->addLogLine(QByteArray("after"));
    EXPECT_EQ(frmDebug->lines(), QStringList {"after"});
    frmDebug->button2Click();
    EXPECT_FALSE(frmDebug->isVisible());
    EXPECT_GE(frmDebug->minimumWidth(), 400);
    EXPECT_GE(frmDebug->minimumHeight(), 400);
}

TEST_F(Forms, LoginDialogEnterIsOkEscIsCancelAndUncheckedStartsEmpty)
{
    struct Case
    {
        int key;
        int tag;
    };
    // Return must end execute with 1 and Escape with 0.
    for (const Case c : {Case {Qt::Key_Return, 1}, Case {Qt::Key_Escape, 0}}) {
        frmEthPass->chkRember->setChecked(false);
        frmEthPass->editName->setText("left over");
        frmEthPass->editPass->setText("left over");
        // Runs once execute's event loop starts; with Remember unchecked the leftover texts must
        // already be cleared and the focus on the name field. c is captured by reference, which
        // holds because the lambda runs inside execute within this iteration.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(frmEthPass->editName->text().isEmpty());
            EXPECT_TRUE(frmEthPass->editPass->text().isEmpty());
            EXPECT_EQ(frmEthPass->focusWidget(), frmEthPass->editName);
            QTest::keyClicks(frmEthPass->editName, "op");
            QTest::keyClick(frmEthPass->editName, Qt::Key(c.key));
        });
        EXPECT_EQ(frmEthPass->execute(), c.tag);
        // The typed name stays in the field after the dialog closes either way.
        EXPECT_EQ(frmEthPass->editName->text(), QString("op"));
    }
    // Remember checked: what was typed is shown again.
    frmEthPass->chkRember->setChecked(true);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(frmEthPass->editName->text(), QString("op"));
        // Closing the window returns 0, the same as Cancel.
        frmEthPass->close(); // any other way out is a Cancel
    });
    EXPECT_EQ(frmEthPass->execute(), 0);
    EXPECT_EQ(frmEthPass->editPass->echoMode(), QLineEdit::Password);
}

TEST_F(Forms, ListWithAnEmptyTableHasOneBlankRowAndDeadButtons)
{
    // With no entries the grid shows one blank row, Connect and Configure are disabled, and
    // pressing them shows no message and opens no login.
    frmMain->mnuNetFinderClick();
    EXPECT_TRUE(frmEthDevices->isVisible());
    EXPECT_EQ(frmEthDevices->gridDevices->rowCount(), 1);
    EXPECT_FALSE(frmEthDevices->btnConnect->isEnabled());
    EXPECT_FALSE(frmEthDevices->btnConfig->isEnabled());
    EXPECT_TRUE(frmEthDevices->btnEthScan->isEnabled());
    const int before = recorder->shown.size();
    frmEthDevices->btnConnectClick(); // nothing happens
    frmEthDevices->btnConfigClick();
    EXPECT_EQ(recorder->shown.size(), before);
    EXPECT_FALSE(frmEthPass->isVisible());
    frmEthDevices->btnOKClick();
    EXPECT_FALSE(frmEthDevices->isVisible());
}

TEST_F(Forms, RowHeightAndConfigurationLockFollowTheOptionsAtTheNextGui)
{
    InstrumentEntry r;
    r.state = 1;
    r.name = "A";
    // Two entries with state 1; the row height and the Configure lock change only when gui runs,
    // so row 0 stays at 100 until then.
    frmMain->netFinder->replies = {r, r};
    frmEthDevices->syncRows();
    frmMain->extendedInfo = false;
    frmMain->readOnly = true;
    EXPECT_EQ(frmEthDevices->gridDevices->rowHeight(0), 100); // until GUI runs
    frmEthDevices->gui(false);
    // extendedInfo off gives 50-pixel rows, and readOnly disables Configure.
    EXPECT_EQ(frmEthDevices->gridDevices->rowHeight(0), 50);
    EXPECT_EQ(frmEthDevices->gridDevices->rowHeight(1), 50);
    EXPECT_FALSE(frmEthDevices->btnConfig->isEnabled());
    frmMain->extendedInfo = true;
    frmMain->readOnly = false;
    frmEthDevices->gui(false);
    EXPECT_EQ(frmEthDevices->gridDevices->rowHeight(1), 100);
    EXPECT_TRUE(frmEthDevices->btnConfig->isEnabled());
    // The Connect rule reads the entry at Selected; past the end it is never read.
    frmMain->netFinder->replies[0].state = 5;
    frmMain->netFinder->selected = 0;
    frmEthDevices->updateConnectButton();
    EXPECT_FALSE(frmEthDevices->btnConnect->isEnabled());
    // Selected 7 is past the end of the two entries, so it is not read and Connect is enabled.
    frmMain->netFinder->selected = 7;
    frmEthDevices->updateConnectButton();
    EXPECT_TRUE(frmEthDevices->btnConnect->isEnabled());
    frmEthDevices->connectionChanged(false); // must not write entry 7
    EXPECT_EQ(frmMain->netFinder->replies.size(), 2u);
    // Empties the table again so later tests see the empty list.
    frmMain->netFinder->replies.clear();
    frmMain->netFinder->selected = 0;
    frmEthDevices->syncRows();
}
