// The remembered password against a real credential store. Run through run-with-keyring.sh,
// which gives the test a keyring, a session bus and a home of its own.
#include "SettingsTestSupport.h"

#include "Credentials.h"
#include "Settings.h"

using namespace Settings;
using Credentials::StoreStatus;

class KeyringTest : public SettingsDirTest
{
protected:
    // Skips unless the environment flag set by run-with-keyring.sh is 1. It prepares the base
    // fixture only after that check, then deletes any stored entry so each test starts from
    // NotFound.
    void SetUp() override
    {
        if (qgetenv("ZENTROL_PRIVATE_KEYRING") != "1")
            GTEST_SKIP() << "needs the private keyring of run-with-keyring.sh";
        SettingsDirTest::SetUp();
        ASSERT_EQ(Credentials::DeletePassword(), StoreStatus::Ok);
    }
    static QString Stored()
    {
        const auto r = Credentials::ReadPassword();
        return r.Status == StoreStatus::Ok ? r.Password : QStringLiteral("<none>");
    }
};

TEST_F(KeyringTest, StoreRoundTrip)
{
    EXPECT_EQ(Credentials::ReadPassword().Status, StoreStatus::NotFound);
    // The password holds a non-ASCII letter and the file's separator characters, which the store
    // must keep unchanged; the second write replaces the first.
    ASSERT_EQ(Credentials::WritePassword("p\u00e4ss=;,"), StoreStatus::Ok);
    EXPECT_EQ(Stored(), "p\u00e4ss=;,");
    ASSERT_EQ(Credentials::WritePassword("second"), StoreStatus::Ok);
    EXPECT_EQ(Stored(), "second");
    EXPECT_EQ(Credentials::DeletePassword(), StoreStatus::Ok);
    EXPECT_EQ(Credentials::ReadPassword().Status, StoreStatus::NotFound);
    // Deleting when no entry exists still reports Ok.
    EXPECT_EQ(Credentials::DeletePassword(), StoreStatus::Ok);
}

TEST_F(KeyringTest, RememberedPasswordGoesToTheStoreOnly)
{
    RememberedLogin login;
    MainSettings s;
    s.Login = {true, "operator", "hunter2"};
    // With Remember on, the password goes to the store while the file's Pass stays empty.
    ASSERT_TRUE(SaveMain(login, s));
    EXPECT_FALSE(ReadIni().contains("hunter2"));
    EXPECT_TRUE(ReadIni().contains("[LastUser]\nRemember=1\nName=operator\nPass=\n"));
    EXPECT_EQ(Stored(), "hunter2");

    // A new RememberedLogin stands for the next start of the program and must get the password
    // back from the store.
    RememberedLogin nextRun;
    const LoginSettings back = LoadMain(nextRun).Login;
    EXPECT_TRUE(back.Remember);
    EXPECT_EQ(back.Name, "operator");
    EXPECT_EQ(back.Password, "hunter2");
    EXPECT_TRUE(Told.isEmpty());
}

TEST_F(KeyringTest, RememberOffAtExitErasesNameAndEntry)
{
    // An entry left from an earlier run must be removed when saving with Remember off.
    ASSERT_EQ(Credentials::WritePassword("left-over"), StoreStatus::Ok);
    RememberedLogin login;
    MainSettings s;
    s.Login = {false, "typed", "typedpw"};
    ASSERT_TRUE(SaveMain(login, s));
    EXPECT_TRUE(ReadIni().contains("[LastUser]\nRemember=0\nName=\nPass=\n"));
    EXPECT_EQ(Credentials::ReadPassword().Status, StoreStatus::NotFound);
}

TEST_F(KeyringTest, EmptyPasswordLeavesNoEntry)
{
    // Saving an empty password removes the existing entry instead of storing an empty one.
    ASSERT_EQ(Credentials::WritePassword("old"), StoreStatus::Ok);
    RememberedLogin login;
    MainSettings s;
    s.Login = {true, "admin", ""};
    ASSERT_TRUE(SaveMain(login, s));
    EXPECT_EQ(Credentials::ReadPassword().Status, StoreStatus::NotFound);
    EXPECT_EQ(LoadMain(login).Login.Password, "");
}

TEST_F(KeyringTest, PlainPasswordOfAnOlderFileMovesIntoTheStore)
{
    // The plain password of an older file is used on load, moved into the store on save and
    // blanked in the file, then loaded from the store.
    WriteIni("[LastUser]\nRemember=1\nName=admin\nPass=legacy pw\n");
    RememberedLogin login;
    const MainSettings s = LoadMain(login);
    EXPECT_EQ(s.Login.Password, "legacy pw");
    ASSERT_TRUE(SaveMain(login, s));
    EXPECT_TRUE(ReadIni().contains("Pass=\n"));
    EXPECT_FALSE(ReadIni().contains("legacy"));
    EXPECT_EQ(Stored(), "legacy pw");
    EXPECT_EQ(LoadMain(login).Login.Password, "legacy pw");
}

TEST_F(KeyringTest, StoreWinsOverAPlainPassword)
{
    // When both the store and the file hold a password, the store's value is used.
    ASSERT_EQ(Credentials::WritePassword("from store"), StoreStatus::Ok);
    WriteIni("[LastUser]\nRemember=1\nPass=from file\n");
    RememberedLogin login;
    EXPECT_EQ(LoadMain(login).Login.Password, "from store");
}

TEST_F(KeyringTest, RememberOffInTheFileFillsNothing)
{
    // Remember=0 in the file means neither the name nor the stored password is filled in.
    ASSERT_EQ(Credentials::WritePassword("stored"), StoreStatus::Ok);
    WriteIni("[LastUser]\nRemember=0\nName=someone\n");
    RememberedLogin login;
    const LoginSettings back = LoadMain(login).Login;
    EXPECT_FALSE(back.Remember);
    EXPECT_EQ(back.Name, "");
    EXPECT_EQ(back.Password, "");
}
