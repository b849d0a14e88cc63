// The configuration dialog: filling, its checks in order, and its close handling. Requests are
// recorded instead of sent; the exchange on the wire has its lab test.
#include "ConfigProtocol.h"
#include "MessageBox.h"
#include "InstrumentLink.h"
#include "NetworkConfigDialog.h"
#include "LoginDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Shown
{
    MessageBox::Kind kind;
    QString text;
};

InstrumentEntry instrument(uint8_t state, uint8_t dhcp)
{
    InstrumentEntry r;
    r.MAC = {0x00, 0x0A, 0x1B, 0x71, 0x00, 0x0A};
    r.IP = {192, 168, 10, 31};
    r.SubnetMask = {255, 255, 255, 0};
    r.Gateway = {192, 168, 10, 254};
    r.Name = "Studio C";
    r.State = state;
    r.DHCP = dhcp;
    r.TelnetPort = 23;
    return r;
}

class ConfigDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frmEthPass = new LoginDialog;
        dialog = new NetworkConfigDialog;
        finder.Replies = {instrument(1, 0), instrument(0, 1)};
        finder.Replies[1].MAC[5] = 0x0B;
        dialog->SetFinder(&finder);
        dialog->SetRowSource([this] { return row; });
        dialog->SetSender([this](int index, const QByteArray &request, QString *error) {
            sentTo << index;
            sent << request;
            if (!sendError.isEmpty())
                *error = sendError;
            return sendError.isEmpty();
        });
        previous = MessageBox::setHandler(
            [this](MessageBox::Kind kind, const QString &, const QString &text) {
                shown.push_back({kind, text});
                return answers.isEmpty() ? MessageBox::Answer::Yes : answers.takeFirst();
            });
    }
    void TearDown() override
    {
        MessageBox::setHandler(previous);
        delete dialog;
        delete frmEthPass;
        frmEthPass = nullptr;
    }

    // Shows the dialog for the current row, lets edit change the boxes, presses OK (the login
    // dialog answers with loginOk), then closes it by `close` unless something else did.
    int Run(const std::function<void()> &edit, bool loginOk = true,
            const std::function<void()> &close = {})
    {
        QTimer::singleShot(0, dialog, [=, this] {
            edit();
            QTimer::singleShot(0, frmEthPass, [=, this] { answerLogin(loginOk); });
            dialog->btnOK->click();
            stillOpenAfterOK = dialog->isVisible();
            if (close)
                close();
            if (dialog->isVisible())
                dialog->btnCancel->click();
        });
        return dialog->Execute();
    }
    void answerLogin(bool ok)
    {
        if (QApplication::activeModalWidget() != frmEthPass)
            return;
        loginShown = true;
        frmEthPass->editName->setText("admin");
        frmEthPass->editPass->setText("vg7100");
        (ok ? frmEthPass->btnOK : frmEthPass->btnCancel)->click();
    }

    InstrumentLink finder;
    NetworkConfigDialog *dialog = nullptr;
    int row = 0;
    QList<QByteArray> sent;
    QList<int> sentTo;
    QString sendError;
    QList<MessageBox::Answer> answers;
    std::vector<Shown> shown;
    bool loginShown = false;
    bool stillOpenAfterOK = false;
    MessageBox::Handler previous;
};

const QString kActive = "A telnet connection is active, if you proceed the connection will be "
                        "closed.\r\rDo you wish to proceed?";
const QString kUser = "Are you sure you wish to change the username?";
const QString kMismatch = "The passwords does not match.";
const QString kIllegal = "Illegal data was entered.\r Please try again.";

} // namespace

TEST_F(ConfigDialog, FillsFromTheSelectedEntryAndFollowsItsDhcpFlag)
{
    row = 1;
    bool checked = false, addressesEnabled = true;
    Run(
        [&] {
            checked = dialog->chkDHCP->isChecked();
            addressesEnabled = dialog->txtIP1->isEnabled() || dialog->lblGW->isEnabled()
                || dialog->lblDots[8]->isEnabled();
            EXPECT_EQ(dialog->txtName->text(), QString("Studio C"));
            EXPECT_EQ(dialog->lblMAC->text(), QString("Device MAC address: 00:0A:1B:71:00:0B"));
            EXPECT_EQ(dialog->txtIP4->text(), QString("31"));
            EXPECT_EQ(dialog->txtSubNet1->text(), QString("255"));
            EXPECT_EQ(dialog->txtGW4->text(), QString("254"));
            EXPECT_EQ(dialog->txtTelnetPort->text(), QString("23"));
            EXPECT_TRUE(dialog->txtUser->text().isEmpty());

            // All 24 address controls follow the box both ways.
            dialog->chkDHCP->click();
            int enabled = 0;
            for (QLineEdit *box : dialog->OctetBoxes())
                enabled += box->isEnabled();
            for (QLabel *label : dialog->lblDots)
                enabled += label->isEnabled();
            enabled += dialog->lblIP->isEnabled() + dialog->lblSubNet->isEnabled()
                + dialog->lblGW->isEnabled();
            EXPECT_EQ(enabled, 24);
            dialog->chkDHCP->click();
            EXPECT_FALSE(dialog->txtSubNet3->isEnabled());
            EXPECT_FALSE(dialog->lblDots[4]->isEnabled());

            // Disabling the password keeps the typed text.
            dialog->txtPass1->setText("abc");
            dialog->chkDisablePass->click();
            EXPECT_FALSE(dialog->txtPass1->isEnabled());
            EXPECT_EQ(dialog->txtPass1->text(), QString("abc"));
        },
        false);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(addressesEnabled);
    // The typed password still has to match its retyped copy.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kMismatch);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ConfigDialog, SendsTheBoxesAndTheLoginAsOneRequest)
{
    row = 1; // State 0: sent without asking
    const int tag = Run([&] {
        dialog->txtName->setText("Lab");
        dialog->txtUser->setText("oper");
        dialog->txtPass1->setText("pw");
        dialog->txtPass2->setText("pw");
        dialog->chkDHCP->setChecked(false);
        const char *octets[]
            = {"192", "168", "1", "50", "255", "255", "255", "0", "192", "168", "1", "1"};
        for (int i = 0; i < 12; ++i)
            dialog->OctetBoxes()[size_t(i)]->setText(octets[i]);
        dialog->txtTelnetPort->setText("65535");
    });
    EXPECT_EQ(tag, -1); // cancelled before any answer
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kUser);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sentTo, QList<int> {1});
    EXPECT_TRUE(loginShown);
    EXPECT_TRUE(stillOpenAfterOK);

    Config::ConfigRequest expected;
    expected.Id = finder.ConfigId;
    expected.MAC = finder.Replies[1].MAC;
    expected.LoginUser = "admin";
    expected.LoginPassword = "vg7100";
    expected.Name = "Lab";
    expected.User = "oper";
    expected.Password = "pw";
    expected.IP = {192, 168, 1, 50};
    expected.SubnetMask = {255, 255, 255, 0};
    expected.Gateway = {192, 168, 1, 1};
    expected.TelnetPort = 65535;
    EXPECT_EQ(sent[0].toHex(), Config::BuildRequest(expected).toHex());
}

struct StopCase
{
    const char *what;
    int row;
    QList<MessageBox::Answer> answers;
    std::function<void(NetworkConfigDialog *)> edit;
    QStringList messages;
    bool idReplaced;
    bool loginOk = true;
};

class ConfigDialogStops : public ConfigDialog, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(ConfigDialogStops, EachCheckStopsWithItsMessage)
{
    const StopCase &c = GetParam();
    row = c.row;
    answers = c.answers;
    finder.ConfigId = 0xFFFF; // never drawn, so any drawing shows
    Run([&] { c.edit(dialog); }, c.loginOk);
    QStringList texts;
    for (const Shown &s : shown)
        texts << s.text;
    EXPECT_EQ(texts, c.messages);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(finder.ConfigId != 0xFFFF, c.idReplaced);
    EXPECT_EQ(dialog->Tag, -1);
}

namespace {
using A = MessageBox::Answer;
void setBox(NetworkConfigDialog *d, int box, const char *text)
{
    d->OctetBoxes()[size_t(box)]->setText(text);
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    InOrder, ConfigDialogStops,
    ::testing::Values(
        StopCase {"session active, No", 0, {A::No}, [](NetworkConfigDialog *) {}, {kActive}, false},
        StopCase {"user change, No",
                  0,
                  {A::Yes, A::No},
                  [](NetworkConfigDialog *d) { d->txtUser->setText("x"); },
                  {kActive, kUser},
                  false},
        StopCase {"passwords differ",
                  1,
                  {},
                  [](NetworkConfigDialog *d) {
                      d->txtPass1->setText("a");
                      d->txtPass2->setText("A");
                  },
                  {kMismatch},
                  false},
        StopCase {"octet 256 is illegal, not a crash",
                  1,
                  {},
                  [](NetworkConfigDialog *d) {
                      d->chkDHCP->setChecked(false);
                      setBox(d, 3, "256");
                  },
                  {kIllegal},
                  true},
        StopCase {
            "octet 1.5", 1, {}, [](NetworkConfigDialog *d) { setBox(d, 5, "1.5"); }, {kIllegal}, true},
        StopCase {"empty octet even with DHCP",
                  1,
                  {},
                  [](NetworkConfigDialog *d) { setBox(d, 11, ""); },
                  {kIllegal},
                  true},
        StopCase {"port 0",
                  1,
                  {},
                  [](NetworkConfigDialog *d) { d->txtTelnetPort->setText("0"); },
                  {kIllegal},
                  true},
        StopCase {"port 65536",
                  1,
                  {},
                  [](NetworkConfigDialog *d) { d->txtTelnetPort->setText("65536"); },
                  {kIllegal},
                  true},
        StopCase {"port abc",
                  1,
                  {},
                  [](NetworkConfigDialog *d) { d->txtTelnetPort->setText("abc"); },
                  {kIllegal},
                  true},
        StopCase {"login cancelled", 1, {}, [](NetworkConfigDialog *) {}, {}, true, false}),
    [](const auto &info) {
        std::string n = info.param.what;
        std::replace_if(
            n.begin(), n.end(), [](char c) { return !std::isalnum(uchar(c)); }, '_');
        return n;
    });

TEST_F(ConfigDialog, ASendingFailureIsReportedAndTheDialogStaysOpen)
{
    row = 1;
    sendError = "Network is unreachable";
    Run([] {});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageBox::Kind::Error);
    EXPECT_TRUE(shown[0].text.contains("Network is unreachable"));
    EXPECT_TRUE(stillOpenAfterOK);
    EXPECT_EQ(dialog->Tag, -1);
}

TEST_F(ConfigDialog, AnAnswerClosesTheDialogWithItsMessage)
{
    struct Case
    {
        int result;
        bool message;
        MessageBox::Kind kind;
    };
    const Case cases[] = {{0, true, MessageBox::Kind::Error},
                          {2, true, MessageBox::Kind::Error},
                          {3, true, MessageBox::Kind::Error},
                          {7, false, {}}};
    row = 1;
    for (const Case &c : cases) {
        shown.clear();
        const int tag = Run([] {}, true, [&] { emit finder.ConfigurationAnswered(c.result); });
        EXPECT_EQ(tag, c.result);
        EXPECT_EQ(shown.size(), c.message ? 1u : 0u) << c.result;
        if (c.message) {
            EXPECT_EQ(shown[0].kind, c.kind) << c.result;
            EXPECT_EQ(shown[0].text, Config::ReportFor(c.result).Text);
        }
        EXPECT_EQ(finder.Replies.size(), 2u);
    }
}

TEST_F(ConfigDialog, AcceptanceEmptiesTheTableAndDisablesTheButtons)
{
    row = 1;
    int tableChanges = 0;
    QObject::connect(&finder, &InstrumentLink::TableChanged, [&] { ++tableChanges; });
    EXPECT_EQ(Run([] {}, true, [&] { emit finder.ConfigurationAnswered(1); }), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageBox::Kind::Information);
    EXPECT_TRUE(finder.Replies.empty());
    EXPECT_EQ(tableChanges, 1);
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    EXPECT_FALSE(dialog->btnCancel->isEnabled());
}

TEST_F(ConfigDialog, AnAnswerDuringTheLoginDialogClosesOnlyAfterIt)
{
    row = 1;
    bool openWhileLogin = false;
    QTimer::singleShot(0, dialog, [&] {
        QTimer::singleShot(0, frmEthPass, [&] {
            emit finder.ConfigurationAnswered(2); // an answer to an earlier request
            openWhileLogin = dialog->isVisible() && frmEthPass->isVisible();
            answerLogin(false);
        });
        dialog->btnOK->click();
    });
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, dialog, &QDialog::reject);
    guard.start(3000);
    EXPECT_EQ(dialog->Execute(), 2);
    EXPECT_TRUE(openWhileLogin);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString("Incorrect username or password."));
}
