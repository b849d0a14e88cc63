// End to end in the lab: the configuration dialog sends a real request to simulated
// instruments and their acknowledgements close it, or are dropped.
#include "ConfigProtocol.h"
#include "FindWidget.h"
#include "InstrumentLink.h"
#include "LabSim.h"
#include "LoginDialog.h"
#include "MessageBox.h"
#include "NetworkConfigDialog.h"
#include "Wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Builds one simulator section, and the section name is also the instrument name. host gives the
// last MAC byte as two decimal digits, e.g. 31 gives "...:31", and extra adds further key lines.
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
        if (!LabSim::inLab())
            GTEST_SKIP() << "not inside the lab";
        for (int host = 31; host <= 39; ++host)
            LabSim::addAddress(QStringLiteral("192.168.10.%1/24").arg(host), "sa0");
        m_login = new LoginDialog;
        m_dialog = new NetworkConfigDialog(&m_finder, m_login->prompt());
        m_dialog->setRowSource([this] { return m_row; });
        // The finder's selected row follows m_row too, so the dialog and the finder always agree
        // on the instrument.
        m_finder.setSelectedRowSource([this] { return m_row; });
        m_previous = MessageBox::setHandler(
            [this](MessageBox::Kind, const QString &, const QString &text) {
                m_shown << text;
                return MessageBox::Answer::Yes;
            });
    }
    void TearDown() override
    {
        MessageBox::setHandler(m_previous);
        delete m_dialog;
        delete m_login;
    }

    // Points m_row at the first entry with this name; returns false and leaves m_row unchanged
    // when no entry has it.
    bool select(const QByteArray &name)
    {
        for (size_t i = 0; i < m_finder.entries().size(); ++i) {
            if (m_finder.entries()[i].name == name) {
                m_row = int(i);
                return true;
            }
        }
        return false;
    }

    // Opens the dialog on the selected row, lets edit change the boxes, presses OK and logs in
    // with user/password. When no answer has closed the dialog after waitMs, presses Cancel.
    int configure(const std::function<void()> &edit, const QByteArray &user,
                  const QByteArray &password, int waitMs = 3000)
    {
        m_stillOpen = false;
        // Started only after OK is clicked, so waitMs counts from the sending. If an answer closes
        // the dialog first, execute returns and the timer goes out of scope unfired.
        QTimer cancel;
        cancel.setSingleShot(true);
        QObject::connect(&cancel, &QTimer::timeout, m_dialog, [this] {
            // True means no answer had closed the dialog by the time the wait ran out.
            m_stillOpen = m_dialog->isVisible();
            child<QPushButton>(m_dialog, "cancelButton")->click();
        });
        QTimer::singleShot(0, m_dialog, [&, this] {
            edit();
            // Fires inside the login dialog's modal loop when OK opens it; otherwise it does
            // nothing.
            QTimer::singleShot(0, m_login, [&] {
                if (QApplication::activeModalWidget() != m_login)
                    return;
                child<QLineEdit>(m_login, "userEdit")->setText(QString::fromLatin1(user));
                child<QLineEdit>(m_login, "passwordEdit")->setText(QString::fromLatin1(password));
                child<QPushButton>(m_login, "okButton")->click();
            });
            child<QPushButton>(m_dialog, "okButton")->click();
            cancel.start(waitMs);
        });
        return m_dialog->execute();
    }

    LabSim m_sim;
    InstrumentLink m_finder;
    LoginDialog *m_login = nullptr;
    NetworkConfigDialog *m_dialog = nullptr;
    // Stays -1 until select finds an entry.
    int m_row = -1;
    QStringList m_shown;
    bool m_stillOpen = false;
    MessageBox::Handler m_previous;
};

} // namespace

TEST_F(LabConfig, AnAcceptedConfigurationMovesTheInstrument)
{
    // reinit_ms sets how long the instrument is gone after accepting; take_addresses is a
    // simulator switch.
    ASSERT_TRUE(m_sim.start("[sim]\nreinit_ms=1500\ntake_addresses=1\n"
                            + instrument("mover", "192.168.10.31", 31)
                            + instrument("bystander", "192.168.10.32", 32)));
    ASSERT_TRUE(m_finder.search());
    ASSERT_TRUE(select("mover"));
    const int tag = configure(
        [this] {
            child<QLineEdit>(m_dialog, "nameEdit")->setText("Studio Moved");
            child<QLineEdit>(m_dialog, "userEdit")->setText("oper");
            child<QLineEdit>(m_dialog, "passwordEdit")->setText("newpass");
            child<QLineEdit>(m_dialog, "passwordRepeatEdit")->setText("newpass");
            // Only the last IP octet changes, so the instrument should reappear at 192.168.10.41.
            child<QLineEdit>(m_dialog, "ipEdit4")->setText("41");
            child<QLineEdit>(m_dialog, "telnetPortEdit")->setText("2323");
        },
        "admin", "vg7100");
    EXPECT_EQ(tag, 1);
    ASSERT_EQ(m_shown.size(), 3); // session question, user question, the result
    EXPECT_EQ(m_shown[2], Config::reportFor(1).text);
    // Acceptance empties the table and locks both buttons, as in the dialog tests.
    EXPECT_TRUE(m_finder.entries().empty());
    EXPECT_FALSE(child<QPushButton>(m_dialog, "okButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(m_dialog, "cancelButton")->isEnabled());

    // During the reinitialisation the instrument is gone; then it answers at its new address.
    Wait::processFor(150);
    ASSERT_TRUE(m_finder.search());
    // A new search must find the renamed instrument and the bystander.
    ASSERT_TRUE(select("Studio Moved")) << "instruments found: " << m_finder.entries().size();
    EXPECT_EQ(m_finder.ipAddress(m_row), QString("192.168.10.41"));
    EXPECT_EQ(m_finder.telnetPort(m_row), 2323);
    EXPECT_EQ(m_finder.entries().size(), 2u);

    // The program logs in there with the new credentials.
    m_finder.select(m_row);
    // The new username and password given in the dialog must now be accepted by the instrument.
    m_finder.setLogin(m_row, "oper", "newpass");
    QString error;
    ASSERT_TRUE(m_finder.openTelnet(&error)) << error.toStdString();
    ASSERT_TRUE(m_finder.waitForLogin());
    QByteArray answer;
    ASSERT_TRUE(m_finder.transmit("*IDN?\n", answer, true));
    // The instrument's identity reply proves the Telnet session works at the new address and port.
    EXPECT_TRUE(answer.startsWith("ORVENNE,VG7100,")) << answer.constData();
    m_finder.closeTelnet();
}

TEST_F(LabConfig, RefusalsWrongLoginsAndActiveSessionsEachTellTheirMessage)
{
    // config_result picks the code each simulated instrument answers with; "strict" rejects the
    // wrong password given below with code 2.
    ASSERT_TRUE(m_sim.start(instrument("refuser", "192.168.10.33", 33, "config_result=0")
                            + instrument("strict", "192.168.10.34", 34)
                            + instrument("busy", "192.168.10.35", 35)
                            + instrument("odd", "192.168.10.36", 36, "config_result=7")));
    ASSERT_TRUE(m_finder.search());

    // A Telnet session to "busy" stays open while it is configured.
    ASSERT_TRUE(select("busy"));
    m_finder.select(m_row);
    m_finder.setLogin(m_row, "admin", "vg7100");
    // An open session to "busy" makes it answer the configuration with code 3.
    ASSERT_TRUE(m_finder.openTelnet());
    ASSERT_TRUE(m_finder.waitForLogin());

    struct Case
    {
        const char *name;
        const char *password;
        int result;
    };
    for (const Case &c : {Case {"refuser", "vg7100", 0}, Case {"strict", "wrong", 2},
                          Case {"busy", "vg7100", 3}, Case {"odd", "vg7100", 7}}) {
        m_shown.clear();
        ASSERT_TRUE(select(c.name));
        // Every case is closed by its answer, so the result is that code and the cancel timer
        // never fires.
        EXPECT_EQ(configure([] {}, "admin", c.password), c.result) << c.name;
        EXPECT_FALSE(m_stillOpen) << c.name;
        const Config::ResultReport report = Config::reportFor(c.result);
        // The session question comes first (each instrument has state 1), followed by the report
        // when reportFor says to show it.
        ASSERT_EQ(m_shown.size(), report.show ? 2 : 1) << c.name;
        if (report.show) {
            EXPECT_EQ(m_shown[1], report.text) << c.name;
        }
        // Only acceptance empties the table, so all four entries remain.
        EXPECT_EQ(m_finder.entries().size(), 4u);
    }
    m_finder.closeTelnet();
}

TEST_F(LabConfig, AnswersThatDoNotMatchAreDroppedAndCancelClosesSilently)
{
    // Each config_fault spoils the acknowledgement in its own way: wrong MAC, wrong id, too short,
    // or none at all.
    ASSERT_TRUE(m_sim.start(instrument("othermac", "192.168.10.37", 37, "config_fault=wrong-mac")
                            + instrument("earlier", "192.168.10.38", 38, "config_fault=wrong-id")
                            + instrument("short", "192.168.10.39", 39, "config_fault=short")
                            + instrument("silent", "192.168.10.31", 31, "config_fault=silent")));
    ASSERT_TRUE(m_finder.search());
    int answered = 0;
    QObject::connect(&m_finder, &InstrumentLink::acknowledgementReceived, [&] { ++answered; });
    for (const char *name : {"othermac", "earlier", "short", "silent"}) {
        m_shown.clear();
        ASSERT_TRUE(select(name));
        // With a 700 ms wait, no answer closes the dialog, so Cancel ends it with -1, and no
        // report box appears.
        EXPECT_EQ(configure([] {}, "admin", "vg7100", 700), -1) << name;
        EXPECT_TRUE(m_stillOpen) << name;
        EXPECT_EQ(m_shown.size(), 1) << name; // only the session question
        // Cancelling also ends the wait for an answer.
        EXPECT_FALSE(m_finder.configurationWaiting()) << name;
    }
    // Three acknowledgements arrived (the silent instrument sent none); none matched.
    EXPECT_EQ(answered, 3);

    // A matching acknowledgement with no dialog waiting finds nobody.
    int results = 0;
    QObject::connect(&m_finder, &InstrumentLink::configurationAnswered, [&] { ++results; });
    // Sends a matching acknowledgement for the last selected entry; with no dialog waiting, no
    // configurationAnswered is emitted.
    m_finder.udpRead(
        Config::buildAck(m_finder.configId(), m_finder.entries()[size_t(m_row)].mac, 1));
    EXPECT_EQ(results, 0);
}
