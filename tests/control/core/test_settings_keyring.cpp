// The remembered password against a real credential store. Run through run-with-keyring.sh,
// which gives the test a keyring, a session bus and a home of its own.
#include "SettingsTestSupport.h"

#include "Credentials.h"
#include "Settings.h"

using namespace Settings;
using Credentials::StoreStatus;

// Skips unless ZENTROL_PRIVATE_KEYRING is "1". After the base setup, deletes any stored password
// so each test starts with no entry. Delete must report Ok even when nothing is stored, as the
// repeated delete in StoreRoundTrip shows.
class KeyringTest : public SettingsDirTest
{
protected:
    void SetUp() override
    {
        if (qgetenv("ZENTROL_PRIVATE_KEYRING") != "1")
            GTEST_SKIP() << "needs the private keyring of run-with-keyring.sh";
        SettingsDirTest::SetUp();
        ASSERT_EQ(Credentials::deletePassword(), StoreStatus::Ok);
    }
    static QString stored()
    {
        const auto r = Credentials::readPassword();
        return r.status == StoreStatus::Ok ? r.password : QStringLiteral("<none>");
    }
};

// A write replaces the earlier entry, characters such as =;, and umlauts survive, and deleting an
// absent entry still reports Ok.
TEST_F(KeyringTest, StoreRoundTrip)
{
    EXPECT_EQ(Credentials::readPassword().status, StoreStatus::NotFound);
    ASSERT_EQ(Credentials::writePassword("p\u00e4ss=;,"), StoreStatus::Ok);
    EXPECT_EQ(stored(), "p\u00e4ss=;,");
    ASSERT_EQ(Credentials::writePassword("second"), StoreStatus::Ok);
    EXPECT_EQ(stored(), "second");
    EXPECT_EQ(Credentials::deletePassword(), StoreStatus::Ok);
    EXPECT_EQ(Credentials::readPassword().status, StoreStatus::NotFound);
    EXPECT_EQ(Credentials::deletePassword(), StoreStatus::Ok);
}

// The password lands only in the store while Pass stays empty in the file. A new RememberedLogin,
// as on the next run, gets it back from the store with no notice.
TEST_F(KeyringTest, RememberedPasswordGoesToTheStoreOnly)
{
    RememberedLogin login;
    MainSettings s;
    s.login = {true, "operator", "hunter2"};
    ASSERT_TRUE(saveMain(login, s));
    EXPECT_FALSE(readIni().contains("hunter2"));
    EXPECT_TRUE(readIni().contains("[LastUser]\nRemember=1\nName=operator\nPass=\n"));
    EXPECT_EQ(stored(), "hunter2");

    RememberedLogin nextRun;
    const LoginSettings back = loadMain(nextRun).login;
    EXPECT_TRUE(back.remember);
    EXPECT_EQ(back.name, "operator");
    EXPECT_EQ(back.password, "hunter2");
    EXPECT_TRUE(m_told.isEmpty());
}

// With remember off at save time, an entry left over in the store is deleted as well as the name
// being blanked in the file.
TEST_F(KeyringTest, RememberOffAtExitErasesNameAndEntry)
{
    ASSERT_EQ(Credentials::writePassword("left-over"), StoreStatus::Ok);
    RememberedLogin login;
    MainSettings s;
    s.login = {false, "typed", "typedpw"};
    ASSERT_TRUE(saveMain(login, s));
    EXPECT_TRUE(readIni().contains("[LastUser]\nRemember=0\nName=\nPass=\n"));
    EXPECT_EQ(Credentials::readPassword().status, StoreStatus::NotFound);
}

// Saving an empty password deletes the old entry rather than storing an empty one.
TEST_F(KeyringTest, EmptyPasswordLeavesNoEntry)
{
    ASSERT_EQ(Credentials::writePassword("old"), StoreStatus::Ok);
    RememberedLogin login;
    MainSettings s;
    s.login = {true, "admin", ""};
    ASSERT_TRUE(saveMain(login, s));
    EXPECT_EQ(Credentials::readPassword().status, StoreStatus::NotFound);
    EXPECT_EQ(loadMain(login).login.password, "");
}

// A plain Pass from an older file is used on load. The next save moves it into the store and
// blanks it in the file, and later loads read it from the store.
TEST_F(KeyringTest, PlainPasswordOfAnOlderFileMovesIntoTheStore)
{
    writeIni("[LastUser]\nRemember=1\nName=admin\nPass=legacy pw\n");
    RememberedLogin login;
    const MainSettings s = loadMain(login);
    EXPECT_EQ(s.login.password, "legacy pw");
    ASSERT_TRUE(saveMain(login, s));
    EXPECT_TRUE(readIni().contains("Pass=\n"));
    EXPECT_FALSE(readIni().contains("legacy"));
    EXPECT_EQ(stored(), "legacy pw");
    EXPECT_EQ(loadMain(login).login.password, "legacy pw");
}

// When both hold a password, load returns the store's.
TEST_F(KeyringTest, StoreWinsOverAPlainPassword)
{
    ASSERT_EQ(Credentials::writePassword("from store"), StoreStatus::Ok);
    writeIni("[LastUser]\nRemember=1\nPass=from file\n");
    RememberedLogin login;
    EXPECT_EQ(loadMain(login).login.password, "from store");
}

// Remember=0 in the file blanks name and password even though the store holds an entry.
TEST_F(KeyringTest, RememberOffInTheFileFillsNothing)
{
    ASSERT_EQ(Credentials::writePassword("stored"), StoreStatus::Ok);
    writeIni("[LastUser]\nRemember=0\nName=someone\n");
    RememberedLogin login;
    const LoginSettings back = loadMain(login).login;
    EXPECT_FALSE(back.remember);
    EXPECT_EQ(back.name, "");
    EXPECT_EQ(back.password, "");
}
