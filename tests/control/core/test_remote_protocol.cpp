// The remote-control contract without a socket: recognition, CONNECT cutting, framing, codes.
#include "RemoteProtocol.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

using Remote::Command;

// Matching is by prefix, and CONNECT is tried first, so "CONNECTDISCONNECT" and "CONNECT|CMD|ATOM"
// both count as Connect. "CONNECTED…" and "ATOMIC" match too. CMD needs the "CMD|" prefix. A
// leading space, any lowercase letter, or text shorter than a name gives None.
TEST(RemoteRecognise, DecidesByTheFirstCharactersInTheirOrder)
{
    const struct
    {
        QByteArray text;
        Command expected;
    } cases[] = {
        {"CONNECT|192.168.10.21|admin|pw", Command::Connect},
        {"CONNECT", Command::Connect},
        {"CONNECTED and anything", Command::Connect},
        {"CONNECTDISCONNECT", Command::Connect},
        {"CONNECT|CMD|ATOM", Command::Connect},
        {"DISCONNECT", Command::Disconnect},
        {"DISCONNECT now", Command::Disconnect},
        {"CMD|*IDN?", Command::Cmd},
        {"CMD|", Command::Cmd},
        {"ATOM", Command::Atom},
        {"ATOMIC", Command::Atom},
        // Case-sensitive, and the separator of CMD is part of its name.
        {"connect|192.168.10.21|a|b", Command::None},
        {"Disconnect", Command::None},
        {"CMD *IDN?", Command::None},
        {"cmd|*IDN?", Command::None},
        {"atom", Command::None},
        {"DISCONNEC", Command::None},
        {" CONNECT", Command::None},
        {"", Command::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Remote::recognise(c.text), c.expected) << c.text.constData();
}

// Fields start after the first seven characters, so index 7 is skipped whatever it holds. The
// address runs to the next '|' and the user to the one after it, and the password takes the rest,
// separators included. For example, in "CONNECTED" index 7 is 'E', so the address is "D".
TEST(RemoteCutConnect, CutsAddressUserAndAPasswordThatMayHoldSeparators)
{
    const struct
    {
        QByteArray text;
        QByteArray address, user, password;
    } cases[] = {
        {"CONNECT|192.168.10.21|admin|vg7100", "192.168.10.21", "admin", "vg7100"},
        {"CONNECT|10.20.0.11|op|a|b||c", "10.20.0.11", "op", "a|b||c"},
        {"CONNECT|192.168.10.21|admin|", "192.168.10.21", "admin", ""},
        {"CONNECT|192.168.10.21||pw", "192.168.10.21", "", "pw"},
        {"CONNECT|||", "", "", ""},
        {"CONNECT||admin|pw", "", "admin", "pw"},
        // The eighth character is the separator, whatever it is.
        {"CONNECTX1.2.3.4|u|p", "1.2.3.4", "u", "p"},
        {"CONNECT||", "", "", ""},
        // A missing separator ends its field at the end of the text: never is the command text
        // itself taken as a user name or a password.
        {"CONNECT|192.168.10.21|admin", "192.168.10.21", "admin", ""},
        {"CONNECT|192.168.10.21", "192.168.10.21", "", ""},
        {"CONNECT|", "", "", ""},
        {"CONNECT", "", "", ""},
        {"CONNECTED", "D", "", ""},
    };
    for (const auto &c : cases) {
        const Remote::ConnectFields f = Remote::cutConnect(c.text);
        EXPECT_EQ(f.address, c.address) << c.text.constData();
        EXPECT_EQ(f.user, c.user) << c.text.constData();
        EXPECT_EQ(f.password, c.password) << c.text.constData();
    }
}

// Each request gets a 4-byte big-endian length prefix, so the 9-byte "CMD|*IDN?" starts with 0x09.
// The stream is fed in every chunk size from 1 up to the whole stream, and each size must yield
// the same three requests. These include the empty one and one holding NUL and newline bytes.
TEST(RemoteFraming, RequestsArriveWholeHoweverTheStreamIsCut)
{
    const QByteArray a = Remote::encodeRequest("CMD|*IDN?");
    const QByteArray b = Remote::encodeRequest("");
    const QByteArray c = Remote::encodeRequest(QByteArray("CMD|\0\n|", 7));
    EXPECT_EQ(a.left(4), QByteArray("\0\0\0\x09", 4));
    const QByteArray stream = a + b + c;
    for (int step = 1; step <= stream.size(); ++step) {
        Remote::RequestReader reader;
        QByteArrayList got;
        for (int at = 0; at < stream.size(); at += step) {
            reader.feed(stream.mid(at, step));
            QByteArray text;
            while (reader.next(text) == Remote::RequestReader::Status::Request)
                got << text;
        }
        EXPECT_EQ(got, (QByteArrayList {"CMD|*IDN?", "", QByteArray("CMD|\0\n|", 7)})) << step;
    }
}

TEST(RemoteFraming, AnOversizedRequestBreaksTheStreamButALongTextDoesNot)
{
    Remote::RequestReader reader;
    QByteArray text;
    // A 300-byte request passes the reader untouched. A header announcing 0x00010001 = 65537 bytes
    // is rejected before any body arrives.
    reader.feed(Remote::encodeRequest(QByteArray(300, 'x')));
    ASSERT_EQ(reader.next(text), Remote::RequestReader::Status::Request);
    EXPECT_EQ(text.size(), 300); // judged by the executor, not cut here
    reader.feed(QByteArray("\0\x01\0\x01", 4)); // 65537 bytes announced
    EXPECT_EQ(reader.next(text), Remote::RequestReader::Status::Oversized);
}

TEST(RemoteFraming, RepliesCarryCodeAndText)
{
    // A reply is a 4-byte code, then a 4-byte text length, then the text. Reply 208 is 0xD0 with
    // length 0, so 8 bytes. The first 11 bytes hold that whole reply and 3 bytes of the second
    // header, so one reply comes out and the next waits for more input.
    const QByteArray stream = Remote::encodeReply(208)
        + Remote::encodeReply(0xC000, "ORVENNE,VG7100") + Remote::encodeReply(0);
    EXPECT_EQ(Remote::encodeReply(208), QByteArray("\0\0\0\xD0\0\0\0\0", 8));
    Remote::ReplyReader reader;
    reader.feed(stream.left(11));
    auto first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code, 208u);
    EXPECT_TRUE(first->text.isEmpty());
    EXPECT_FALSE(reader.next());
    reader.feed(stream.mid(11));
    auto second = reader.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->code, 0xC000u);
    EXPECT_EQ(second->text, QByteArray("ORVENNE,VG7100"));
    auto third = reader.next();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->code, 0u);
    EXPECT_FALSE(reader.next());

    Remote::ReplyReader broken;
    // Code 200 with a length of 0xFFFFFFFF yields no reply and leaves the reader marked broken.
    broken.feed(QByteArray("\0\0\0\xC8\xFF\xFF\xFF\xFF", 8));
    EXPECT_FALSE(broken.next());
    EXPECT_TRUE(broken.broken());
}

TEST(RemoteCodes, AtomNumbersNeverLookLikeResultCodes)
{
    // Atom numbers run from 0xC000 up to 0xFFFF. Zero starts at the bottom, and 0xFFFF wraps back
    // to 0xC000.
    EXPECT_EQ(Remote::nextAtom(0), 0xC000u);
    EXPECT_EQ(Remote::nextAtom(0xC000), 0xC001u);
    EXPECT_EQ(Remote::nextAtom(0xFFFF), 0xC000u);
    // Each result code must fall below 200 or between 209 and the first atom, so it can never be
    // mistaken for 200 to 208 or for an atom.
    for (uint32_t code :
         {Remote::codeOf(Remote::Result::NotACommand), Remote::codeOf(Remote::Result::TooLong)})
        EXPECT_TRUE(code < 200 || (code > 208 && code < Remote::FirstAtom)) << code;
    EXPECT_NE(Remote::Result::NotACommand, Remote::Result::TooLong);
}

TEST(RemoteSocketPlace, RuntimeDirectoryOrAPrivateOneThatIsChecked)
{
    EXPECT_EQ(Remote::socketPath("/run/user/1000", 1000),
              QString("/run/user/1000/ORV_VG7100_CMD_Line_Util"));
    // An empty or relative runtime directory falls back to a per-user directory named after the
    // uid.
    EXPECT_EQ(Remote::socketDirectory("", 1000), QString("/tmp/zentrol-1000"));
    EXPECT_EQ(Remote::socketDirectory("relative/dir", 1000), QString("/tmp/zentrol-1000"));

    const struct
    {
        const char *what;
        Remote::DirectoryFacts facts;
        bool fit;
    } cases[] = {
        {"own, 0700", {true, true, 1000, 0700}, true},
        {"missing", {false, false, 0, 0}, false},
        {"a symbolic link or a file", {true, false, 1000, 0700}, false},
        {"another user's", {true, true, 1001, 0700}, false},
        {"root's", {true, true, 0, 0700}, false},
        {"group may enter", {true, true, 1000, 0710}, false},
        {"world-writable", {true, true, 1000, 0777}, false},
        {"sticky /tmp-like", {true, true, 1000, 01777}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Remote::checkPrivateDirectory(c.facts, 1000).isEmpty(), c.fit) << c.what;

    // A peer is allowed only when its uid equals the server's own; even uid 0 is refused.
    EXPECT_TRUE(Remote::peerAllowed(1000, 1000));
    EXPECT_FALSE(Remote::peerAllowed(0, 1000));
    EXPECT_FALSE(Remote::peerAllowed(1001, 1000));
}
