/*
 * Checks how instrument replies are parsed into InstrumentInfo fields and how DeviceRows turns
 * state codes into a bubble colour, status text and connect-button state. Identity answers are cut
 * at commas, and a fallback manufacturer fills in when the first field is empty. Module status
 * lines give three text fields plus an SNTP number built from digits only. indexOfText folds case
 * for the letters A to Z and nothing else. Every table case streams its input on failure so the
 * failing row can be identified.
 */
#include "DeviceRows.h"
#include "InstrumentInfo.h"

#include <gtest/gtest.h>

// One identity answer and the four fields parseIdentity is expected to fill from it.
struct IdentityCase
{
    QByteArray answer;
    QByteArray manufacturer, type, serial, version;
};

TEST(ParseIdentity, SplitsAtTheFirstThreeCommasWithTheOriginalQuirks)
{
    const IdentityCase cases[] = {
        {"ORVENNE,VG7100,12345,V2.14", "ORVENNE", "VG7100", "12345", "V2.14"},
        {"A,B,C,D,E", "A", "B", "C", "D,E"}, // a fifth field stays in the version
        {"no commas", "Orvenne", "", "", "no commas"}, // fallback manufacturer
        {",VG7100,1,V", "Orvenne", "VG7100", "1", "V"},
        {"left,right", "left", "", "left", "right"}, // single comma: c found again from 1
        {"A,B,C", "A", "B", "", "A,B,C"}, // two commas: no third, the whole text
        {"", "Orvenne", "", "", ""},
        {"A,B,C,", "A", "B", "C", ""},
    };
    for (const IdentityCase &c : cases) {
        InstrumentInfo r;
        // parseIdentity reports success for every case, including the empty answer.
        EXPECT_TRUE(parseIdentity(c.answer, r));
        EXPECT_EQ(r.manufacturer, c.manufacturer) << c.answer.constData();
        EXPECT_EQ(r.instrumentType, c.type) << c.answer.constData();
        EXPECT_EQ(r.serialNumber, c.serial) << c.answer.constData();
        EXPECT_EQ(r.softwareVersion, c.version) << c.answer.constData();
    }
}

// One status line and the module fields expected from it; sntp is −1 where the cases expect no
// usable number.
struct StatusCase
{
    QByteArray text;
    QByteArray boot, soft, extra;
    int sntp;
};

// Only the digits of the last field count, so "x1y2" gives 12. Leading zeros are skipped before
// the size is judged: 0000000002147483647 still fits in a 32-bit int, while 0000000002147483648 is
// one too many and gives −1. A field with no digits at all also gives −1. The "RX: " prefix and
// the trailing space are optional.
TEST(ParseModuleStatus, SplitsTheModuleFieldsAndReadsSntpDigits)
{
    const StatusCase cases[] = {
        {"RX: 1.05,2.31,0,1 ", "1.05", "2.31", "0", 1},
        {"RX: 1.05,2.31,0,on ", "1.05", "2.31", "0", -1}, // letters only
        {"RX:  ", "", "", "", -1}, // an unanswered query
        {"1.05,2.31,0,1", "1.05", "2.31", "0", 1}, // without the prefix
        {"RX: a,b,c,99999999999 ", "a", "b", "c", -1}, // beyond 32 bits
        {"RX: a,b,c,2147483647 ", "a", "b", "c", 2147483647},
        {"RX: a,b,c,00000000001 ", "a", "b", "c", 1}, // leading zeros do not count
        {"RX: a,b,c,0000000002147483647 ", "a", "b", "c", 2147483647},
        {"RX: a,b,c,0000000002147483648 ", "a", "b", "c", -1},
        {"RX: a,b,c,000000000000 ", "a", "b", "c", 0},
        {"RX: a,b,c,x1y2 ", "a", "b", "c", 12}, // digits only
        {"RX: 7 ", "", "", "", 7}, // no comma: the whole text
    };
    for (const StatusCase &c : cases) {
        InstrumentInfo r;
        EXPECT_TRUE(parseModuleStatus(c.text, r));
        EXPECT_EQ(r.moduleBootloaderVersion, c.boot) << c.text.constData();
        EXPECT_EQ(r.moduleSoftwareVersion, c.soft) << c.text.constData();
        EXPECT_EQ(r.moduleStatusExtra, c.extra) << c.text.constData();
        EXPECT_EQ(r.sntpEnabled, c.sntp) << c.text.constData();
    }
}

// The result is the index of the first entry that matches, or −1. A trailing space prevents a
// match, and the empty text never matches. The bytes 0xE9 and 0xC9 differ in the same bit as 'a'
// and 'A', yet they are not folded. keepChars keeps, in order, only the characters found in the
// set.
TEST(IndexOfText, FoldsOnlyAToZ)
{
    const QList<QByteArray> list = {"A", "B", "A_B", "SDI", "INTERNAL", "GPS", "Internal2"};
    EXPECT_EQ(indexOfText("internal", list), 4);
    EXPECT_EQ(indexOfText("INTERNAL2", list), 6);
    EXPECT_EQ(indexOfText("a_b", list), 2);
    EXPECT_EQ(indexOfText("Internal ", list), -1);
    EXPECT_EQ(indexOfText("", list), -1);
    EXPECT_EQ(indexOfText("\xE9", {"\xC9"}), -1);
    EXPECT_EQ(keepChars("a1b2-3", "0123456789"), QByteArray("123"));
}

TEST(DeviceRows, StateCodesPickBubbleAndText)
{
    struct Case
    {
        uint8_t state;
        DeviceRows::Bubble bubble;
        const char *text;
    };
    // State 1 is green. States 2, 4, 5 and 6 are yellow with the busy text, and 3 is red with the
    // login text. Every other code tried, including 0, 7 and 255, falls back to grey.
    const Case cases[] = {
        {1, DeviceRows::Green, "Instrument is ready to accept new connections..."},
        {2, DeviceRows::Yellow, "Instrument is busy..."},
        {4, DeviceRows::Yellow, "Instrument is busy..."},
        {5, DeviceRows::Yellow, "Instrument is busy..."},
        {6, DeviceRows::Yellow, "Instrument is busy..."},
        {3, DeviceRows::Red, "Login in progress..."},
        {0, DeviceRows::Grey, "Instrument is unavailable. Please check configuration..."},
        {7, DeviceRows::Grey, "Instrument is unavailable. Please check configuration..."},
        {255, DeviceRows::Grey, "Instrument is unavailable. Please check configuration..."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DeviceRows::bubbleFor(c.state), c.bubble) << int(c.state);
        EXPECT_EQ(DeviceRows::stateText(c.state), QString(c.text)) << int(c.state);
    }
}

TEST(DeviceRows, ConnectButtonLooksAtTheSelectedEntryOnly)
{
    // Builds a table of entries where only the state is set, one entry per listed code.
    auto table = [](std::initializer_list<uint8_t> states) {
        std::vector<InstrumentEntry> t;
        for (uint8_t s : states) {
            InstrumentEntry r;
            r.state = s;
            t.push_back(r);
        }
        return t;
    };
    // With a single row, states 4 and 0 enable the button, while 5, 6 and 7 do not; an empty table
    // never does.
    EXPECT_FALSE(DeviceRows::connectEnabled({}, 0));
    EXPECT_TRUE(DeviceRows::connectEnabled(table({4}), 0));
    EXPECT_TRUE(DeviceRows::connectEnabled(table({0}), 0));
    EXPECT_FALSE(DeviceRows::connectEnabled(table({5}), 0));
    EXPECT_FALSE(DeviceRows::connectEnabled(table({6}), 0));
    EXPECT_FALSE(DeviceRows::connectEnabled(table({7}), 0));
    EXPECT_TRUE(DeviceRows::connectEnabled(table({7, 1}), 1)); // not the row drawn
    EXPECT_FALSE(DeviceRows::connectEnabled(table({1, 7}), 1));
    EXPECT_TRUE(DeviceRows::connectEnabled(table({7, 7}), 2)); // past the end: not read
}
