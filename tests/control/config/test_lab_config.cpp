// End to end in the lab: the configuration dialog sends a real request to simulated
// instruments and their acknowledgements close it, or are dropped.
#include "ConfigProtocol.h"
#include "LabSim.h"
#include "MessageBox.h"
#include "InstrumentLink.h"
#include "NetworkConfigDialog.h"
#include "LoginDialog.h"
#include "Wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString instrument(const char *section, const char *ip, int host, const char *extra = "")
{
    return QStringLiteral("[instrument.%1]\nmac=00:0A:1B:72:00:%2\nip=%3\nname=%1\nuser=admin\n"
                          "password=vg7100\niface=sa0\nstate=1\n%4\n")
        .arg(QLatin1String(section))
        .arg(host, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(ip), QLatin1String(extra));
}

class LabConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!LabSim::InLab())
            GTEST_SKIP() << "not inside the lab";
        for (int host = 31; host <= 39; ++host)
            LabSim::AddAddress(QStringLiteral("192.168.10.%1/24").arg(host), "sa0");
        frmEthPass = new LoginDialog;
        dialog = new NetworkConfigDialog;
        dialog->SetFinder(&finder);
        dialog->SetRowSource([this] { return row; });
        finder.SetSelectedRowSource([this] { return row; });
        previous = MessageBox::setHandler(
            [this](MessageBox::Kind, const QString &, const QString &text) {
                shown << text;
                return MessageBox::Answer::Yes;
            });
    }
    void TearDown() override
    {
        MessageBox::setHandler(previous);
        delete dialog;
        delete frmEthPass;
        frmEthPass = nullptr;
    }

    bool Select(const QByteArray &name)
    {
        for (size_t i = 0; i < finder.Replies.size(); ++i) {
            if (finder.Replies[i].Name == name) {
                row = int(i);
                return true;
            }
        }
        return false;
    }

    // Opens the dialog on the selected row, lets edit change the boxes, presses OK and logs in
    // with user/password. When no answer has closed the dialog after waitMs, presses Cancel.
    int Configure(const std::function<void()> &edit, const QByteArray &user,
                  const QByteArray &password, int waitMs = 3000)
    {
        stillOpen = false;
        QTimer cancel;
        cancel.setSingleShot(true);
        QObject::connect(&cancel, &QTimer::timeout, dialog, [this] {
            stillOpen = dialog->isVisible();
            dialog->btnCancel->click();
        });
        QTimer::singleShot(0, dialog, [&, this] {
            edit();
            QTimer::singleShot(0, frmEthPass, [&] {
                if (QApplication::activeModalWidget() != frmEthPass)
                    return;
                frmEthPass->editName->setText(QString::fromLatin1(user));
                frmEthPass->editPass->setText(QString::fromLatin1(password));
                frmEthPass->btnOK->click();
            });
            dialog->btnOK->click();
            cancel.start(waitMs);
        });
        return dialog->Execute();
    }

    LabSim sim;
    InstrumentLink finder;
    NetworkConfigDialog *dialog = nullptr;
    int row = -1;
    QStringList shown;
    bool stillOpen = false;
    MessageBox::Handler previous;
};

} // namespace

TEST_F(LabConfig, AnAcceptedConfigurationMovesTheInstrument)
{
    ASSERT_TRUE(sim.Start("[sim]\nreinit_ms=1500\ntake_addresses=1\n"
                          + instrument("mover", "192.168.10.31", 31)
                          + instrument("bystander", "192.168.10.32", 32)));
    ASSERT_TRUE(finder.Search());
    ASSERT_TRUE(Select("mover"));
    const int tag = Configure(
        [this] {
            dialog->txtName->setText("Studio Moved");
            dialog->txtUser->setText("oper");
            dialog->txtPass1->setText("newpass");
            dialog->txtPass2->setText("newpass");
            dialog->txtIP4->setText("41");
            dialog->txtTelnetPort->setText("2323");
        },
        "admin", "vg7100");
    EXPECT_EQ(tag, 1);
    ASSERT_EQ(shown.size(), 3); // session question, user question, the result
    EXPECT_EQ(shown[2], Config::ReportFor(1).Text);
    EXPECT_TRUE(finder.Replies.empty());
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    EXPECT_FALSE(dialog->btnCancel->isEnabled());

    // During the reinitialisation the instrument is gone; then it answers at its new address.
    Wait::processFor(150);
    ASSERT_TRUE(finder.Search());
    ASSERT_TRUE(Select("Studio Moved")) << "instruments found: " << finder.Replies.size();
    EXPECT_EQ(finder.GetIPAddress(row), QString("192.168.10.41"));
    EXPECT_EQ(finder.GetTelnetPort(row), 2323);
    EXPECT_EQ(finder.Replies.size(), 2u);

    // The program logs in there with the new credentials.
    finder.Selected = row;
    finder.Replies[size_t(row)].UserName = "oper";
    finder.Replies[size_t(row)].Password = "newpass";
    QString error;
    ASSERT_TRUE(finder.OpenTelnet(&error)) << error.toStdString();
    ASSERT_TRUE(finder.WaitForLogin());
    QByteArray answer;
    ASSERT_TRUE(finder.Transmit("*IDN?\n", answer, true));
    EXPECT_TRUE(answer.startsWith("ORVENNE,VG7100,")) << answer.constData();
    finder.CloseTelnet();
}

TEST_F(LabConfig, RefusalsWrongLoginsAndActiveSessionsEachTellTheirMessage)
{
    ASSERT_TRUE(sim.Start(instrument("refuser", "192.168.10.33", 33, "config_result=0")
                          + instrument("strict", "192.168.10.34", 34)
                          + instrument("busy", "192.168.10.35", 35)
                          + instrument("odd", "192.168.10.36", 36, "config_result=7")));
    ASSERT_TRUE(finder.Search());

    // A Telnet session to "busy" stays open while it is configured.
    ASSERT_TRUE(Select("busy"));
    finder.Selected = row;
    finder.Replies[size_t(row)].UserName = "admin";
    finder.Replies[size_t(row)].Password = "vg7100";
    ASSERT_TRUE(finder.OpenTelnet());
    ASSERT_TRUE(finder.WaitForLogin());

    struct Case
    {
        const char *name;
        const char *password;
        int result;
    };
    for (const Case &c : {Case {"refuser", "vg7100", 0}, Case {"strict", "wrong", 2},
                          Case {"busy", "vg7100", 3}, Case {"odd", "vg7100", 7}}) {
        shown.clear();
        ASSERT_TRUE(Select(c.name));
        EXPECT_EQ(Configure([] {}, "admin", c.password), c.result) << c.name;
        EXPECT_FALSE(stillOpen) << c.name;
        const Config::ResultReport report = Config::ReportFor(c.result);
        ASSERT_EQ(shown.size(), report.Show ? 2 : 1) << c.name;
        if (report.Show) {
            EXPECT_EQ(shown[1], report.Text) << c.name;
        }
        EXPECT_EQ(finder.Replies.size(), 4u);
    }
    finder.CloseTelnet();
}

TEST_F(LabConfig, AnswersThatDoNotMatchAreDroppedAndCancelClosesSilently)
{
    ASSERT_TRUE(sim.Start(instrument("othermac", "192.168.10.37", 37, "config_fault=wrong-mac")
                          + instrument("earlier", "192.168.10.38", 38, "config_fault=wrong-id")
                          + instrument("short", "192.168.10.39", 39, "config_fault=short")
                          + instrument("silent", "192.168.10.31", 31, "config_fault=silent")));
    ASSERT_TRUE(finder.Search());
    int answered = 0;
    QObject::connect(&finder, &InstrumentLink::AcknowledgementReceived, [&] { ++answered; });
    for (const char *name : {"othermac", "earlier", "short", "silent"}) {
        shown.clear();
        ASSERT_TRUE(Select(name));
        EXPECT_EQ(Configure([] {}, "admin", "vg7100", 700), -1) << name;
        EXPECT_TRUE(stillOpen) << name;
        EXPECT_EQ(shown.size(), 1) << name; // only the session question
        EXPECT_FALSE(finder.ConfigurationWaiting()) << name;
    }
    // Three acknowledgements arrived (the silent instrument sent none); none matched.
    EXPECT_EQ(answered, 3);

    // A matching acknowledgement with no dialog waiting finds nobody.
    int results = 0;
    QObject::connect(&finder, &InstrumentLink::ConfigurationAnswered, [&] { ++results; });
    finder.UDPRead(Config::BuildAck(finder.ConfigId, finder.Replies[size_t(row)].MAC, 1));
    EXPECT_EQ(results, 0);
}
