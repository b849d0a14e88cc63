// End to end in the lab: the Telnet session of InstrumentLink against simulated instruments.
#include "LabSim.h"
#include "InstrumentLink.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Builds one simulator section [instrument.<section>] with the address, name, the credentials
// Connect uses by default, interface sa0, serial 4711 and an optional extra line, then one fault=
// line per entry. The serial 4711 is what shows up in the *IDN? answers below.
QString instrument(const char *section, const char *ip, const QStringList &faults = {},
                   const char *extra = "")
{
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
        // Outside the lab the whole fixture is skipped before any address is added.
        if (!LabSim::InLab())
            GTEST_SKIP() << "not inside the lab";
        // Adds .21 to .29 on sa0, one address for each instrument the tests start.
        for (int host = 21; host <= 29; ++host)
            LabSim::AddAddress(QStringLiteral("192.168.10.%1/24").arg(host), "sa0");
        QObject::connect(&finder, &InstrumentLink::SessionEnded, [this] { ++ended; });
        QObject::connect(&finder, &InstrumentLink::LogLine, [this](const QByteArray &l) { log << l; });
    }
    // Logs in to the instrument at that address (discovery has its own tests).
    bool Connect(const char *ip, const QByteArray &user = "admin",
                 const QByteArray &password = "vg7100")
    {
        finder.Replies = {LabSim::Entry(QString::fromLatin1(ip), user, password)};
        finder.Selected = 0;
        // The transmit stamp is set before opening so that elapsed times during login have a
        // start.
        finder.StampTx();
        if (!finder.OpenTelnet(&error))
            return false;
        finder.WaitForLogin();
        Wait::processFor(1);
        return finder.IsConnected();
    }
    LabSim sim;
    InstrumentLink finder;
    QString error;
    int ended = 0;
    QByteArrayList log;
};

// A full session: queries, a setting, then module mode on and off. Afterwards the simulator must
// have received exactly the login lines, every command and both mode switches, in that order.
TEST_F(LabTelnet, LogsInAndQueriesWithRoundTripsInTheLog)
{
    ASSERT_TRUE(sim.Start(instrument("good", "192.168.10.21")));
    ASSERT_TRUE(Connect("192.168.10.21")) << error.toStdString();
    QByteArray answer;
    ASSERT_TRUE(finder.Transmit("*IDN?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("ORVENNE,VG7100,4711,V2.14"));
    ASSERT_TRUE(finder.Transmit("DISP:CONT 7\n", answer, false));
    ASSERT_TRUE(finder.Transmit("DISP:CONT?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("7"));
    EXPECT_EQ(finder.ModuleCommandMode(true), 512);
    ASSERT_TRUE(finder.Transmit("STATUS\r", answer, true));
    // The STATUS answer has four comma-separated fields.
    EXPECT_EQ(answer.count(','), 3);
    EXPECT_EQ(finder.ModuleCommandMode(false), 512);
    EXPECT_TRUE(log.last().startsWith("RX: OK - ")) << log.last().constData();

    // The instrument got exactly these bytes, login included.
    EXPECT_TRUE(Wait::until([&] { return sim.Received("instrument.good").endsWith("@AT---\r\n"); }, 300));
    EXPECT_EQ(sim.Received("instrument.good"),
              QByteArray("admin\r\nvg7100\r\n*IDN?\nDISP:CONT 7\nDISP:CONT?\n@AT+++\r\nSTATUS\r"
                         "@AT---\r\n"));
    finder.CloseTelnet();
    EXPECT_EQ(ended, 1);
}

// With a wrong password the instrument ends the line. LoginDone is set, but the link is not
// connected.
TEST_F(LabTelnet, ARefusedLoginIsSeenAsAClosedConnection)
{
    ASSERT_TRUE(sim.Start(instrument("strict", "192.168.10.22")));
    EXPECT_FALSE(Connect("192.168.10.22", "admin", "wrong"));
    EXPECT_TRUE(finder.LoginDone);
    EXPECT_FALSE(finder.IsConnected());
}

// With the faults listed, each instrument still gives the same *IDN? answer. The slow one's
// elapsed time is at least 650. An unanswered query fails but leaves the line open, and the
// lower-case instrument's module mode gives 515.
TEST_F(LabTelnet, SurvivesEveryOrderedFault)
{
    ASSERT_TRUE(sim.Start(instrument("split", "192.168.10.23", {"split=*IDN?:4", "lfcr"})
                          + instrument("slow", "192.168.10.24", {"slow=*IDN?:700", "noanswer=DISP:CONT?"})
                          + instrument("lower", "192.168.10.25", {"lowercase-prompt", "module-refuses"})));
    QByteArray answer;
    ASSERT_TRUE(Connect("192.168.10.23")) << error.toStdString();
    ASSERT_TRUE(finder.Transmit("*IDN?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("ORVENNE,VG7100,4711,V2.14"));
    finder.CloseTelnet();

    ASSERT_TRUE(Connect("192.168.10.24")) << error.toStdString();
    ASSERT_TRUE(finder.Transmit("*IDN?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("ORVENNE,VG7100,4711,V2.14"));
    EXPECT_GE(finder.ElapsedMs(), 650.0);
    EXPECT_FALSE(finder.Transmit("DISP:CONT?\n", answer, true));
    EXPECT_TRUE(finder.IsConnected());
    finder.CloseTelnet();

    ASSERT_TRUE(Connect("192.168.10.25")) << error.toStdString();
    EXPECT_EQ(finder.ModuleCommandMode(true), 515);
    finder.CloseTelnet();
}

// A LOGIN prompt not at the end of a chunk is taken as answer text and nothing is sent. Without a
// PASSWORD prompt only the name goes out. In both cases LoginDone stays false, but Connect reports
// true because the line is still open.
TEST_F(LabTelnet, PromptsThatAreNotAtTheEndOfAChunkAreNotAnswered)
{
    ASSERT_TRUE(sim.Start(instrument("trailing", "192.168.10.26", {"prompt-trailing"})
                          + instrument("nopass", "192.168.10.27", {"no-password-prompt"})));
    // Neither login completes; both lines stay open until the wait gives up.
    EXPECT_TRUE(Connect("192.168.10.26"));
    EXPECT_FALSE(finder.LoginDone);
    EXPECT_EQ(finder.Answer, QByteArray("LOGIN: ")); // collected as answer text instead
    EXPECT_TRUE(sim.Received("instrument.trailing").isEmpty());
    finder.CloseTelnet();
    EXPECT_TRUE(Connect("192.168.10.27"));
    EXPECT_FALSE(finder.LoginDone);
    EXPECT_EQ(sim.Received("instrument.nopass"), QByteArray("admin\r\n"));
}

// The drop must end the waiting transmit well before 2500, signal the end once and leave the link
// disconnected. A later transmit does not signal again. SetupComponents(false) then (true) makes
// the same link object usable for a new connection.
TEST_F(LabTelnet, ADropInTheMiddleOfTheSessionResetsOnceAndNeverHangs)
{
    ASSERT_TRUE(sim.Start(instrument("dropper", "192.168.10.28", {"drop=SYST:PRES?"})));
    ASSERT_TRUE(Connect("192.168.10.28")) << error.toStdString();
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(finder.Transmit("SYST:PRES?\n", answer, true));
    EXPECT_LT(t.elapsed(), 2500);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(finder.IsConnected());
    EXPECT_FALSE(finder.Transmit("*IDN?\n", answer, true));
    EXPECT_EQ(ended, 1);
    // The link object comes back for the next connection.
    finder.SetupComponents(false);
    finder.SetupComponents(true);
    ASSERT_TRUE(Connect("192.168.10.28")) << error.toStdString();
    ASSERT_TRUE(finder.Transmit("*IDN?\n", answer, true));
}

// A silent *IDN? times out, and a silent module switch gives 514. Neither closes the line, so the
// next query still gets its answer "1".
TEST_F(LabTelnet, ANoAnswerInstrumentTimesOutAndStaysUsable)
{
    ASSERT_TRUE(sim.Start(instrument("mute", "192.168.10.29",
                                     {"noanswer=*IDN?", "noanswer=@AT+++"})));
    ASSERT_TRUE(Connect("192.168.10.29")) << error.toStdString();
    QByteArray answer;
    EXPECT_FALSE(finder.Transmit("*IDN?\n", answer, true));
    EXPECT_EQ(finder.ModuleCommandMode(true), 514);
    ASSERT_TRUE(finder.Transmit("SYST:PRES?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("1"));
}

} // namespace
