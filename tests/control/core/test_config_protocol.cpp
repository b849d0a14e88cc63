// The configuration request and acknowledgement, byte for byte.
#include "ConfigProtocol.h"

#include <gtest/gtest.h>
#include <set>

using namespace Config;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

ConfigRequest fixedAddress()
{
    ConfigRequest r;
    r.id = 0xA7C3;
    r.mac = {0x00, 0x0A, 0x1B, 0xFF, 0x03, 0x9C};
    r.loginUser = "admin";
    r.loginPassword = "vg7100";
    r.name = "Lab";
    r.ip = {192, 168, 1, 50};
    r.subnetMask = {255, 255, 255, 0};
    r.gateway = {192, 168, 1, 1};
    r.telnetPort = 23;
    return r;
}

} // namespace

TEST(ConfigRequest, FixedAddressIsWrittenFieldByField)
{
    const QByteArray d = buildRequest(fixedAddress());
    ASSERT_EQ(d.size(), 121);
    EXPECT_EQ(d.left(10), hex("3001A7C3000A1BFF039C"));
    EXPECT_EQ(d.mid(10, 16), QByteArray("admin") + QByteArray(11, '\0'));
    EXPECT_EQ(d.mid(26, 16), QByteArray("vg7100") + QByteArray(10, '\0'));
    EXPECT_EQ(d.mid(42, 32), hex("4C6162") + QByteArray(29, '\0'));
    EXPECT_EQ(d.mid(74, 32), QByteArray(32, '\0')); // no new user, no new password
    EXPECT_EQ(d.mid(106), hex("00C0A80132FFFFFF00C0A801010017"));
}

TEST(ConfigRequest, DhcpOverridesEveryAddressOctetButNotThePort)
{
    ConfigRequest r = fixedAddress();
    r.dhcp = true;
    r.telnetPort = 2323;
    EXPECT_EQ(buildRequest(r).mid(106), QByteArray(13, char(0xFF)) + hex("0913"));
}

struct FieldCase
{
    const char *what;
    void (*change)(ConfigRequest &);
    int at;
    QByteArray bytes;
};

class ConfigRequestFields : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(ConfigRequestFields, Bytes)
{
    ConfigRequest r = fixedAddress();
    GetParam().change(r);
    const QByteArray d = buildRequest(r);
    ASSERT_EQ(d.size(), 121);
    EXPECT_EQ(d.mid(GetParam().at, GetParam().bytes.size()).toHex(), GetParam().bytes.toHex());
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ConfigRequestFields,
    ::testing::Values(
        FieldCase {"port 65535", [](ConfigRequest &r) { r.telnetPort = 65535; }, 119, hex("FFFF")},
        FieldCase {"port 1", [](ConfigRequest &r) { r.telnetPort = 1; }, 119, hex("0001")},
        FieldCase {"name of exactly 32 has no zero",
                   [](ConfigRequest &r) { r.name = QByteArray(32, 'N'); }, 42,
                   QByteArray(32, 'N') + char(0)}, // byte 74: the (empty) user field follows
        FieldCase {"longer name is cut", [](ConfigRequest &r) { r.name = QByteArray(40, 'x'); }, 42,
                   QByteArray(32, 'x') + char(0)},
        FieldCase {"empty name", [](ConfigRequest &r) { r.name.clear(); }, 42,
                   QByteArray(32, '\0')},
        FieldCase {"user of 16", [](ConfigRequest &r) { r.user = "abcdefghijklmnop"; }, 74,
                   QByteArray("abcdefghijklmnop") + char(0)},
        FieldCase {"new password", [](ConfigRequest &r) { r.password = "secret"; }, 90,
                   QByteArray("secret") + QByteArray(10, '\0')},
        FieldCase {"disabled, empty password", [](ConfigRequest &r) { r.disablePassword = true; },
                   90, hex("01") + QByteArray(15, '\0') + char(0)},
        FieldCase {"disabled keeps 15 characters",
                   [](ConfigRequest &r) {
                       r.disablePassword = true;
                       r.password = "0123456789abcdef";
                   },
                   90, hex("01") + "0123456789abcde" + char(0)},
        FieldCase {"8-bit characters are bytes", [](ConfigRequest &r) { r.name = "Caf\xE9"; }, 42,
                   hex("436166E900")},
        FieldCase {"id 0", [](ConfigRequest &r) { r.id = 0; }, 0, hex("30010000")}),
    [](const auto &info) {
        std::string n = info.param.what;
        std::replace_if(
            n.begin(), n.end(), [](char c) { return !std::isalnum(uchar(c)); }, '_');
        return n;
    });

TEST(ConfigRequest, RoundTripsThroughTheParser)
{
    ConfigRequest r = fixedAddress();
    r.user = "operator";
    r.password = "pw";
    r.disablePassword = true;
    ConfigRequest back;
    ASSERT_TRUE(parseRequest(buildRequest(r), back));
    EXPECT_EQ(back.id, r.id);
    EXPECT_EQ(back.mac, r.mac);
    EXPECT_EQ(back.loginUser, r.loginUser);
    EXPECT_EQ(back.loginPassword, r.loginPassword);
    EXPECT_EQ(back.name, r.name);
    EXPECT_EQ(back.user, r.user);
    EXPECT_EQ(back.password, r.password);
    EXPECT_TRUE(back.disablePassword);
    EXPECT_FALSE(back.dhcp);
    EXPECT_EQ(back.ip, r.ip);
    EXPECT_EQ(back.gateway, r.gateway);
    EXPECT_EQ(back.telnetPort, 23);
    EXPECT_FALSE(parseRequest(buildRequest(r).left(120), back));
    EXPECT_FALSE(parseRequest(buildAck(1, r.mac, 1), back));
}

TEST(ConfigBoxes, OctetsAndPortsConvertOnlyInRange)
{
    struct Case
    {
        const char *text;
        bool octetOk;
        int octet;
        bool portOk;
        int port;
    };
    const Case cases[] = {
        {"0", true, 0, false, 0},      {"255", true, 255, true, 255},
        {"256", false, 0, true, 256},  {"-1", false, 0, false, 0},
        {"1.5", false, 0, false, 0},   {"", false, 0, false, 0},
        {"abc", false, 0, false, 0},   {"65535", false, 0, true, 65535},
        {"65536", false, 0, false, 0}, {"23", true, 23, true, 23},
    };
    for (const Case &c : cases) {
        uint8_t octet = 77;
        uint16_t port = 77;
        EXPECT_EQ(parseOctet(QString::fromLatin1(c.text), octet), c.octetOk) << c.text;
        EXPECT_EQ(parsePort(QString::fromLatin1(c.text), port), c.portOk) << c.text;
        if (c.octetOk) {
            EXPECT_EQ(octet, c.octet) << c.text;
        }
        if (c.portOk) {
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST(ConfigId, IsDrawnAfreshBelow65535)
{
    std::set<quint16> seen;
    for (int i = 0; i < 200; ++i) {
        const quint16 id = drawId();
        EXPECT_LT(id, 65535);
        seen.insert(id);
    }
    EXPECT_GT(seen.size(), 150u);
}

TEST(ConfigAck, MatchesOnTypeIdAndMacOnly)
{
    const std::array<uint8_t, 6> mac {0x00, 0x0A, 0x1B, 0xFF, 0x03, 0x9C};
    const std::array<uint8_t, 6> other {0x00, 0x0A, 0x1B, 0xFF, 0x03, 0x9D};
    const QByteArray ack = buildAck(0x1234, mac, 7);
    EXPECT_EQ(ack.toHex(), QByteArray("31011234000a1bff039c07"));

    int result = -1;
    EXPECT_TRUE(matchAck(ack, 0x1234, mac, result));
    EXPECT_EQ(result, 7);
    QByteArray longer = ack + "trailing";
    longer[1] = 0x55; // byte 1 is not examined
    EXPECT_TRUE(matchAck(longer, 0x1234, mac, result));

    result = -1;
    EXPECT_FALSE(matchAck(ack, 0x1235, mac, result)); // another request
    EXPECT_FALSE(matchAck(ack, 0x3412, mac, result)); // id byte order
    EXPECT_FALSE(matchAck(ack, 0x1234, other, result)); // another instrument
    EXPECT_FALSE(matchAck(ack.left(10), 0x1234, mac, result)); // too short
    QByteArray wrongType = ack;
    wrongType[0] = 0x01;
    EXPECT_FALSE(matchAck(wrongType, 0x1234, mac, result));
    EXPECT_EQ(result, -1);
    // Result codes are unsigned.
    EXPECT_TRUE(matchAck(buildAck(0x1234, mac, 0xFF), 0x1234, mac, result));
    EXPECT_EQ(result, 255);
}

TEST(ConfigResult, OnlyTheFourKnownCodesAreReported)
{
    EXPECT_EQ(reportFor(0).kind, MessageBox::Kind::Error);
    EXPECT_EQ(reportFor(1).kind, MessageBox::Kind::Information);
    EXPECT_TRUE(reportFor(1).text.startsWith("The new network configuration was accepted"));
    EXPECT_EQ(reportFor(2).text, QString("Incorrect username or password."));
    EXPECT_TRUE(reportFor(3).show);
    EXPECT_FALSE(reportFor(4).show);
    EXPECT_FALSE(reportFor(255).show);
    EXPECT_FALSE(reportFor(-1).show);
}
