// The settings file: value formats, defaults, order, byte-for-byte strings, and the login
// when no credential store answers (this binary runs without a session bus).
#include "SettingsTestSupport.h"

#include "Credentials.h"
#include "Settings.h"

using namespace Settings;

// parseInteger takes the whole text or nothing: an optional sign, then decimal digits or a 0x/0X
// hex prefix with at least one digit. Trailing letters, a fraction, an inner blank, another prefix
// such as $, empty text and anything past 2147483647 all give nullopt.
TEST(SettingsFormat, ParseInteger)
{
    const struct
    {
        const char *text;
        std::optional<int> value;
    } cases[] = {
        {"10", 10},
        {"-5", -5},
        {"+7", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"0x1G", std::nullopt},
        {"1 2", std::nullopt},
        {"$1F", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseInteger(c.text), c.value) << c.text;
}

// Each value must come back unchanged after quoteValue then unquoteValue. That includes blanks at
// either end, a lone quote, and values that already begin and end with quotes, such as "q" or "".
// So unquoting may strip only the pair that quoteValue added. Text needing no protection stays
// bare, while a leading blank wraps it: " x" is written as " x" in quotes.
TEST(SettingsFormat, QuotingKeepsOuterBlanksAndQuotes)
{
    const QByteArray values[]
        = {"", "admin", " lead", "trail\t", "\"q\"", "\"", "a\"b\"", "\"\"", "x = y; z, w"};
    for (const QByteArray &v : values)
        EXPECT_EQ(unquoteValue(quoteValue(v)), v) << v.constData();
    EXPECT_EQ(quoteValue("plain"), QByteArray("plain"));
    EXPECT_EQ(quoteValue(" x"), QByteArray("\" x\""));
}

using SettingsFile = SettingsDirTest;

// With nothing written yet, both loads give the built-in defaults, and m_told stays empty, so
// falling back to defaults raises no notice.
TEST_F(SettingsFile, FirstRunGivesDefaults)
{
    RememberedLogin login;
    const MainSettings s = loadMain(login);
    EXPECT_EQ(s.left, 10);
    EXPECT_EQ(s.top, 10);
    EXPECT_TRUE(s.extendedInfo);
    EXPECT_FALSE(s.readOnly);
    EXPECT_TRUE(s.login.remember);
    EXPECT_EQ(s.login.name, "admin");
    EXPECT_EQ(s.login.password, "");
    const DebugPlacement d = loadDebugPlacement();
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, 10);
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);
    EXPECT_FALSE(d.stayOnTop);
    EXPECT_TRUE(m_told.isEmpty());
}

// readInteger uses a value only when parseInteger accepts it and otherwise returns the key's
// default. Left=0x1F gives 31 and X=-20 is kept, while Top=abc, an empty Y and Height=12abc fall
// back to 10, 10 and 480.
TEST_F(SettingsFile, IntegersAcceptHexAndFallBackToDefault)
{
    writeIni("[MainWindow]\nLeft=0x1F\nTop=abc\n"
             "[DebugWindow]\nX=-20\nY=\nWidth=0x280\nHeight=12abc\n");
    const IniFile ini;
    EXPECT_EQ(ini.readInteger(MainLeft), 31);
    EXPECT_EQ(ini.readInteger(MainTop), 10);
    EXPECT_EQ(ini.readInteger(DebugX), -20);
    EXPECT_EQ(ini.readInteger(DebugY), 10);
    EXPECT_EQ(ini.readInteger(DebugWidth), 640);
    EXPECT_EQ(ini.readInteger(DebugHeight), 480);
}

// A boolean is read as an integer: any accepted nonzero number is true and 0 or 0x0 is false. Text
// that is not a number, including "true" and empty text, falls back to the key's default. So
// "true" reads as false for ReadOnly, whose default is false.
TEST_F(SettingsFile, BooleansAreIntegers)
{
    const struct
    {
        const char *text;
        bool extendedInfo; // default true
        bool readOnly; // default false
    } cases[] = {
        {"0", false, false},   {"1", true, true},    {"2", true, true},     {"-1", true, true},
        {"0x0", false, false}, {"abc", true, false}, {"true", true, false}, {"", true, false},
    };
    for (const auto &c : cases) {
        // Both keys get the same text, so each case checks one key with a true default and one
        // with a false default.
        writeIni(QByteArray("[Netfinder]\nExtendedInfo=") + c.text + "\nReadOnly=" + c.text + "\n");
        // A fresh IniFile is made after every writeIni, so each case reads only its own text.
        const IniFile ini;
        EXPECT_EQ(ini.readBool(ExtendedInfo), c.extendedInfo) << c.text;
        EXPECT_EQ(ini.readBool(ReadOnly), c.readOnly) << c.text;
    }
}

// Lower- and upper-case spellings of both section and key still find MainWindow/Left and
// Netfinder/ReadOnly.
TEST_F(SettingsFile, SectionsAndKeysIgnoreCase)
{
    writeIni("[mainwindow]\nLEFT=42\n[NETFINDER]\nreadonly=1\n");
    RememberedLogin login;
    const MainSettings s = loadMain(login);
    EXPECT_EQ(s.left, 42);
    EXPECT_TRUE(s.readOnly);
}

// A save writes every key, even the default-looking ones, with sections in a fixed order and
// booleans as 0 or 1. Pass stays empty here because the password is empty.
TEST_F(SettingsFile, WritesEveryKeyInOrder)
{
    RememberedLogin login;
    MainSettings s;
    s.left = 120;
    s.top = -3;
    s.extendedInfo = false;
    s.readOnly = true;
    s.login = {true, "operator", ""};
    ASSERT_TRUE(saveMain(login, s));
    ASSERT_TRUE(saveDebugPlacement({5, 6, 700, 500, true}));
    // Blank lines between sections are the library's layout, not content.
    QByteArray text = readIni();
    // One replace pass turns "\n\n\n" into "\n\n", since matches do not overlap, so the loop
    // repeats until no double break is left.
    while (text.contains("\n\n"))
        text.replace("\n\n", "\n");
    EXPECT_EQ(text,
              QByteArray("[MainWindow]\nLeft=120\nTop=-3\n"
                         "[Netfinder]\nExtendedInfo=0\nReadOnly=1\n"
                         "[LastUser]\nRemember=1\nName=operator\nPass=\n"
                         "[DebugWindow]\nX=5\nY=6\nWidth=700\nHeight=500\nStayOnTop=1\n"));
}

// A save must leave sections it does not own in place and update an existing key, whatever its
// spelling, rather than add a second one.
TEST_F(SettingsFile, SavingKeepsOtherSectionsAndDoesNotDuplicateKeys)
{
    writeIni("; kept by hand\n[Other]\nKey=value\n[mainwindow]\nleft=1\n");
    RememberedLogin login;
    ASSERT_TRUE(saveMain(login, MainSettings {}));
    const QByteArray text = readIni();
    EXPECT_TRUE(text.contains("[Other]\nKey=value\n")) << text.constData();
    // Either spelling may survive the update, so both are counted, and exactly one left key must
    // remain.
    EXPECT_EQ(text.count("left=") + text.count("Left="), 1) << text.constData();
    // Reading 10 rather than the hand-written 1 shows the save replaced the old value.
    EXPECT_EQ(loadMain(login).left, 10);
}

// Separators, blanks at the ends, quotes, text that looks like a comment or a section, non-ASCII
// letters, tabs and hashes must all come back exactly. The file text is printed on failure.
TEST_F(SettingsFile, UserNameSurvivesByteForByte)
{
    const QString names[] = {
        "a,b=c;d",     " lead and trail ", "\"quoted\"", "; not a comment", "[not a section]",
        "J\u00fcrgen", "tab\tinside",      "#hash",      "x==y,,;;",
    };
    for (const QString &name : names) {
        RememberedLogin login;
        MainSettings s;
        s.login = {true, name, ""};
        ASSERT_TRUE(saveMain(login, s));
        EXPECT_EQ(loadMain(login).login.name, name) << readIni().constData();
    }
}

// A name with embedded line breaks is read back cut at the first break, and Left keeps its default
// 10, not 999, so no part of the name became a key.
TEST_F(SettingsFile, LineBreakCannotStartAKeyOfItsOwn)
{
    RememberedLogin login;
    MainSettings s;
    s.login = {true, "evil\n[MainWindow]\nLeft=999", ""};
    ASSERT_TRUE(saveMain(login, s));
    const MainSettings back = loadMain(login);
    EXPECT_EQ(back.login.name, "evil");
    EXPECT_EQ(back.left, 10);
}

// A NUL ends what is kept of a name, and the quoting must suit what is kept, not what was typed.
TEST_F(SettingsFile, NulEndsTheNameAndKeepsItsQuoting)
{
    // typed is what the user gave, kept is the part before the NUL, and line is the exact line the
    // file must hold.
    const struct
    {
        QString typed;
        QString kept;
        QByteArray line;
    } cases[] = {
        {QString::fromUtf8(" \0", 2), " ", "Name=\" \"\n"},
        {QString::fromUtf8("a\0b ", 4), "a", "Name=a\n"},
        {QString::fromUtf8("\" \0\"", 4), "\" ", "Name=\"\" \"\n"},
        {QString::fromUtf8("\"x\"\0 y", 6), "\"x\"", "Name=\"\"x\"\"\n"},
    };
    for (const auto &c : cases) {
        RememberedLogin login;
        MainSettings s;
        s.login = {true, c.typed, ""};
        ASSERT_TRUE(saveMain(login, s));
        EXPECT_TRUE(readIni().contains(c.line)) << readIni().constData();
        EXPECT_EQ(loadMain(login).login.name, c.kept) << readIni().constData();
    }
}

// With Remember=0, a load ignores the stored Name and Pass. A save with remember off writes both
// empty, whatever was typed, and tells the user nothing.
TEST_F(SettingsFile, RememberOffReadsNoLoginAndWritesItEmpty)
{
    writeIni("[LastUser]\nRemember=0\nName=someone\nPass=secret\n");
    RememberedLogin login;
    const MainSettings s = loadMain(login);
    EXPECT_FALSE(s.login.remember);
    EXPECT_EQ(s.login.name, "");
    EXPECT_EQ(s.login.password, "");

    // The login aggregate is {remember, name, password}; remember is false here.
    ASSERT_TRUE(saveMain(login, MainSettings {0, 0, true, false, {false, "typed", "typedpw"}}));
    const QByteArray text = readIni();
    EXPECT_TRUE(text.contains("[LastUser]\nRemember=0\nName=\nPass=\n")) << text.constData();
    // Matching "typed" also rules out "typedpw".
    EXPECT_FALSE(text.contains("typed"));
    EXPECT_TRUE(m_told.isEmpty());
}

// Without a store the password is not kept, never lands in the file, and the user hears it once.
TEST_F(SettingsFile, NoStoreKeepsNoPasswordAndTellsOnce)
{
    // This test needs the store to be absent: readPassword(500) must report NotAvailable, or every
    // check below would mean something else.
    ASSERT_EQ(Credentials::readPassword(500).status, Credentials::StoreStatus::NotAvailable);
    RememberedLogin login;
    MainSettings s;
    s.left = 77;
    s.login = {true, "admin", "s3cret"};
    ASSERT_TRUE(saveMain(login, s));
    // The second save with the same RememberedLogin must not repeat the notice, so m_told ends
    // with exactly one entry.
    ASSERT_TRUE(saveMain(login, s));
    EXPECT_FALSE(readIni().contains("s3cret"));
    ASSERT_EQ(m_told.size(), 1);
    EXPECT_EQ(m_told.front(), RememberedLogin::NoStoreText);

    // The name comes back from the file, but the password was kept nowhere, so it loads empty.
    const MainSettings back = loadMain(login);
    EXPECT_EQ(back.left, 77);
    EXPECT_EQ(back.login.name, "admin");
    EXPECT_EQ(back.login.password, "");
}

// A plain Pass from an older file is still returned on load. The next save without a store blanks
// it and gives the single notice.
TEST_F(SettingsFile, NoStoreStillUsesAndThenDropsAnOldPlainPassword)
{
    writeIni("[LastUser]\nRemember=1\nName=admin\nPass=oldpw\n");
    RememberedLogin login;
    const MainSettings s = loadMain(login);
    EXPECT_EQ(s.login.password, "oldpw");
    ASSERT_TRUE(saveMain(login, s));
    EXPECT_FALSE(readIni().contains("oldpw"));
    EXPECT_TRUE(readIni().contains("Pass=\n"));
    EXPECT_EQ(m_told.size(), 1);
}

// With a directory where the file should be, saveDebugPlacement returns false, and a later load
// falls back to the 640 default.
TEST_F(SettingsFile, UnwritableFileIsReportedToTheCaller)
{
    // A directory where the file should be: the save fails and says so.
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    RememberedLogin login;
    EXPECT_FALSE(saveDebugPlacement(DebugPlacement {}));
    EXPECT_EQ(loadDebugPlacement().width, 640);
}
