/*
 * Tests the telnet side of the instrument link in three layers. The first is the text rules that
 * assemble answers, spot login and password prompts, classify module replies and format times. The
 * second is the protocol codec, with a client and a server wired to each other through byte
 * buffers. The third is a full InstrumentLink session against a scripted peer on loopback. There,
 * FakeInstrument listens on a free port and records every byte it receives, while the
 * TelnetSession fixture points the link's one reply entry at it and collects log lines and
 * session-end signals; LogIn must run first in any test that needs a logged-in link.
 */
#include "InstrumentLink.h"
#include "TelnetCodec.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

// ---------------------------------------------------------------------------------------------
// Text rules

struct ChunkCase
{
    // Label printed when a case fails.
    const char *what;
    // Pieces fed to AppendChunk in order; complete is the result of the last call and answer is
    // the buffer after all of them.
    QByteArrayList chunks;
    bool complete;
    QByteArray answer;
};

TEST(TelnetAnswer, AssemblesChunksUpToTheLastLineEnd)
{
    // A chunk completes the answer when the buffer ends with CR LF or LF CR. Only that final pair
    // is cut, and a lone CR waits for more. A pair cut earlier is not restored, so A CR LF then B
    // gives AB, still incomplete.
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
            complete = TelnetText::AppendChunk(answer, chunk);
        EXPECT_EQ(complete, c.complete) << c.what;
        EXPECT_EQ(answer, c.answer) << c.what;
    }
}

TEST(TelnetPrompts, AreRecognisedOnlyAtTheEndOfAChunkInAnyCase)
{
    // A prompt counts only when it ends the chunk, in any letter case, with its colon and trailing
    // blank. A shorter ending such as IN:, or any text after the prompt, does not match.
    EXPECT_TRUE(TelnetText::IsLoginPrompt("LOGIN: "));
    EXPECT_TRUE(TelnetText::IsLoginPrompt("Welcome\r\nlogin: "));
    EXPECT_TRUE(TelnetText::IsLoginPrompt("Login: "));
    EXPECT_FALSE(TelnetText::IsLoginPrompt("LOGIN: \r\n"));
    EXPECT_FALSE(TelnetText::IsLoginPrompt("LOGIN:"));
    EXPECT_FALSE(TelnetText::IsLoginPrompt("IN: "));
    EXPECT_TRUE(TelnetText::IsPasswordPrompt("PASSWORD: "));
    EXPECT_TRUE(TelnetText::IsPasswordPrompt("password: "));
    EXPECT_FALSE(TelnetText::IsPasswordPrompt("PASSWORD: x"));
    EXPECT_FALSE(TelnetText::IsLoginPrompt("PASSWORD: "));
}

TEST(TelnetModuleMode, ClassifiesTheAnswer)
{
    // OK anywhere gives 512, and Not OK gives 515 even though it contains OK. The check is
    // case-sensitive, so lower case and empty text give 0.
    EXPECT_EQ(TelnetText::ClassifyModuleAnswer("OK"), 512);
    EXPECT_EQ(TelnetText::ClassifyModuleAnswer("Module OK, ready"), 512);
    EXPECT_EQ(TelnetText::ClassifyModuleAnswer("Not OK"), 515);
    EXPECT_EQ(TelnetText::ClassifyModuleAnswer("ok"), 0);
    EXPECT_EQ(TelnetText::ClassifyModuleAnswer("not ok"), 0);
    EXPECT_EQ(TelnetText::ClassifyModuleAnswer(""), 0);
}

TEST(TelnetText, FormatsMillisecondsInShortestForm)
{
    // Whole numbers show no decimal part, and others keep at most 15 significant digits, so
    // 0.123456789012345678 becomes 0.123456789012346.
    EXPECT_EQ(TelnetText::FormatMs(0), QString("0"));
    EXPECT_EQ(TelnetText::FormatMs(12.5), QString("12.5"));
    EXPECT_EQ(TelnetText::FormatMs(0.123456789012345678), QString("0.123456789012346"));
    EXPECT_EQ(TelnetText::FormatMs(1000), QString("1000"));
}

// ---------------------------------------------------------------------------------------------
// The protocol codec, client against server

TEST(TelnetCodec, ReportsTerminalTypeDumbAndRefusesOtherOptions)
{
    QByteArray toServer, toClient, clientText;
    QByteArray reportedType;
    // Each codec gets four callbacks. The client uses the text and outgoing-bytes ones; the server
    // uses the outgoing-bytes one and the fourth, which receives the terminal type the peer
    // reports.
    TelnetCodec client(TelnetCodec::Role::Client,
                        {[&](const QByteArray &t) { clientText += t; },
                         [&](const QByteArray &b) { toServer += b; }, {}, {}});
    TelnetCodec server(TelnetCodec::Role::Server,
                        {{}, [&](const QByteArray &b) { toClient += b; }, {},
                         [&](const QByteArray &t) { reportedType = t; }});
    server.RequestTerminalType();
    // Four rounds let the request, the client's reply and any follow-up pass both ways.
    // std::exchange empties each buffer, so only new bytes are delivered.
    for (int round = 0; round < 4; ++round) {
        client.Receive(std::exchange(toClient, {}));
        server.Receive(std::exchange(toServer, {}));
    }
    EXPECT_EQ(reportedType, QByteArray("dumb"));

    // IAC WILL ECHO and IAC DO NAWS from a server are refused.
    toServer.clear();
    // The client answers each option with a refusal, and these negotiation bytes produce no text.
    client.Receive(QByteArray("\xFF\xFB\x01\xFF\xFD\x1F", 6));
    EXPECT_EQ(toServer, QByteArray("\xFF\xFE\x01\xFF\xFC\x1F", 6));
    EXPECT_TRUE(clientText.isEmpty());
}

TEST(TelnetCodec, EscapesIacBothWaysAndHandsOnOnlyText)
{
    QByteArray wire, text;
    TelnetCodec client(TelnetCodec::Role::Client,
                        {[&](const QByteArray &t) { text += t; },
                         [&](const QByteArray &b) { wire += b; }, {}, {}});
    // A data byte 0xFF is sent doubled so the peer does not read it as a command.
    client.Send(QByteArray("a\xFF" "b", 3));
    EXPECT_EQ(wire, QByteArray("a\xFF\xFF" "b", 4));
    client.Receive(QByteArray("x\xFF\xFFy\xFF\xF1z", 7)); // doubled IAC, then IAC NOP
    EXPECT_EQ(text, QByteArray("x\xFFyz", 4));
}

// ---------------------------------------------------------------------------------------------
// The session against a scripted peer on loopback

class FakeInstrument : public QObject
{
public:
    FakeInstrument()
    {
        // Port 0 lets the system pick a free port, read later through serverPort.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            // Keeps only the most recent connection; QPointer turns null if that socket is
            // deleted.
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, this, [this] { got += peer->readAll(); });
        });
    }
    // Waits until the peer has received text ending with tail.
    bool WaitFor(const QByteArray &tail)
    {
        // Polls for up to 300 ms.
        return Wait::until([&] { return got.endsWith(tail); }, 300);
    }
    void Say(const QByteArray &bytes)
    {
        // flush pushes the bytes out at once so the link sees them while the test is still
        // waiting.
        peer->write(bytes);
        peer->flush();
    }
    QTcpServer server;
    QPointer<QTcpSocket> peer;
    QByteArray got;
};

class TelnetSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstrumentEntry entry;
        // The single reply points at the fake on loopback and carries the credentials LogIn
        // expects; Selected 0 makes it the entry the link uses.
        entry.IP = {127, 0, 0, 1};
        entry.TelnetPort = fake.server.serverPort();
        entry.UserName = "admin";
        entry.Password = "secret";
        finder.Replies = {entry};
        finder.Selected = 0;
        QObject::connect(&finder, &InstrumentLink::LogLine, [this](const QByteArray &l) { log << l; });
        QObject::connect(&finder, &InstrumentLink::SessionEnded, [this] { ++ended; });
    }
    void LogIn()
    {
        ASSERT_TRUE(finder.OpenTelnet());
        ASSERT_TRUE(Wait::until([&] { return fake.peer != nullptr; }, 300));
        // The link must answer each prompt with the stored value and CR LF. The record and log are
        // cleared afterwards, so each test sees only its own traffic.
        fake.Say("Welcome\r\nLOGIN: ");
        ASSERT_TRUE(fake.WaitFor("admin\r\n"));
        fake.Say("PASSWORD: ");
        ASSERT_TRUE(finder.WaitForLogin());
        ASSERT_TRUE(fake.WaitFor("secret\r\n"));
        ASSERT_TRUE(finder.IsConnected());
        fake.got.clear();
        log.clear();
    }
    QByteArrayList txLines() const
    {
        QByteArrayList out;
        for (const QByteArray &l : log)
            if (l.startsWith("TX:"))
                out << l;
        return out;
    }
    FakeInstrument fake;
    InstrumentLink finder;
    QByteArrayList log;
    int ended = 0;
};

TEST_F(TelnetSession, QueryIsAnsweredAndLoggedWithItsRoundTrip)
{
    LogIn();
    // Runs inside Transmit's wait. Once the query arrives, the peer answers in two pieces 2 ms
    // apart, so the log shows an RX line for the partial piece and a final one with the round-trip
    // time in mS.
    QTimer::singleShot(0, [&] {
        Wait::until([&] { return fake.got == "*IDN?\n"; }, 300);
        fake.Say("ORVENNE,VG7100,");
        Wait::processFor(2);
        fake.Say("12345,V2.14\r\n");
    });
    QByteArray answer;
    ASSERT_TRUE(finder.Transmit("*IDN?\n", answer, true));
    EXPECT_EQ(answer, QByteArray("ORVENNE,VG7100,12345,V2.14"));
    // After a complete answer, the link's own Answer buffer is left empty.
    EXPECT_TRUE(finder.Answer.isEmpty());
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[0], QByteArray("TX: *IDN?\n"));
    EXPECT_TRUE(log[1].startsWith("RX: ORVENNE,VG7100, - ")) << log[1].constData();
    EXPECT_TRUE(log.last().startsWith("RX: ORVENNE,VG7100,12345,V2.14 - "));
    EXPECT_TRUE(log.last().endsWith(" mS."));
    EXPECT_GT(finder.ElapsedMs(), 0.0);
}

TEST_F(TelnetSession, UnansweredQueryTimesOutKeepingThePartialText)
{
    LogIn();
    // Text arriving before the query must not count toward its answer. The 1 sent 50 ms later has
    // no line end, so the wait runs out.
    fake.Say("partial");
    Wait::until([&] { return finder.Answer == "partial"; }, 100);
    QTimer::singleShot(50, [&] { fake.Say("1"); });
    QByteArray answer = "stale";
    EXPECT_FALSE(finder.Transmit("DISP:CONT?\n", answer, true));
    // On timeout the caller's answer is emptied.
    EXPECT_TRUE(answer.isEmpty());
    EXPECT_EQ(finder.Answer, QByteArray("1")); // cleared before sending, then kept
}

TEST_F(TelnetSession, ModuleCommandModeCodes)
{
    struct Case
    {
        const char *reply;
        int code;
    };
    // A null reply keeps the peer silent, which must give 514; a reply without OK gives 0.
    const Case cases[] = {{"OK\r\n", 512}, {"Not OK\r\n", 515}, {"ERROR\r\n", 0}, {nullptr, 514}};
    LogIn();
    for (const Case &c : cases) {
        fake.got.clear();
        if (c.reply)
            QTimer::singleShot(0, [&] {
                fake.WaitFor("@AT+++\r\n");
                fake.Say(c.reply);
            });
        EXPECT_EQ(finder.ModuleCommandMode(true), c.code) << (c.reply ? c.reply : "silence");
        EXPECT_EQ(fake.got, QByteArray("@AT+++\r\n"));
    }
    EXPECT_TRUE(txLines().isEmpty()); // the switch is not logged as a transmission
    finder.CloseTelnet();
    // Once the connection is closed, the switch returns 0.
    EXPECT_EQ(finder.ModuleCommandMode(false), 0);
}

TEST_F(TelnetSession, TransmitOnAClosedConnectionSendsAndLogsNothing)
{
    QByteArray answer;
    // Without OpenTelnet there is no connection: the call fails, logs nothing and emits no session
    // end.
    EXPECT_FALSE(finder.Transmit("*IDN?\n", answer, true));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(ended, 0);
}

TEST_F(TelnetSession, ABrokenLineEndsTheSessionOnceAndTransmitFails)
{
    LogIn();
    // The peer drops the connection; the next transmission finds it broken.
    fake.peer->abort();
    QByteArray answer;
    EXPECT_FALSE(finder.Transmit("DISP:CONT 5\n", answer, false));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(txLines().isEmpty());
    // A second failure neither logs nor signals again, and the keep-alive timer has stopped.
    EXPECT_FALSE(finder.Transmit("DISP:CONT 6\n", answer, false));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(finder.KeepAlive->isActive());
}

TEST_F(TelnetSession, ADropInTheMiddleOfAWaitEndsItAtOnce)
{
    LogIn();
    // The drop comes 20 ms into the wait, which must end on it instead of running to its limit.
    QTimer::singleShot(20, [&] { fake.peer->abort(); });
    QElapsedTimer t;
    t.start();
    QByteArray answer;
    EXPECT_FALSE(finder.Transmit("*IDN?\n", answer, true));
    EXPECT_LT(t.elapsed(), 2500); // well inside the 3 s the wait would allow
    EXPECT_EQ(ended, 1);
}

TEST_F(TelnetSession, KeepAliveSendsOneCarriageReturnAfter61IdleSeconds)
{
    LogIn();
    // Each call counts one idle second; the first 60 send nothing.
    for (int second = 1; second <= 60; ++second)
        finder.KeepAliveTimer();
    EXPECT_TRUE(log.isEmpty());
    finder.KeepAliveTimer(); // the 61st idle second
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], QByteArray("TX: \r"));
    // The keep-alive restarts the count, so another 60 seconds send nothing more.
    for (int second = 1; second <= 60; ++second)
        finder.KeepAliveTimer();
    EXPECT_EQ(log.size(), 1);
    ASSERT_TRUE(fake.WaitFor("\r"));
    EXPECT_EQ(fake.got, QByteArray("\r"));
    // Any transmission restarts the count.
    QByteArray unused;
    // The transmission adds one TX line and restarts the count: 60 more seconds add nothing, and
    // the 61st adds the next keep-alive.
    finder.Transmit("DISP:CONT 5\n", unused, false);
    for (int second = 1; second <= 60; ++second)
        finder.KeepAliveTimer();
    EXPECT_EQ(log.size(), 2);
    finder.KeepAliveTimer();
    EXPECT_EQ(log.size(), 3);
    EXPECT_TRUE(finder.KeepAlive->isActive());
}

TEST_F(TelnetSession, ElapsedIsZeroWhenDataArrivesBeforeAnyTransmission)
{
    // With no timestamps, or with a receive stamp before the send stamp, the elapsed time is 0
    // rather than negative.
    finder.TxStamp = 0;
    finder.RxStamp = 0;
    EXPECT_EQ(finder.ElapsedMs(), 0.0);
    finder.TxStamp = InstrumentLink::PerfCounter();
    finder.RxStamp = finder.TxStamp - 5;
    EXPECT_EQ(finder.ElapsedMs(), 0.0);
}

TEST_F(TelnetSession, ARefusedConnectionReportsTheSystemsReason)
{
    // Closing the server makes the connect attempt fail, and the error text must carry the
    // system's reason.
    fake.server.close();
    QString error;
    EXPECT_FALSE(finder.OpenTelnet(&error));
    EXPECT_TRUE(error.contains("refused", Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_FALSE(finder.IsConnected());
}

TEST_F(TelnetSession, LoginNamesAreCutTo16Characters)
{
    // CutLogin keeps the first 16 of the 26 letters, and exactly that name followed by CR LF is
    // sent at the login prompt.
    finder.Replies[0].UserName = Discovery::CutLogin("abcdefghijklmnopqrstuvwxyz");
    ASSERT_TRUE(finder.OpenTelnet());
    ASSERT_TRUE(Wait::until([&] { return fake.peer != nullptr; }, 300));
    fake.Say("login: ");
    ASSERT_TRUE(fake.WaitFor("\r\n"));
    EXPECT_EQ(fake.got, QByteArray("abcdefghijklmnop\r\n"));
}
