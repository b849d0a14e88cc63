// The configuration dialog: filling, its checks in order, and its close handling. Requests are
// recorded instead of sent; the exchange on the wire has its lab test.
#include "ConfigProtocol.h"
#include "FindWidget.h"
#include "InstrumentLink.h"
#include "LoginDialog.h"
#include "MessageBox.h"
#include "NetworkConfigDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One message box as the handler saw it: its kind and its text, with the title dropped.
struct Shown
{
    MessageBox::Kind kind;
    QString text;
};

// Every entry gets the same addresses, name and port, and only state and DHCP vary. The cases show
// state 1 triggers the active-session question (row 0) and state 0 sends without asking (row 1). A
// DHCP flag of 1 starts with the DHCP box checked.
InstrumentEntry instrument(uint8_t state, uint8_t dhcp)
{
    InstrumentEntry r;
    r.mac = {0x00, 0x0A, 0x1B, 0x71, 0x00, 0x0A};
    r.ip = {192, 168, 10, 31};
    r.subnetMask = {255, 255, 255, 0};
    r.gateway = {192, 168, 10, 254};
    r.name = "Studio C";
    r.state = state;
    r.dhcp = dhcp;
    r.telnetPort = 23;
    return r;
}

// Each test builds a fresh dialog over a two-entry table. The sender and the message box handler
// are replaced by recorders, so no request goes on the wire and every question is answered from
// m_answers.
class ConfigDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_login = new LoginDialog;
        m_dialog = new NetworkConfigDialog(&m_finder, m_login->prompt());
        std::vector<InstrumentEntry> table {instrument(1, 0), instrument(0, 1)};
        // The second entry also differs in its last MAC byte, so the MAC label and the request
        // show which row the dialog used.
        table[1].mac[5] = 0x0B;
        m_finder.loadEntries(table);
        // The dialog asks for its row when it opens, so tests set m_row before calling Run.
        m_dialog->setRowSource([this] { return m_row; });
        // Records the row index and request bytes, and fails with m_sendError when that is set; an
        // empty m_sendError means the send succeeded.
        m_dialog->setSender([this](int index, const QByteArray &request, QString *error) {
            m_sentTo << index;
            m_sent << request;
            if (!m_sendError.isEmpty())
                *error = m_sendError;
            return m_sendError.isEmpty();
        });
        m_previous = MessageBox::setHandler(
            [this](MessageBox::Kind kind, const QString &, const QString &text) {
                m_shown.push_back({kind, text});
                // Answers are consumed in order; once the list is empty every further question
                // gets Yes.
                return m_answers.isEmpty() ? MessageBox::Answer::Yes : m_answers.takeFirst();
            });
    }
    void TearDown() override
    {
        // The previous handler is restored before the widgets go, so later code never reaches a
        // handler capturing this fixture.
        MessageBox::setHandler(m_previous);
        delete m_dialog;
        delete m_login;
    }

    // Shows the dialog for the current row, lets edit change the boxes, presses OK (the login
    // dialog answers with loginOk), then closes it by `close` unless something else did.
    int Run(const std::function<void()> &edit, bool loginOk = true,
            const std::function<void()> &close = {})
    {
        // A zero timer fires only once execute has started its event loop, so edit sees the dialog
        // filled and shown.
        QTimer::singleShot(0, m_dialog, [=, this] {
            edit();
            // Posted before OK is clicked, so it fires inside the login dialog's modal loop if OK
            // opens it. If a check stops before the login, answerLogin finds no login dialog and
            // does nothing.
            QTimer::singleShot(0, m_login, [=, this] { answerLogin(loginOk); });
            child<QPushButton>(m_dialog, "okButton")->click();
            // True means OK left the dialog waiting for an answer instead of closing it.
            m_stillOpenAfterOk = m_dialog->isVisible();
            if (close)
                close();
            // Guarantees execute returns; a Cancel ends it with -1, as the tests expect.
            if (m_dialog->isVisible())
                child<QPushButton>(m_dialog, "cancelButton")->click();
        });
        return m_dialog->execute();
    }
    // Acts only while the login dialog is the active modal widget, so m_loginShown tells whether
    // the dialog got as far as the login.
    void answerLogin(bool ok)
    {
        if (QApplication::activeModalWidget() != m_login)
            return;
        m_loginShown = true;
        child<QLineEdit>(m_login, "userEdit")->setText("admin");
        child<QLineEdit>(m_login, "passwordEdit")->setText("vg7100");
        (ok ? child<QPushButton>(m_login, "okButton") : child<QPushButton>(m_login, "cancelButton"))
            ->click();
    }

    InstrumentLink m_finder;
    LoginDialog *m_login = nullptr;
    NetworkConfigDialog *m_dialog = nullptr;
    int m_row = 0;
    QList<QByteArray> m_sent;
    // Row indices handed to the sender, one per request in m_sent.
    QList<int> m_sentTo;
    QString m_sendError;
    QList<MessageBox::Answer> m_answers;
    std::vector<Shown> m_shown;
    bool m_loginShown = false;
    // Set by Run right after OK is clicked.
    bool m_stillOpenAfterOk = false;
    MessageBox::Handler m_previous;
};

const QString kActive = "A telnet connection is active, if you proceed the connection will be "
                        "closed.\r\rDo you wish to proceed?";
const QString kUser = "Are you sure you wish to change the username?";
const QString kMismatch = "The passwords does not match.";
const QString kIllegal = "Illegal data was entered.\r Please try again.";

} // namespace

TEST_F(ConfigDialog, FillsFromTheSelectedEntryAndFollowsItsDhcpFlag)
{
    // Row 1 has DHCP on, so the box should start checked and every address control disabled.
    m_row = 1;
    // Captured inside edit and checked after Run returns, when the dialog state is gone.
    bool checked = false, addressesEnabled = true;
    Run(
        [&] {
            checked = child<QCheckBox>(m_dialog, "dhcpCheck")->isChecked();
            addressesEnabled = child<QLineEdit>(m_dialog, "ipEdit1")->isEnabled()
                || child<QLabel>(m_dialog, "gatewayLabel")->isEnabled()
                || child<QLabel>(m_dialog, "dotLabel9")->isEnabled();
            EXPECT_EQ(child<QLineEdit>(m_dialog, "nameEdit")->text(), QString("Studio C"));
            EXPECT_EQ(child<QLabel>(m_dialog, "macLabel")->text(),
                      QString("Device MAC address: 00:0A:1B:71:00:0B"));
            EXPECT_EQ(child<QLineEdit>(m_dialog, "ipEdit4")->text(), QString("31"));
            EXPECT_EQ(child<QLineEdit>(m_dialog, "subnetEdit1")->text(), QString("255"));
            EXPECT_EQ(child<QLineEdit>(m_dialog, "gatewayEdit4")->text(), QString("254"));
            EXPECT_EQ(child<QLineEdit>(m_dialog, "telnetPortEdit")->text(), QString("23"));
            EXPECT_TRUE(child<QLineEdit>(m_dialog, "userEdit")->text().isEmpty());

            // All 24 address controls follow the box both ways.
            child<QCheckBox>(m_dialog, "dhcpCheck")->click();
            // Counts enabled controls: the twelve octet boxes, the dot labels and three address
            // labels. With 12 boxes and 3 labels, the expected 24 leaves 9 dot labels.
            int enabled = 0;
            for (QLineEdit *box : m_dialog->octetBoxes())
                enabled += box->isEnabled();
            for (QLabel *label : m_dialog->findChildren<QLabel *>(QRegularExpression("^dotLabel")))
                enabled += label->isEnabled();
            enabled += child<QLabel>(m_dialog, "ipLabel")->isEnabled()
                + child<QLabel>(m_dialog, "subnetLabel")->isEnabled()
                + child<QLabel>(m_dialog, "gatewayLabel")->isEnabled();
            EXPECT_EQ(enabled, 24);
            // The second click re-checks DHCP, so the controls must go back to disabled.
            child<QCheckBox>(m_dialog, "dhcpCheck")->click();
            EXPECT_FALSE(child<QLineEdit>(m_dialog, "subnetEdit3")->isEnabled());
            EXPECT_FALSE(child<QLabel>(m_dialog, "dotLabel5")->isEnabled());

            // Disabling the password keeps the typed text.
            child<QLineEdit>(m_dialog, "passwordEdit")->setText("abc");
            // Login is set to Cancel, but the run never reaches it: the password check stops
            // first, as the single mismatch message shows.
            child<QCheckBox>(m_dialog, "noPasswordCheck")->click();
            EXPECT_FALSE(child<QLineEdit>(m_dialog, "passwordEdit")->isEnabled());
            EXPECT_EQ(child<QLineEdit>(m_dialog, "passwordEdit")->text(), QString("abc"));
        },
        false);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(addressesEnabled);
    // The typed password still has to match its retyped copy.
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].text, kMismatch);
    // A failed check sends nothing.
    EXPECT_TRUE(m_sent.isEmpty());
}

TEST_F(ConfigDialog, SendsTheBoxesAndTheLoginAsOneRequest)
{
    m_row = 1; // State 0: sent without asking
    const int tag = Run([&] {
        child<QLineEdit>(m_dialog, "nameEdit")->setText("Lab");
        child<QLineEdit>(m_dialog, "userEdit")->setText("oper");
        child<QLineEdit>(m_dialog, "passwordEdit")->setText("pw");
        child<QLineEdit>(m_dialog, "passwordRepeatEdit")->setText("pw");
        // DHCP off, so the twelve octets below are part of the request.
        child<QCheckBox>(m_dialog, "dhcpCheck")->setChecked(false);
        // Box order is IP, subnet mask, gateway, four octets each, as the expected request below
        // shows.
        const char *octets[]
            = {"192", "168", "1", "50", "255", "255", "255", "0", "192", "168", "1", "1"};
        for (int i = 0; i < 12; ++i)
            m_dialog->octetBoxes()[size_t(i)]->setText(octets[i]);
        // 65535 is the largest port accepted; the stop cases reject 0 and 65536.
        child<QLineEdit>(m_dialog, "telnetPortEdit")->setText("65535");
    });
    EXPECT_EQ(tag, -1); // cancelled before any answer
    ASSERT_EQ(m_shown.size(), 1u);
    // Only the username question appears: row 1 has no active session, and the username was
    // changed.
    EXPECT_EQ(m_shown[0].text, kUser);
    ASSERT_EQ(m_sent.size(), 1);
    EXPECT_EQ(m_sentTo, QList<int> {1});
    EXPECT_TRUE(m_loginShown);
    EXPECT_TRUE(m_stillOpenAfterOk);

    // The expected request is built from the same values, including the id the finder holds after
    // sending and the login answered by answerLogin. Comparing as hex shows differing bytes
    // readably on failure.
    Config::ConfigRequest expected;
    expected.id = m_finder.configId();
    expected.mac = m_finder.entries()[1].mac;
    expected.loginUser = "admin";
    expected.loginPassword = "vg7100";
    expected.name = "Lab";
    expected.user = "oper";
    expected.password = "pw";
    expected.ip = {192, 168, 1, 50};
    expected.subnetMask = {255, 255, 255, 0};
    expected.gateway = {192, 168, 1, 1};
    expected.telnetPort = 65535;
    EXPECT_EQ(m_sent[0].toHex(), Config::buildRequest(expected).toHex());
}

// One check the dialog must stop at. messages lists the expected box texts in order, and answers
// feeds the questions. idReplaced tells whether the dialog drew a new config id before stopping.
struct StopCase
{
    const char *what;
    int row;
    QList<MessageBox::Answer> answers;
    std::function<void(NetworkConfigDialog *)> edit;
    QStringList messages;
    // The cases show the id is drawn after the password comparison and before the octet and port
    // checks.
    bool idReplaced;
    bool loginOk = true;
};

class ConfigDialogStops : public ConfigDialog, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(ConfigDialogStops, EachCheckStopsWithItsMessage)
{
    const StopCase &c = GetParam();
    m_row = c.row;
    m_answers = c.answers;
    m_finder.setConfigId(0xFFFF); // never drawn, so any drawing shows
    Run([&] { c.edit(m_dialog); }, c.loginOk);
    QStringList texts;
    for (const Shown &s : m_shown)
        texts << s.text;
    EXPECT_EQ(texts, c.messages);
    EXPECT_TRUE(m_sent.isEmpty());
    // A change from the 0xFFFF sentinel shows that an id was drawn during the run.
    EXPECT_EQ(m_finder.configId() != 0xFFFF, c.idReplaced);
    // No answer arrived, so the dialog reports -1.
    EXPECT_EQ(m_dialog->answerCode(), -1);
}

namespace {
using A = MessageBox::Answer;
// Boxes 0 to 3 are the IP, 4 to 7 the subnet mask and 8 to 11 the gateway, so box 3 is the last IP
// octet.
void setBox(NetworkConfigDialog *d, int box, const char *text)
{
    d->octetBoxes()[size_t(box)]->setText(text);
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    InOrder, ConfigDialogStops,
    ::testing::Values(
        StopCase {"session active, No", 0, {A::No}, [](NetworkConfigDialog *) {}, {kActive}, false},
        StopCase {"user change, No",
                  0,
                  {A::Yes, A::No},
                  [](NetworkConfigDialog *d) { child<QLineEdit>(d, "userEdit")->setText("x"); },
                  {kActive, kUser},
                  false},
        StopCase {"passwords differ",
                  1,
                  {},
                  [](NetworkConfigDialog *d) {
                      child<QLineEdit>(d, "passwordEdit")->setText("a");
                      child<QLineEdit>(d, "passwordRepeatEdit")->setText("A");
                  },
                  {kMismatch},
                  false},
        StopCase {"octet 256 is illegal, not a crash",
                  1,
                  {},
                  [](NetworkConfigDialog *d) {
                      // DHCP is turned off here; the next two cases leave it on, showing octets
                      // are checked even while their boxes are disabled.
                      child<QCheckBox>(d, "dhcpCheck")->setChecked(false);
                      setBox(d, 3, "256");
                  },
                  {kIllegal},
                  true},
        StopCase {"octet 1.5",
                  1,
                  {},
                  [](NetworkConfigDialog *d) { setBox(d, 5, "1.5"); },
                  {kIllegal},
                  true},
        StopCase {"empty octet even with DHCP",
                  1,
                  {},
                  [](NetworkConfigDialog *d) { setBox(d, 11, ""); },
                  {kIllegal},
                  true},
        StopCase {
            "port 0",
            1,
            {},
            [](NetworkConfigDialog *d) { child<QLineEdit>(d, "telnetPortEdit")->setText("0"); },
            {kIllegal},
            true},
        StopCase {
            "port 65536",
            1,
            {},
            [](NetworkConfigDialog *d) { child<QLineEdit>(d, "telnetPortEdit")->setText("65536"); },
            {kIllegal},
            true},
        StopCase {
            "port abc",
            1,
            {},
            [](NetworkConfigDialog *d) { child<QLineEdit>(d, "telnetPortEdit")->setText("abc"); },
            {kIllegal},
            true},
        StopCase {"login cancelled", 1, {}, [](NetworkConfigDialog *) {}, {}, true, false}),
    [](const auto &info) {
        // Builds the test name from what, turning every non-alphanumeric character into an
        // underscore, e.g. "port 0" becomes "port_0".
        std::string n = info.param.what;
        std::replace_if(
            n.begin(), n.end(), [](char c) { return !std::isalnum(uchar(c)); }, '_');
        return n;
    });

TEST_F(ConfigDialog, ASendingFailureIsReportedAndTheDialogStaysOpen)
{
    m_row = 1;
    // The failure text must appear in an Error box while the dialog stays open; the final Cancel
    // then gives -1.
    m_sendError = "Network is unreachable";
    Run([] {});
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].kind, MessageBox::Kind::Error);
    EXPECT_TRUE(m_shown[0].text.contains("Network is unreachable"));
    EXPECT_TRUE(m_stillOpenAfterOk);
    EXPECT_EQ(m_dialog->answerCode(), -1);
}

TEST_F(ConfigDialog, AnAnswerClosesTheDialogWithItsMessage)
{
    struct Case
    {
        int result;
        bool message;
        MessageBox::Kind kind;
    };
    // Each answer code closes the dialog with that code as the result. Codes 0, 2 and 3 show an
    // Error box with the report text, and 7 shows nothing.
    const Case cases[] = {{0, true, MessageBox::Kind::Error},
                          {2, true, MessageBox::Kind::Error},
                          {3, true, MessageBox::Kind::Error},
                          {7, false, {}}};
    m_row = 1;
    for (const Case &c : cases) {
        // The same dialog is reused for every case, so only the recorded boxes are reset.
        m_shown.clear();
        // The answer is emitted after OK, while the dialog waits, as a received acknowledgement
        // would be.
        const int tag = Run([] {}, true, [&] { emit m_finder.configurationAnswered(c.result); });
        EXPECT_EQ(tag, c.result);
        EXPECT_EQ(m_shown.size(), c.message ? 1u : 0u) << c.result;
        if (c.message) {
            EXPECT_EQ(m_shown[0].kind, c.kind) << c.result;
            EXPECT_EQ(m_shown[0].text, Config::reportFor(c.result).text);
        }
        // No answer but acceptance touches the table.
        EXPECT_EQ(m_finder.entries().size(), 2u);
    }
}

TEST_F(ConfigDialog, AcceptanceEmptiesTheTableAndDisablesTheButtons)
{
    m_row = 1;
    int tableChanges = 0;
    QObject::connect(&m_finder, &InstrumentLink::tableChanged, [&] { ++tableChanges; });
    // Result 1 is acceptance: an Information box, the table emptied with one tableChanged, and
    // both buttons disabled.
    EXPECT_EQ(Run([] {}, true, [&] { emit m_finder.configurationAnswered(1); }), 1);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].kind, MessageBox::Kind::Information);
    EXPECT_TRUE(m_finder.entries().empty());
    EXPECT_EQ(tableChanges, 1);
    EXPECT_FALSE(child<QPushButton>(m_dialog, "okButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(m_dialog, "cancelButton")->isEnabled());
}

TEST_F(ConfigDialog, AnAnswerDuringTheLoginDialogClosesOnlyAfterIt)
{
    m_row = 1;
    bool openWhileLogin = false;
    // The inner timer fires once OK has opened the login dialog. There the answer arrives, and the
    // dialog must wait for the login dialog to close before it closes.
    QTimer::singleShot(0, m_dialog, [&] {
        QTimer::singleShot(0, m_login, [&] {
            emit m_finder.configurationAnswered(2); // an answer to an earlier request
            openWhileLogin = m_dialog->isVisible() && m_login->isVisible();
            answerLogin(false);
        });
        child<QPushButton>(m_dialog, "okButton")->click();
    });
    QTimer guard;
    // Rejects the dialog after three seconds, so a dialog that never closes fails the test instead
    // of hanging it.
    QObject::connect(&guard, &QTimer::timeout, m_dialog, &QDialog::reject);
    guard.start(3000);
    EXPECT_EQ(m_dialog->execute(), 2);
    EXPECT_TRUE(openWhileLogin);
    ASSERT_EQ(m_shown.size(), 1u);
    // Only the report for code 2 appears; cancelling the login adds no box.
    EXPECT_EQ(m_shown[0].text, QString("Incorrect username or password."));
}
