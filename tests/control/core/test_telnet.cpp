/*
 * Checks the Telnet layer bottom up: TelnetText's pure text rules with case tables, then two
 * TelnetCodec objects wired back to back through their callbacks, then a whole InstrumentLink
 * session against FakeInstrument. FakeInstrument is a loopback QTcpServer that records every byte
 * it receives and sends scripted text on request. The TelnetSession fixture points the link at it,
 * logs in, and collects log lines and sessionEnded counts. transmit and moduleCommandMode block
 * while they wait, so peer replies are scheduled with QTimer::singleShot and run inside that
 * wait's event processing.
 */
#include "InstrumentLink.h"
#include "TelnetCodec.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

// ---------------------------------------------------------------------------------------------
// Text rules

struct ChunkCase
{
    // Label printed on failure.
    const char *what;
    // Chunks fed to appendChunk in order.
    QByteArrayList chunks;
    // Expected return of the last appendChunk call.
    bool complete;
    // Expected accumulated answer after all chunks.
    QByteArray answer;
};

// appendChunk appends the chunk and reports whether the whole answer now ends in CR LF or LF CR,
// removing only that final pair. The test is on the joined text, so "12\r" then "\n" completes as
// "12". A line end removed earlier stays gone, so "A\r\n" then "B" gives "AB", not complete.
TEST(TelnetAnswer, AssemblesChunksUpToTheLastLineEnd)
{
    const ChunkCase cases[] = {
        {"digits then CR LF", {"12", "\r\n"}, true, "12"},
        {"LF CR also ends", {"OK\n\r"}, true, "OK"},
        {"only the last pair is removed", {"OK\r\n\r\n"}, true, "OK\r\n"},
        {"no line end yet", {"Colour", " Bars"}, false, "Colour Bars"},
        {"CR alone does not end", {"12\r"}, false, "12\r"},
        {"pair split across chunks", {"12\r", "\n"}, true, "12"},
        {"a line end once removed stays removed", {"A\r\n", "B"}, false, "AB"},
        {"two lines in one chunk", {"A\r\nB\r\n"}, true, "A\r\nB"},
        {"a bare line end", {"\r\n"}, true, ""},
    };
    for (const ChunkCase &c : cases) {
        QByteArray answer;
        bool complete = false;
        for (const QByteArray &chunk : c.chunks)
            complete = TelnetText::appendChunk(answer, chunk);
        EXPECT_EQ(complete, c.complete) << c.what;
        EXPECT_EQ(answer, c.answer) << c.what;
    }
}

// A prompt counts only when the chunk ends with "login: " or "password: " in any case, blank
// included. A following CR LF, a missing blank, extra text after it or a shorter tail such as "IN:
// " does not match.
TEST(TelnetPrompts, AreRecognisedOnlyAtTheEndOfAChunkInAnyCase)
{
    EXPECT_TRUE(TelnetText::isLoginPrompt("LOGIN: "));
    EXPECT_TRUE(TelnetText::isLoginPrompt("Welcome\r\nlogin: "));
    EXPECT_TRUE(TelnetText::isLoginPrompt("Login: "));
    EXPECT_FALSE(TelnetText::isLoginPrompt("LOGIN: \r\n"));
    EXPECT_FALSE(TelnetText::isLoginPrompt("LOGIN:"));
    EXPECT_FALSE(TelnetText::isLoginPrompt("IN: "));
    EXPECT_TRUE(TelnetText::isPasswordPrompt("PASSWORD: "));
    EXPECT_TRUE(TelnetText::isPasswordPrompt("password: "));
    EXPECT_FALSE(TelnetText::isPasswordPrompt("PASSWORD: x"));
    EXPECT_FALSE(TelnetText::isLoginPrompt("PASSWORD: "));
}

// An answer containing upper-case OK gives 512 and "Not OK" gives 515, so the "Not OK" check must
// win even though that text also contains OK. Lower-case text and empty text give 0.
TEST(TelnetModuleMode, ClassifiesTheAnswer)
{
    EXPECT_EQ(static_cast<int>(TelnetText::classifyModuleAnswer("OK")), 512);
    EXPECT_EQ(static_cast<int>(TelnetText::classifyModuleAnswer("Module OK, ready")), 512);
    EXPECT_EQ(static_cast<int>(TelnetText::classifyModuleAnswer("Not OK")), 515);
    EXPECT_EQ(static_cast<int>(TelnetText::classifyModuleAnswer("ok")), 0);
    EXPECT_EQ(static_cast<int>(TelnetText::classifyModuleAnswer("not ok")), 0);
    EXPECT_EQ(static_cast<int>(TelnetText::classifyModuleAnswer("")), 0);
}

// Whole numbers print without a decimal point, and long fractions are rounded to 15 significant
// digits: 0.123456789012345678 becomes 0.123456789012346.
TEST(TelnetText, FormatsMillisecondsInShortestForm)
{
    EXPECT_EQ(TelnetText::formatMs(0), QString("0"));
    EXPECT_EQ(TelnetText::formatMs(12.5), QString("12.5"));
    EXPECT_EQ(TelnetText::formatMs(0.123456789012345678), QString("0.123456789012346"));
    EXPECT_EQ(TelnetText::formatMs(1000), QString("1000"));
}

// ---------------------------------------------------------------------------------------------
// The protocol codec, client against server

TEST(TelnetCodec, ReportsTerminalTypeDumbAndRefusesOtherOptions)
{
    QByteArray toServer, toClient, clientText;
    QByteArray reportedType;
    // The callbacks are, in order: text for the user, bytes for the wire, an unused slot, and the
    // terminal type the peer reports. Each side fills only the slots it needs.
    TelnetCodec client(TelnetCodec::Role::Client,
                       {[&](const QByteArray &t) { clientText += t; },
                        [&](const QByteArray &b) { toServer += b; },
                        {},
                        {}});
    TelnetCodec server(TelnetCodec::Role::Server,
                       {{},
                        [&](const QByteArray &b) { toClient += b; },
                        {},
                        [&](const QByteArray &t) { reportedType = t; }});
    // std::exchange empties each buffer as it is handed over, so every round delivers only new
    // bytes. The test expects four rounds to settle the negotiation.
    server.requestTerminalType();
    for (int round = 0; round < 4; ++round) {
        client.receive(std::exchange(toClient, {}));
        server.receive(std::exchange(toServer, {}));
    }
    EXPECT_EQ(reportedType, QByteArray("dumb"));

    // IAC WILL ECHO and IAC DO NAWS from a server are refused.
    toServer.clear();
    // The replies are IAC DONT ECHO and IAC WONT NAWS, and none of these negotiation bytes reach
    // the text callback.
    client.receive(QByteArray("\xFF\xFB\x01\xFF\xFD\x1F", 6));
    EXPECT_EQ(toServer, QByteArray("\xFF\xFE\x01\xFF\xFC\x1F", 6));
    EXPECT_TRUE(clientText.isEmpty());
}

TEST(TelnetCodec, EscapesIacBothWaysAndHandsOnOnlyText)
{
    QByteArray wire, text;
    TelnetCodec client(
        TelnetCodec::Role::Client,
        {[&](const QByteArray &t) { text += t; }, [&](const QByteArray &b) { wire += b; }, {}, {}});
    // A data byte 0xFF equals IAC, so send doubles it on the wire.
    client.send(QByteArray("a\xFF"
                           "b",
                           3));
    EXPECT_EQ(wire,
              QByteArray("a\xFF\xFF"
                         "b",
                         4));
    // receive undoes the doubling and drops the IAC NOP command, so only x, 0xFF, y and z reach
    // the text.
    client.receive(QByteArray("x\xFF\xFFy\xFF\xF1z", 7)); // doubled IAC, then IAC NOP
    EXPECT_EQ(text, QByteArray("x\xFFyz", 4));
}

// ---------------------------------------------------------------------------------------------
// The session against a scripted peer on loopback

class FakeInstrument : public QObject
{
public:
    FakeInstrument()
    {
        // Port 0 lets the system choose a free port, which the fixture reads back through
        // serverPort.
        server.listen(QHostAddress::LocalHost, 0);
        // Each new connection replaces peer, and everything it sends is appended to got.
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, this,
                             [this] { got += peer->readAll(); });
        });
    }
    // Waits until the peer has received text ending with tail.
    bool waitFor(const QByteArray &tail)
    {
        return Wait::until([&] { return got.endsWith(tail); }, 300);
    }
    void say(const QByteArray &bytes)
    {
        peer->write(bytes);
        peer->flush();
    }
    QTcpServer server;
    // QPointer goes null if the socket is destroyed, and tests poll for it to become non-null
    // after connecting.
    QPointer<QTcpSocket> peer;
    QByteArray got;
};

class TelnetSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstrumentEntry entry;
        entry.ip = {127, 0, 0, 1};
        entry.telnetPort = m_fake.server.serverPort();
        entry.userName = "admin";
        entry.password = "secret";
        m_finder.loadEntries({entry});
        m_finder.select(0);
        QObject::connect(&m_finder, &InstrumentLink::logLine,
                         [this](const QByteArray &l) { m_log << l; });
        QObject::connect(&m_finder, &InstrumentLink::sessionEnded, [this] { ++m_ended; });
    }
    // Plays the instrument's side of a login: the name must follow the LOGIN prompt and the
    // password the PASSWORD prompt, each ended by CR LF. Afterwards got and m_log are cleared, so
    // tests see only their own traffic.
    void logIn()
    {
        ASSERT_TRUE(m_finder.openTelnet());
        ASSERT_TRUE(Wait::until([&] { return m_fake.peer != nullptr; }, 300));
        m_fake.say("Welcome\r\nLOGIN: ");
        ASSERT_TRUE(m_fake.waitFor("admin\r\n"));
        m_fake.say("PASSWORD: ");
        ASSERT_TRUE(m_finder.waitForLogin());
        ASSERT_TRUE(m_fake.waitFor("secret\r\n"));
        ASSERT_TRUE(m_finder.isConnected());
        m_fake.got.clear();
        m_log.clear();
    }
    // Keeps only the transmission lines, so receive lines do not count.
    QByteArrayList txLines() const
    {
        QByteArrayList out;
        for (const QByteArray &l : m_log)
            if (l.startsWith("TX:"))
                out << l;
        return out;
    }
    FakeInstrument m_fake;
    InstrumentLink m_finder;
    QByteArrayList m_log;
    int m_ended = 0;
};

// The reply comes in two chunks with a short pause between them. The log holds the TX line, then
// one RX line per chunk with " - " and a time in " mS.", and the last RX line carries the whole
// answer.
TEST_F(TelnetSession, QueryIsAnsweredAndLoggedWithItsRoundTrip)
{
    logIn();
    QTimer::singleShot(0, [&] {
        Wait::until([&] { return m_fake.got == "*IDN?\n"; }, 300);
        m_fake.say("ORVENNE,VG7100,");
        Wait::processFor(2);
        m_fake.say("12345,V2.14\r\n");
    });
    QByteArray answer;
    ASSERT_TRUE(m_finder.transmit("*IDN?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("ORVENNE,VG7100,12345,V2.14"));
    // The completed answer is handed out, so nothing stays pending.
    EXPECT_TRUE(m_finder.pendingAnswer().isEmpty());
    ASSERT_GE(m_log.size(), 3);
    EXPECT_EQ(m_log[0], QByteArray("TX: *IDN?\n"));
    EXPECT_TRUE(m_log[1].startsWith("RX: ORVENNE,VG7100, - ")) << m_log[1].constData();
    EXPECT_TRUE(m_log.last().startsWith("RX: ORVENNE,VG7100,12345,V2.14 - "));
    EXPECT_TRUE(m_log.last().endsWith(" mS."));
    EXPECT_GT(m_finder.elapsedMs(), 0.0);
}

// transmit clears the pending "partial" before sending. The later "1" has no line end, so the wait
// runs out. transmit returns false and empties the caller's "stale" answer, while "1" stays
// pending.
TEST_F(TelnetSession, UnansweredQueryTimesOutKeepingThePartialText)
{
    logIn();
    m_fake.say("partial");
    Wait::until([&] { return m_finder.pendingAnswer() == "partial"; }, 100);
    QTimer::singleShot(50, [&] { m_fake.say("1"); });
    QByteArray answer = "stale";
    EXPECT_FALSE(m_finder.transmit("DISP:CONT?\n", answer, true));
    EXPECT_TRUE(answer.isEmpty());
    EXPECT_EQ(m_finder.pendingAnswer(), QByteArray("1")); // cleared before sending, then kept
}

TEST_F(TelnetSession, ModuleCommandModeCodes)
{
    struct Case
    {
        const char *reply;
        int code;
    };
    // A null reply means the peer stays silent, which gives 514 after the wait. "ERROR" gives 0
    // like any unclassified answer.
    const Case cases[] = {{"OK\r\n", 512}, {"Not OK\r\n", 515}, {"ERROR\r\n", 0}, {nullptr, 514}};
    logIn();
    for (const Case &c : cases) {
        m_fake.got.clear();
        if (c.reply)
            QTimer::singleShot(0, [&] {
                m_fake.waitFor("@AT+++\r\n");
                m_fake.say(c.reply);
            });
        EXPECT_EQ(static_cast<int>(m_finder.moduleCommandMode(true)), c.code)
            << (c.reply ? c.reply : "silence");
        EXPECT_EQ(m_fake.got, QByteArray("@AT+++\r\n"));
    }
    EXPECT_TRUE(txLines().isEmpty()); // the switch is not logged as a transmission
    m_finder.closeTelnet();
    // Once the line is closed, moduleCommandMode returns 0.
    EXPECT_EQ(static_cast<int>(m_finder.moduleCommandMode(false)), 0);
}

// Without openTelnet, transmit fails before sending, logs nothing and does not signal the
// session's end.
TEST_F(TelnetSession, TransmitOnAClosedConnectionSendsAndLogsNothing)
{
    QByteArray answer;
    EXPECT_FALSE(m_finder.transmit("*IDN?\n", answer, true));
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_EQ(m_ended, 0);
}

// The first transmit after the abort notices the dead line, emits sessionEnded once and logs no TX
// line. A second transmit neither signals again nor logs, and the keep-alive has stopped.
TEST_F(TelnetSession, ABrokenLineEndsTheSessionOnceAndTransmitFails)
{
    logIn();
    m_fake.peer->abort();
    QByteArray answer;
    EXPECT_FALSE(m_finder.transmit("DISP:CONT 5\n", answer, false));
    EXPECT_EQ(m_ended, 1);
    EXPECT_TRUE(txLines().isEmpty());
    EXPECT_FALSE(m_finder.transmit("DISP:CONT 6\n", answer, false));
    EXPECT_EQ(m_ended, 1);
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_FALSE(m_finder.keepAliveRunning());
}

// The peer drops 20 into the wait. transmit must return as soon as the drop is seen, not when the
// wait would end, and the session end is signalled once.
TEST_F(TelnetSession, ADropInTheMiddleOfAWaitEndsItAtOnce)
{
    logIn();
    QTimer::singleShot(20, [&] { m_fake.peer->abort(); });
    QElapsedTimer t;
    t.start();
    QByteArray answer;
    EXPECT_FALSE(m_finder.transmit("*IDN?\n", answer, true));
    EXPECT_LT(t.elapsed(), 2500); // well inside the 3 s the wait would allow
    EXPECT_EQ(m_ended, 1);
}

// Each keepAliveTick counts one idle second, and the 61st sends a lone CR logged as "TX: \r". The
// count then starts over, so 60 more ticks send nothing. A transmit also restarts it: 60 ticks
// after it add nothing, and the 61st adds the third log line.
TEST_F(TelnetSession, KeepAliveSendsOneCarriageReturnAfter61IdleSeconds)
{
    logIn();
    for (int second = 1; second <= 60; ++second)
        m_finder.keepAliveTick();
    EXPECT_TRUE(m_log.isEmpty());
    m_finder.keepAliveTick(); // the 61st idle second
    ASSERT_EQ(m_log.size(), 1);
    EXPECT_EQ(m_log[0], QByteArray("TX: \r"));
    for (int second = 1; second <= 60; ++second)
        m_finder.keepAliveTick();
    EXPECT_EQ(m_log.size(), 1);
    ASSERT_TRUE(m_fake.waitFor("\r"));
    EXPECT_EQ(m_fake.got, QByteArray("\r"));
    // Any transmission restarts the count.
    QByteArray unused;
    m_finder.transmit("DISP:CONT 5\n", unused, false);
    for (int second = 1; second <= 60; ++second)
        m_finder.keepAliveTick();
    EXPECT_EQ(m_log.size(), 2);
    m_finder.keepAliveTick();
    EXPECT_EQ(m_log.size(), 3);
    EXPECT_TRUE(m_finder.keepAliveRunning());
}

// setStamps takes the transmit stamp then the receive stamp. Both zero, or a receive five counts
// before the transmit, gives 0 rather than a negative time.
TEST_F(TelnetSession, ElapsedIsZeroWhenDataArrivesBeforeAnyTransmission)
{
    m_finder.setStamps(0, 0);
    EXPECT_EQ(m_finder.elapsedMs(), 0.0);
    const int64_t tx = InstrumentLink::perfCounter();
    m_finder.setStamps(tx, tx - 5);
    EXPECT_EQ(m_finder.elapsedMs(), 0.0);
}

// With the server closed the connect is refused, and the system's reason reaches the error text.
TEST_F(TelnetSession, ARefusedConnectionReportsTheSystemsReason)
{
    m_fake.server.close();
    QString error;
    EXPECT_FALSE(m_finder.openTelnet(&error));
    EXPECT_TRUE(error.contains("refused", Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_FALSE(m_finder.isConnected());
}

TEST_F(TelnetSession, LoginNamesAreCutTo16Characters)
{
    // cutLogin keeps the first 16 characters, so the 26 letters are sent as "abcdefghijklmnop"
    // followed by CR LF, here at a lower-case prompt.
    m_finder.setLogin(0, Discovery::cutLogin("abcdefghijklmnopqrstuvwxyz"),
                      m_finder.entries()[0].password);
    ASSERT_TRUE(m_finder.openTelnet());
    ASSERT_TRUE(Wait::until([&] { return m_fake.peer != nullptr; }, 300));
    m_fake.say("login: ");
    ASSERT_TRUE(m_fake.waitFor("\r\n"));
    EXPECT_EQ(m_fake.got, QByteArray("abcdefghijklmnop\r\n"));
}
