// End to end in the lab: the Telnet session of InstrumentLink against simulated instruments.
#include "InstrumentLink.h"
#include "LabSim.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

QString instrument(const char *section, const char *ip, const QStringList &faults = {},
                   const char *extra = "")
{
    // Each instrument gets fixed credentials and serial 4711, which comes back in its identity
    // answer, and sits on sa0. Any extra text follows, then one fault line per listed fault.
    QString s = QStringLiteral("[instrument.%1]\nip=%2\nname=%1\nuser=admin\npassword=vg7100\n"
                               "iface=sa0\nserial=4711\n%3\n")
                    .arg(QLatin1String(section), QLatin1String(ip), QLatin1String(extra));
    for (const QString &f : faults)
        s += QStringLiteral("fault=%1\n").arg(f);
    return s;
}

class LabTelnet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!LabSim::inLab())
            GTEST_SKIP() << "not inside the lab";
        // Adds hosts 21 to 29 of the /24 network to sa0, one address per instrument these tests
        // start.
        for (int host = 21; host <= 29; ++host)
            LabSim::addAddress(QStringLiteral("192.168.10.%1/24").arg(host), "sa0");
        // m_ended counts session ends, so the tests can check that a session end is signalled
        // exactly once.
        QObject::connect(&m_finder, &InstrumentLink::sessionEnded, [this] { ++m_ended; });
        QObject::connect(&m_finder, &InstrumentLink::logLine,
                         [this](const QByteArray &l) { m_log << l; });
    }
    // Logs in to the instrument at that address (discovery has its own tests).
    bool connect(const char *ip, const QByteArray &user = "admin",
                 const QByteArray &password = "vg7100")
    {
        // Loads a single entry for the address and selects it before opening. The result is false
        // only when the Telnet line cannot be opened; otherwise it waits for login, processes
        // events briefly and reports isConnected.
        m_finder.loadEntries({LabSim::entry(QString::fromLatin1(ip), user, password)});
        m_finder.select(0);
        m_finder.stampTx();
        if (!m_finder.openTelnet(&m_error))
            return false;
        m_finder.waitForLogin();
        Wait::processFor(1);
        return m_finder.isConnected();
    }
    // The simulator, link, last open error, end count and log lines are fixtures shared by each
    // test and recreated for it.
    LabSim m_sim;
    InstrumentLink m_finder;
    QString m_error;
    int m_ended = 0;
    QByteArrayList m_log;
};

TEST_F(LabTelnet, LogsInAndQueriesWithRoundTripsInTheLog)
{
    ASSERT_TRUE(m_sim.start(instrument("good", "192.168.10.21")));
    ASSERT_TRUE(connect("192.168.10.21")) << m_error.toStdString();
    QByteArray answer;
    ASSERT_TRUE(m_finder.transmit("*IDN?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("ORVENNE,VG7100,4711,V2.14"));
    ASSERT_TRUE(m_finder.transmit("DISP:CONT 7\n", answer, false));
    ASSERT_TRUE(m_finder.transmit("DISP:CONT?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("7"));
    // Entering module command mode sends "@AT+++\r\n" and leaving sends "@AT---\r\n", as the
    // received bytes below show. Both calls return 512 against a well-behaved instrument.
    EXPECT_EQ(static_cast<int>(m_finder.moduleCommandMode(true)), 512);
    ASSERT_TRUE(m_finder.transmit("STATUS\r", answer, true));
    EXPECT_EQ(answer.count(','), 3);
    EXPECT_EQ(static_cast<int>(m_finder.moduleCommandMode(false)), 512);
    EXPECT_TRUE(m_log.last().startsWith("RX: OK - ")) << m_log.last().constData();

    // The instrument got exactly these bytes, login included.
    EXPECT_TRUE(
        Wait::until([&] { return m_sim.received("instrument.good").endsWith("@AT---\r\n"); }, 300));
    // Login lines end in CR LF, while queries go out exactly as passed to transmit, with no line
    // ending added.
    EXPECT_EQ(m_sim.received("instrument.good"),
              QByteArray("admin\r\nvg7100\r\n*IDN?\nDISP:CONT 7\nDISP:CONT?\n@AT+++\r\nSTATUS\r"
                         "@AT---\r\n"));
    m_finder.closeTelnet();
    // Closing the line ends the session and signals it exactly once.
    EXPECT_EQ(m_ended, 1);
}

TEST_F(LabTelnet, ARefusedLoginIsSeenAsAClosedConnection)
{
    ASSERT_TRUE(m_sim.start(instrument("strict", "192.168.10.22")));
    EXPECT_FALSE(connect("192.168.10.22", "admin", "wrong"));
    // The refusal completes the login wait, yet the line is then closed, so the link is not
    // connected.
    EXPECT_TRUE(m_finder.loginDone());
    EXPECT_FALSE(m_finder.isConnected());
}

TEST_F(LabTelnet, SurvivesEveryOrderedFault)
{
    ASSERT_TRUE(m_sim.start(
        instrument("split", "192.168.10.23", {"split=*IDN?:4", "lfcr"})
        + instrument("slow", "192.168.10.24", {"slow=*IDN?:700", "noanswer=DISP:CONT?"})
        + instrument("lower", "192.168.10.25", {"lowercase-prompt", "module-refuses"})));
    QByteArray answer;
    ASSERT_TRUE(connect("192.168.10.23")) << m_error.toStdString();
    ASSERT_TRUE(m_finder.transmit("*IDN?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("ORVENNE,VG7100,4711,V2.14"));
    m_finder.closeTelnet();

    ASSERT_TRUE(connect("192.168.10.24")) << m_error.toStdString();
    ASSERT_TRUE(m_finder.transmit("*IDN?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("ORVENNE,VG7100,4711,V2.14"));
    // The slow instrument holds back its identity answer for 700, so the measured round trip must
    // be at least 650. The unanswered query then fails without closing the line.
    EXPECT_GE(m_finder.elapsedMs(), 650.0);
    EXPECT_FALSE(m_finder.transmit("DISP:CONT?\n", answer, true));
    EXPECT_TRUE(m_finder.isConnected());
    m_finder.closeTelnet();

    ASSERT_TRUE(connect("192.168.10.25")) << m_error.toStdString();
    // A lowercase login prompt is still recognised, and refusal of module mode makes the call
    // return 515 instead of 512.
    EXPECT_EQ(static_cast<int>(m_finder.moduleCommandMode(true)), 515);
    m_finder.closeTelnet();
}

TEST_F(LabTelnet, PromptsThatAreNotAtTheEndOfAChunkAreNotAnswered)
{
    ASSERT_TRUE(m_sim.start(instrument("trailing", "192.168.10.26", {"prompt-trailing"})
                            + instrument("nopass", "192.168.10.27", {"no-password-prompt"})));
    // Neither login completes; both lines stay open until the wait gives up.
    EXPECT_TRUE(connect("192.168.10.26"));
    EXPECT_FALSE(m_finder.loginDone());
    // The login prompt is followed by more text in the same chunk, so it is not answered; nothing
    // is sent, and the prompt text is left as pending answer text.
    EXPECT_EQ(m_finder.pendingAnswer(), QByteArray("LOGIN: ")); // collected as answer text instead
    EXPECT_TRUE(m_sim.received("instrument.trailing").isEmpty());
    m_finder.closeTelnet();
    EXPECT_TRUE(connect("192.168.10.27"));
    EXPECT_FALSE(m_finder.loginDone());
    // Only the user name is sent, because no password prompt ever arrives.
    EXPECT_EQ(m_sim.received("instrument.nopass"), QByteArray("admin\r\n"));
}

TEST_F(LabTelnet, ADropInTheMiddleOfTheSessionResetsOnceAndNeverHangs)
{
    ASSERT_TRUE(m_sim.start(instrument("dropper", "192.168.10.28", {"drop=SYST:PRES?"})));
    ASSERT_TRUE(connect("192.168.10.28")) << m_error.toStdString();
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    // The dropped line must make transmit fail within 2500 and end the session exactly once. A
    // later transmit fails without signalling the end again.
    EXPECT_FALSE(m_finder.transmit("SYST:PRES?\n", answer, true));
    EXPECT_LT(t.elapsed(), 2500);
    EXPECT_EQ(m_ended, 1);
    EXPECT_FALSE(m_finder.isConnected());
    EXPECT_FALSE(m_finder.transmit("*IDN?\n", answer, true));
    EXPECT_EQ(m_ended, 1);
    // The link object comes back for the next connection.
    m_finder.setupComponents(false);
    m_finder.setupComponents(true);
    ASSERT_TRUE(connect("192.168.10.28")) << m_error.toStdString();
    ASSERT_TRUE(m_finder.transmit("*IDN?\n", answer, true));
}

TEST_F(LabTelnet, ANoAnswerInstrumentTimesOutAndStaysUsable)
{
    ASSERT_TRUE(
        m_sim.start(instrument("mute", "192.168.10.29", {"noanswer=*IDN?", "noanswer=@AT+++"})));
    ASSERT_TRUE(connect("192.168.10.29")) << m_error.toStdString();
    QByteArray answer;
    EXPECT_FALSE(m_finder.transmit("*IDN?\n", answer, true));
    // The first query times out. Module mode then returns 514 because "@AT+++" goes unanswered,
    // and the next query still gets its answer.
    EXPECT_EQ(static_cast<int>(m_finder.moduleCommandMode(true)), 514);
    ASSERT_TRUE(m_finder.transmit("SYST:PRES?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("1"));
}

} // namespace
