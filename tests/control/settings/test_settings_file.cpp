// The settings file: value formats, defaults, order, byte-for-byte strings, and the login
// when no credential store answers (this binary runs without a session bus).
#include "SettingsTestSupport.h"

#include "Credentials.h"
#include "Settings.h"

using namespace Settings;

TEST(SettingsFormat, ParseInteger)
{
    // Each case pairs a text with what ParseInteger must return; std::nullopt marks text that must
    // be rejected as a whole, such as 2147483648 (one past the largest int) or 12abc (trailing
    // characters).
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
        EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
}

TEST(SettingsFormat, QuotingKeepsOuterBlanksAndQuotes)
{
    // Each value must survive QuoteValue then UnquoteValue unchanged, including leading and
    // trailing blanks, lone or paired quotes and separator characters.
    const QByteArray values[]
        = {"", "admin", " lead", "trail\t", "\"q\"", "\"", "a\"b\"", "\"\"", "x = y; z, w"};
    for (const QByteArray &v : values)
        EXPECT_EQ(UnquoteValue(QuoteValue(v)), v) << v.constData();
    // Only values that need it get quotes: plain stays bare, while a leading blank gives the
    // quoted form of " x".
    EXPECT_EQ(QuoteValue("plain"), QByteArray("plain"));
    EXPECT_EQ(QuoteValue(" x"), QByteArray("\" x\""));
}

using SettingsFile = SettingsDirTest;

TEST_F(SettingsFile, FirstRunGivesDefaults)
{
    // With an empty settings directory every value comes from the defaults, and Told stays empty.
    RememberedLogin login;
    const MainSettings s = LoadMain(login);
    EXPECT_EQ(s.Left, 10);
    EXPECT_EQ(s.Top, 10);
    EXPECT_TRUE(s.ExtendedInfo);
    EXPECT_FALSE(s.ReadOnly);
    EXPECT_TRUE(s.Login.Remember);
    EXPECT_EQ(s.Login.Name, "admin");
    EXPECT_EQ(s.Login.Password, "");
    const DebugPlacement d = LoadDebugPlacement();
    EXPECT_EQ(d.X, 10);
    EXPECT_EQ(d.Y, 10);
    EXPECT_EQ(d.Width, 640);
    EXPECT_EQ(d.Height, 480);
    EXPECT_FALSE(d.StayOnTop);
    EXPECT_TRUE(Told.isEmpty());
}

TEST_F(SettingsFile, IntegersAcceptHexAndFallBackToDefault)
{
    // Left=0x1F reads as 31. Top=abc, an empty Y and Height=12abc fail to parse as a whole and
    // fall back to their defaults of 10, 10 and 480. X keeps its negative value.
    WriteIni("[MainWindow]\nLeft=0x1F\nTop=abc\n"
             "[DebugWindow]\nX=-20\nY=\nWidth=0x280\nHeight=12abc\n");
    const IniFile ini;
    EXPECT_EQ(ini.ReadInteger(MainLeft), 31);
    EXPECT_EQ(ini.ReadInteger(MainTop), 10);
    EXPECT_EQ(ini.ReadInteger(DebugX), -20);
    EXPECT_EQ(ini.ReadInteger(DebugY), 10);
    EXPECT_EQ(ini.ReadInteger(DebugWidth), 640);
    EXPECT_EQ(ini.ReadInteger(DebugHeight), 480);
}

TEST_F(SettingsFile, BooleansAreIntegers)
{
    // ReadBool reads an integer: any nonzero number is true and 0 or 0x0 is false. Text that is
    // not a number, including true and the empty string, gives the key's default.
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
        // Both keys get the same text, so one file checks both defaults at once; the file is
        // rewritten and reread for each case.
        WriteIni(QByteArray("[Netfinder]\nExtendedInfo=") + c.text + "\nReadOnly=" + c.text + "\n");
        const IniFile ini;
        EXPECT_EQ(ini.ReadBool(ExtendedInfo), c.extendedInfo) << c.text;
        EXPECT_EQ(ini.ReadBool(ReadOnly), c.readOnly) << c.text;
    }
}

TEST_F(SettingsFile, SectionsAndKeysIgnoreCase)
{
    // Section and key names are matched regardless of letter case, so a file written in other case
    // is still read.
    WriteIni("[mainwindow]\nLEFT=42\n[NETFINDER]\nreadonly=1\n");
    RememberedLogin login;
    const MainSettings s = LoadMain(login);
    EXPECT_EQ(s.Left, 42);
    EXPECT_TRUE(s.ReadOnly);
}

TEST_F(SettingsFile, WritesEveryKeyInOrder)
{
    RememberedLogin login;
    MainSettings s;
    s.Left = 120;
    s.Top = -3;
    s.ExtendedInfo = false;
    s.ReadOnly = true;
    s.Login = {true, "operator", ""};
    ASSERT_TRUE(SaveMain(login, s));
    ASSERT_TRUE(SaveDebugPlacement({5, 6, 700, 500, true}));
    // Blank lines between sections are the library's layout, not content.
    QByteArray text = ReadIni();
    while (text.contains("\n\n"))
        text.replace("\n\n", "\n");
    // Sections come in the order MainWindow, Netfinder, LastUser, DebugWindow, with keys in a
    // fixed order in each, and booleans are written as 0 or 1.
    EXPECT_EQ(text,
              QByteArray("[MainWindow]\nLeft=120\nTop=-3\n"
                         "[Netfinder]\nExtendedInfo=0\nReadOnly=1\n"
                         "[LastUser]\nRemember=1\nName=operator\nPass=\n"
                         "[DebugWindow]\nX=5\nY=6\nWidth=700\nHeight=500\nStayOnTop=1\n"));
}

TEST_F(SettingsFile, SavingKeepsOtherSectionsAndDoesNotDuplicateKeys)
{
    // The hand-written comment and the [Other] section must survive a save. The lower-case left
    // key must be replaced rather than joined by a second Left.
    WriteIni("; kept by hand\n[Other]\nKey=value\n[mainwindow]\nleft=1\n");
    RememberedLogin login;
    ASSERT_TRUE(SaveMain(login, MainSettings {}));
    const QByteArray text = ReadIni();
    EXPECT_TRUE(text.contains("[Other]\nKey=value\n")) << text.constData();
    EXPECT_EQ(text.count("left=") + text.count("Left="), 1) << text.constData();
    // Reading back 10 rather than 1 shows the old value is gone.
    EXPECT_EQ(LoadMain(login).Left, 10);
}

TEST_F(SettingsFile, UserNameSurvivesByteForByte)
{
    // Each name carries characters the file format treats specially: separators, quotes, a leading
    // comment or section marker, a tab and a non-ASCII letter. Each must load back exactly as
    // saved.
    const QString names[] = {
        "a,b=c;d",     " lead and trail ", "\"quoted\"", "; not a comment", "[not a section]",
        "J\u00fcrgen", "tab\tinside",      "#hash",      "x==y,,;;",
    };
    for (const QString &name : names) {
        RememberedLogin login;
        MainSettings s;
        s.Login = {true, name, ""};
        ASSERT_TRUE(SaveMain(login, s));
        EXPECT_EQ(LoadMain(login).Login.Name, name) << ReadIni().constData();
    }
}

TEST_F(SettingsFile, LineBreakCannotStartAKeyOfItsOwn)
{
    RememberedLogin login;
    MainSettings s;
    // The name holds line breaks followed by a section header and a key. After loading, the name
    // ends at the first line break and Left keeps its default 10, so no new key was created.
    s.Login = {true, "evil\n[MainWindow]\nLeft=999", ""};
    ASSERT_TRUE(SaveMain(login, s));
    const MainSettings back = LoadMain(login);
    EXPECT_EQ(back.Login.Name, "evil");
    EXPECT_EQ(back.Left, 10);
}

TEST_F(SettingsFile, RememberOffReadsNoLoginAndWritesItEmpty)
{
    // The file holds a name and a plain password but Remember=0, so loading fills neither.
    WriteIni("[LastUser]\nRemember=0\nName=someone\nPass=secret\n");
    RememberedLogin login;
    const MainSettings s = LoadMain(login);
    EXPECT_FALSE(s.Login.Remember);
    EXPECT_EQ(s.Login.Name, "");
    EXPECT_EQ(s.Login.Password, "");

    // Saving with Remember off writes Name and Pass empty even though the settings carry typed
    // values, and no message is shown.
    ASSERT_TRUE(SaveMain(login, MainSettings {0, 0, true, false, {false, "typed", "typedpw"}}));
    const QByteArray text = ReadIni();
    EXPECT_TRUE(text.contains("[LastUser]\nRemember=0\nName=\nPass=\n")) << text.constData();
    EXPECT_FALSE(text.contains("typed"));
    EXPECT_TRUE(Told.isEmpty());
}

// Without a store the password is not kept, never lands in the file, and the user hears it once.
TEST_F(SettingsFile, NoStoreKeepsNoPasswordAndTellsOnce)
{
    // Confirms first that no store answers in this process, since the rest of the test depends on
    // that.
    ASSERT_EQ(Credentials::ReadPassword(500).Status, Credentials::StoreStatus::NotAvailable);
    RememberedLogin login;
    MainSettings s;
    s.Left = 77;
    s.Login = {true, "admin", "s3cret"};
    ASSERT_TRUE(SaveMain(login, s));
    // Saving twice checks that the message comes only once for the same RememberedLogin.
    ASSERT_TRUE(SaveMain(login, s));
    EXPECT_FALSE(ReadIni().contains("s3cret"));
    ASSERT_EQ(Told.size(), 1);
    EXPECT_EQ(Told.front(), RememberedLogin::NoStoreText);

    // Loading brings back the position and the name but no password, since neither the file nor a
    // store holds it.
    const MainSettings back = LoadMain(login);
    EXPECT_EQ(back.Left, 77);
    EXPECT_EQ(back.Login.Name, "admin");
    EXPECT_EQ(back.Login.Password, "");
}

TEST_F(SettingsFile, NoStoreStillUsesAndThenDropsAnOldPlainPassword)
{
    // An older file with the password in plain text still supplies it on load. The next save
    // blanks Pass and, with no store to move it to, tells the user once.
    WriteIni("[LastUser]\nRemember=1\nName=admin\nPass=oldpw\n");
    RememberedLogin login;
    const MainSettings s = LoadMain(login);
    EXPECT_EQ(s.Login.Password, "oldpw");
    ASSERT_TRUE(SaveMain(login, s));
    EXPECT_FALSE(ReadIni().contains("oldpw"));
    EXPECT_TRUE(ReadIni().contains("Pass=\n"));
    EXPECT_EQ(Told.size(), 1);
}

TEST_F(SettingsFile, UnwritableFileIsReportedToTheCaller)
{
    // A directory where the file should be: the save fails and says so.
    ASSERT_TRUE(QDir().mkpath(IniPath()));
    RememberedLogin login;
    // With a directory at the file's path the save returns false, and loading falls back to the
    // default width 640.
    EXPECT_FALSE(SaveDebugPlacement(DebugPlacement {}));
    EXPECT_EQ(LoadDebugPlacement().Width, 640);
}
