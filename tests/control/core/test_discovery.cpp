#include "DiscoveryProtocol.h"
#include "InstrumentLink.h"

#include <gtest/gtest.h>

namespace {

// A reply as an instrument sends it, written out byte by byte.
QByteArray replyBytes(quint16 id, const QByteArray &texts)
{
    QByteArray d(45, '\0');
    d[0] = 0x01;
    d[2] = char(id >> 8);
    d[3] = char(id & 0xFF);
    for (int i = 4; i < 14; ++i)
        d[i] = char(0xA0 + i);
    const char mac[] = {0x00, 0x0A, 0x1B, char(0xFF), 0x03, char(0x9C)};
    for (int i = 0; i < 6; ++i)
        d[14 + i] = mac[i];
    const char ip[] = {char(192), char(168), 0,         17,        char(255), char(255),
                       char(255), 0,         char(192), char(168), 0,         1};
    for (int i = 0; i < 12; ++i)
        d[20 + i] = ip[i];
    d[32] = 5; // state
    d[33] = 0x30; // serial high
    d[34] = 0x39; // serial low
    d[35] = 0x11;
    d[36] = 0x22;
    d[37] = 1; // DHCP
    d[38] = 0x00; // Telnet port high
    d[39] = 0x17; // Telnet port low
    return d + texts;
}

const QByteArray kTexts = QByteArray("VG7100\0Video Generator\0Studio A\0", 32);

} // namespace

TEST(DiscoveryQuery, CarriesTheIdHighByteFirst)
{
    EXPECT_EQ(Discovery::buildQuery(0x00A7), QByteArray("\x00\x01\x00\xA7", 4));
    EXPECT_EQ(Discovery::buildQuery(0xFFFE), QByteArray("\x00\x01\xFF\xFE", 4));
    EXPECT_EQ(Discovery::formatSearchId(0x00A7), QString("00A7"));
    EXPECT_EQ(Discovery::formatSearchId(0xBEEF), QString("BEEF"));
}

TEST(DiscoveryReply, DecodesEveryFieldFromItsPosition)
{
    InstrumentEntry r;
    ASSERT_EQ(Discovery::decodeReply(replyBytes(0x00A7, kTexts), r), Discovery::DecodeResult::Ok);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.dhcp, 1);
    EXPECT_EQ(r.echoedId[0], 0x00);
    EXPECT_EQ(r.echoedId[1], 0xA7);
    EXPECT_EQ(r.reserved[0], 0xA4);
    EXPECT_EQ(r.reserved[9], 0xAD);
    EXPECT_EQ(Discovery::macText(r.mac), QString("00:0A:1B:FF:03:9C"));
    EXPECT_EQ(Discovery::dottedQuad(r.ip), QString("192.168.0.17"));
    EXPECT_EQ(Discovery::dottedQuad(r.subnetMask), QString("255.255.255.0"));
    EXPECT_EQ(Discovery::dottedQuad(r.gateway), QString("192.168.0.1"));
    EXPECT_EQ(r.state, 5);
    EXPECT_EQ(r.serialNumber, 12345);
    EXPECT_EQ(r.byte35, 0x11);
    EXPECT_EQ(r.byte36, 0x22);
    EXPECT_EQ(r.telnetPort, 23);
    EXPECT_EQ(r.heading, QByteArray("VG7100"));
    EXPECT_EQ(r.detail, QByteArray("Video Generator"));
    EXPECT_EQ(r.name, QByteArray("Studio A"));
    EXPECT_TRUE(r.spare1.isEmpty());
    EXPECT_TRUE(r.userName.isEmpty());
}

struct TextCase
{
    const char *what;
    QByteArray texts;
    Discovery::DecodeResult result;
    QByteArray heading, detail, name;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.what;
}

class DiscoveryTexts : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(DiscoveryTexts, AreCutAndBoundedByTheDatagram)
{
    const TextCase &c = GetParam();
    InstrumentEntry r;
    r.name = "untouched";
    EXPECT_EQ(Discovery::decodeReply(replyBytes(1, c.texts), r), c.result) << c.what;
    if (c.result != Discovery::DecodeResult::Ok) {
        EXPECT_EQ(r.name, QByteArray("untouched")) << c.what;
        return;
    }
    EXPECT_EQ(r.heading, c.heading) << c.what;
    EXPECT_EQ(r.detail, c.detail) << c.what;
    EXPECT_EQ(r.name, c.name) << c.what;
}

const QByteArray k40 = QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");

INSTANTIATE_TEST_SUITE_P(
    Cases, DiscoveryTexts,
    ::testing::Values(
        TextCase {"40-char name without NUL keeps 32", QByteArray("H\0D\0", 4) + k40,
                  Discovery::DecodeResult::Ok, "H", "D", k40.left(32)},
        TextCase {"empty heading and detail, name from byte 47", QByteArray("\0\0Name\0", 7),
                  Discovery::DecodeResult::Ok, "", "", "Name"},
        TextCase {"name ended by the datagram", QByteArray("H\0D\0Nam", 7),
                  Discovery::DecodeResult::Ok, "H", "D", "Nam"},
        TextCase {"no texts at all", QByteArray(), Discovery::DecodeResult::Truncated, "", "", ""},
        TextCase {"heading without NUL", QByteArray("Heading"), Discovery::DecodeResult::Truncated,
                  "", "", ""},
        TextCase {"detail without NUL", QByteArray("H\0Det", 5), Discovery::DecodeResult::Truncated,
                  "", "", ""},
        TextCase {"high bytes kept one per character", QByteArray("\xE9\0\0\xFC\0", 5),
                  Discovery::DecodeResult::Ok, "\xE9", "", "\xFC"}));

TEST(DiscoveryReply, ShortDatagramsNeverReadPastTheirEnd)
{
    const QByteArray full = replyBytes(1, kTexts);
    for (int len = 1; len < 45 + 4; ++len) {
        InstrumentEntry r;
        EXPECT_EQ(Discovery::decodeReply(full.left(len), r), Discovery::DecodeResult::Truncated)
            << "length " << len;
    }
    InstrumentEntry r;
    EXPECT_EQ(Discovery::decodeReply(QByteArray(), r), Discovery::DecodeResult::NotAReply);
    EXPECT_EQ(Discovery::decodeReply(QByteArray("\x00\x01\x00\xA7", 4), r),
              Discovery::DecodeResult::NotAReply);
}

TEST(DiscoveryReply, EncodeIsTheInverseOfDecode)
{
    InstrumentEntry r;
    ASSERT_EQ(Discovery::decodeReply(replyBytes(0xBEEF, kTexts), r), Discovery::DecodeResult::Ok);
    EXPECT_EQ(Discovery::encodeReply(r), replyBytes(0xBEEF, kTexts));
}

// The table as the link object keeps it, fed datagram by datagram.
class InstrumentTable : public ::testing::Test
{
protected:
    InstrumentLink m_finder;
    int m_changes = 0;
    void SetUp() override
    {
        QObject::connect(&m_finder, &InstrumentLink::tableChanged, [this] { ++m_changes; });
        m_finder.expectSearchId("00A7");
    }
    static QByteArray reply(quint16 id, uint8_t macLast, const QByteArray &name)
    {
        QByteArray d = replyBytes(id, QByteArray("H\0D\0", 4) + name + '\0');
        d[19] = char(macLast);
        return d;
    }
};

TEST_F(InstrumentTable, MatchesTheSearchIdOnAllFourDigits)
{
    m_finder.udpRead(reply(0x00A7, 1, "a"));
    m_finder.udpRead(reply(0xA700, 2, "b"));
    m_finder.udpRead(reply(0x00A6, 3, "c"));
    m_finder.udpRead(reply(0x10A7, 4, "d"));
    ASSERT_EQ(m_finder.entries().size(), 1u);
    EXPECT_EQ(m_finder.name(0), QString("a"));
}

TEST_F(InstrumentTable, OneEntryPerInstrumentInOrderOfArrival)
{
    m_finder.udpRead(reply(0x00A7, 1, "first"), 3);
    m_finder.udpRead(reply(0x00A7, 2, "second"), 3);
    m_finder.udpRead(reply(0x00A7, 1, "first renamed"), 4);
    m_finder.udpRead(reply(0x00A7, 2, "second"), 3);
    ASSERT_EQ(m_finder.entries().size(), 2u);
    EXPECT_EQ(m_finder.name(0), QString("first renamed"));
    EXPECT_EQ(m_finder.entries()[0].interfaceIndex, 4);
    EXPECT_EQ(m_finder.name(1), QString("second"));
    EXPECT_EQ(m_changes, 4);
}

TEST_F(InstrumentTable, IgnoresOtherTypesEmptyAndBrokenDatagrams)
{
    m_finder.udpRead(QByteArray());
    m_finder.udpRead(Discovery::buildQuery(0x00A7)); // our own query, looped back
    m_finder.udpRead(reply(0x00A7, 1, "x").left(44));
    m_finder.udpRead(QByteArray("\x01\x00\x00", 3));
    QByteArray foreign = reply(0x00A7, 1, "x");
    foreign[0] = 0x02;
    m_finder.udpRead(foreign);
    EXPECT_TRUE(m_finder.entries().empty());
    EXPECT_EQ(m_changes, 0);
}

TEST_F(InstrumentTable, NothingMatchesBeforeTheFirstSearch)
{
    m_finder.expectSearchId(QString());
    m_finder.udpRead(reply(0x0000, 1, "x"));
    EXPECT_TRUE(m_finder.entries().empty());
}

TEST_F(InstrumentTable, AcknowledgementsGoToTheConfigurationRuleWithTheSelectedRow)
{
    m_finder.setSelectedRowSource([] { return 3; });
    QByteArray got;
    int row = -1;
    QObject::connect(&m_finder, &InstrumentLink::acknowledgementReceived,
                     [&](const QByteArray &d, int r) { got = d, row = r; });
    const QByteArray ack("1\x00\x12\x34\x00\x0A\x1B\xFF\x03\x9C\x01", 11);
    m_finder.udpRead(ack);
    EXPECT_EQ(got, ack);
    EXPECT_EQ(row, 3);
}

struct AccessorCase
{
    std::array<uint8_t, 4> ip;
    QByteArray addressText;
    QString expected;
};

TEST(InstrumentAccessors, FormatAddressesWithoutLeadingZeros)
{
    InstrumentLink finder;
    const AccessorCase cases[] = {
        {{192, 168, 0, 17}, "", "192.168.0.17"},
        {{10, 0, 0, 5}, "ignored", "10.0.0.5"},
        {{0, 10, 0, 5}, "", ""}, // first byte 0: the address text instead
        {{0, 0, 0, 0}, "host.example", "host.example"},
        {{255, 255, 255, 255}, "", "255.255.255.255"},
    };
    for (const AccessorCase &c : cases) {
        InstrumentEntry r;
        r.ip = c.ip;
        r.addressText = c.addressText;
        r.subnetMask = {255, 255, 0, 0};
        r.gateway = {1, 2, 3, 4};
        r.mac = {0x0A, 0, 0xFF, 0x10, 0x01, 0xB0};
        r.name = "n";
        r.telnetPort = 65535;
        finder.loadEntries({r});
        EXPECT_EQ(finder.ipAddress(0), c.expected);
        EXPECT_EQ(finder.subnetMask(0), QString("255.255.0.0"));
        EXPECT_EQ(finder.gateway(0), QString("1.2.3.4"));
        EXPECT_EQ(finder.macAddress(0), QString("0A:00:FF:10:01:B0"));
        EXPECT_EQ(finder.name(0), QString("n"));
        EXPECT_EQ(finder.telnetPort(0), 65535);
    }
}
