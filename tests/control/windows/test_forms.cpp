// The windows on their own, offscreen, with no instrument.
#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "MainWindow.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "NetworkConfigDialog.h"
#include "LoginDialog.h"
#include "OptionsDialog.h"
#include "Program.h"
#include "WindowTestKit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

class Forms : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dirs = new PrivateDirs;
        recorder = new MessageRecorder;
        CreateProgram();
        frmMain->show();
        QApplication::processEvents();
    }
    static void TearDownTestSuite()
    {
        DestroyProgram();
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
    ASSERT_TRUE(frmEthPass && frmEthDevices && frmEthConfig && frmOptions && frmAbout && frmDebug);
    EXPECT_EQ(frmMain->windowTitle(), QString("Zentrol (Beta Release)"));
    EXPECT_FALSE(frmMain->mnuDisconnect->isEnabled());
    EXPECT_FALSE(frmMain->grpLCD->isVisible());
    EXPECT_FALSE(frmMain->grpCommand->isVisible());
    for (QWidget *w : {(QWidget *)frmEthPass, (QWidget *)frmEthDevices, (QWidget *)frmDebug})
        EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(frmMain->instrumentInfo.InstrumentType, QByteArray("Unknown."));
    EXPECT_EQ(frmMain->instrumentInfo.SNTPEnabled, 0);
    EXPECT_GE(frmMain->minimumWidth(), 682);
    EXPECT_GE(frmMain->minimumHeight(), 255);
}

TEST_F(Forms, StatusPanelsShareTheWidth)
{
    frmMain->resize(frmMain->width() + 200, frmMain->height());
    QApplication::processEvents();
    const int W = frmMain->pnlStatus->width();
    EXPECT_EQ(frmMain->pnlFile->width(), (W - 20) / 2);
    EXPECT_EQ(frmMain->pnlProgress->width(), (W - 20) / 2);
    EXPECT_EQ(frmMain->pnlProgress->x(), frmMain->pnlFile->geometry().right() + 1 + 5);
}

TEST_F(Forms, DebugLogKeepsLinesWhileHiddenAndClearRemovesTheBanner)
{
    const QStringList lines = frmDebug->Lines();
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], QString("Zentrol (Beta Release) Beta Build 1.0.0.2"));
    EXPECT_TRUE(lines[6].contains("orvenne.example"));
    EXPECT_FALSE(frmDebug->isVisible());
    frmDebug->AddLogLine(QByteArray("TX: *IDN?\n"));
    frmMain->mnuDebugClick();
    EXPECT_TRUE(frmDebug->isVisible());
    EXPECT_EQ(frmDebug->Lines().last(), QString("TX: *IDN?\n"));
    EXPECT_TRUE(frmDebug->memoLog->toPlainText().contains("TX: *IDN?"));
    frmDebug->Button1Click();
    EXPECT_TRUE(frmDebug->Lines().isEmpty());
    EXPECT_TRUE(frmDebug->memoLog->toPlainText().isEmpty());
    frmDebug->AddLogLine(QByteArray("after"));
    EXPECT_EQ(frmDebug->Lines(), QStringList{"after"});
    frmDebug->Button2Click();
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
    for (const Case c : {Case{Qt::Key_Return, 1}, Case{Qt::Key_Escape, 0}}) {
        frmEthPass->chkRember->setChecked(false);
        frmEthPass->editName->setText("left over");
        frmEthPass->editPass->setText("left over");
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(frmEthPass->editName->text().isEmpty());
            EXPECT_TRUE(frmEthPass->editPass->text().isEmpty());
            EXPECT_EQ(frmEthPass->focusWidget(), frmEthPass->editName);
            QTest::keyClicks(frmEthPass->editName, "op");
            QTest::keyClick(frmEthPass->editName, Qt::Key(c.key));
        });
        EXPECT_EQ(frmEthPass->Execute(), c.tag);
        EXPECT_EQ(frmEthPass->editName->text(), QString("op"));
    }
    // Remember checked: what was typed is shown again.
    frmEthPass->chkRember->setChecked(true);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(frmEthPass->editName->text(), QString("op"));
        frmEthPass->close(); // any other way out is a Cancel
    });
    EXPECT_EQ(frmEthPass->Execute(), 0);
    EXPECT_EQ(frmEthPass->editPass->echoMode(), QLineEdit::Password);
}

TEST_F(Forms, ListWithAnEmptyTableHasOneBlankRowAndDeadButtons)
{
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
    r.State = 1;
    r.Name = "A";
    frmMain->NetFinder->Replies = {r, r};
    frmEthDevices->SyncRows();
    frmMain->ExtendedInfo = false;
    frmMain->ReadOnly = true;
    EXPECT_EQ(frmEthDevices->gridDevices->rowHeight(0), 100); // until GUI runs
    frmEthDevices->GUI(false);
    EXPECT_EQ(frmEthDevices->gridDevices->rowHeight(0), 50);
    EXPECT_EQ(frmEthDevices->gridDevices->rowHeight(1), 50);
    EXPECT_FALSE(frmEthDevices->btnConfig->isEnabled());
    frmMain->ExtendedInfo = true;
    frmMain->ReadOnly = false;
    frmEthDevices->GUI(false);
    EXPECT_EQ(frmEthDevices->gridDevices->rowHeight(1), 100);
    EXPECT_TRUE(frmEthDevices->btnConfig->isEnabled());
    // The Connect rule reads the entry at Selected; past the end it is never read.
    frmMain->NetFinder->Replies[0].State = 5;
    frmMain->NetFinder->Selected = 0;
    frmEthDevices->UpdateConnectButton();
    EXPECT_FALSE(frmEthDevices->btnConnect->isEnabled());
    frmMain->NetFinder->Selected = 7;
    frmEthDevices->UpdateConnectButton();
    EXPECT_TRUE(frmEthDevices->btnConnect->isEnabled());
    frmEthDevices->ConnectionChanged(false); // must not write entry 7
    EXPECT_EQ(frmMain->NetFinder->Replies.size(), 2u);
    frmMain->NetFinder->Replies.clear();
    frmMain->NetFinder->Selected = 0;
    frmEthDevices->SyncRows();
}
