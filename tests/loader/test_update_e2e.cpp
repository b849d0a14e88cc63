#include "LocalHttp.h"
#include "MessageBox.h"
#include "UpdateCheck.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QString Newer = QStringLiteral(
    "A new version of VG2218 Firmware Loader is available. (Version: %1, Releasedate: %2)");
const QString Current = QStringLiteral("This is the current version of VG2218 Firmware Loader.");
const QString Failed
    = QStringLiteral("Could not connect to \"127.0.0.1\". Please check your network settings.");
const QString DownloadPage = QStringLiteral("http://127.0.0.1/downloads/loader.html");

using Kind = MessageBox::Kind;
using Shown = std::pair<Kind, QString>;

// Records every message and every address handed to the browser.
class UpdateRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder answers Ok so that no dialog waits for a user. The previous handler is kept
        // so that TearDown can put it back for later tests.
        m_previous = MessageBox::setHandler([this](Kind k, const QString &, const QString &t) {
            m_messages.append({k, t});
            return MessageBox::Answer::Ok;
        });
        // The fields are host, port, base path, download page and request prefix; the port is
        // whatever LocalHttp reports.
        m_check.setEndpoint({"127.0.0.1", QString::number(m_http.port()), "/", DownloadPage,
                             "TestPrefix0123456789AB"});
        QObject::connect(&m_check, &UpdateCheck::newerVersionAvailable,
                         [this](const QUrl &url) { m_opened << url.toString(); });
    }
    void TearDown() override { MessageBox::setHandler(m_previous); }

    // Bodies are set for the version fields in request order, major first, and the date is always
    // set; fields past parts.size() are left unset.
    void answer(const QList<QByteArray> &parts, const QByteArray &date = "2024-05-01")
    {
        const char *fields[]
            = {UpdateField::Major, UpdateField::Minor, UpdateField::Release, UpdateField::Build};
        for (int i = 0; i < parts.size(); ++i)
            m_http.bodies[fields[i]] = parts[i];
        m_http.bodies[UpdateField::ReleaseDate] = date;
    }

    LocalHttp m_http;
    UpdateCheck m_check;
    QList<Shown> m_messages;
    QStringList m_opened;
    MessageBox::Handler m_previous;
};

struct VersionCase
{
    const char *name;
    FileVersion running;
    QList<QByteArray> parts;
    QList<Shown> messages;
    // fieldsAsked lists the requested fields in order, which shows exactly where the check
    // stopped.
    QStringList fieldsAsked;
    bool opensDownloadPage;
    friend void PrintTo(const VersionCase &c, std::ostream *os) { *os << c.name; }
};

class UpdateVersions : public UpdateRun, public ::testing::WithParamInterface<VersionCase>
{
};

const QStringList allFields {"EXEVerMajor", "EXEVerMinor", "EXEVerRelease", "EXEVerBuild",
                             "EXEReleaseDate"};

TEST_P(UpdateVersions, TellsTheUserTheOutcome)
{
    const VersionCase &c = GetParam();
    m_check.setRunningVersion(c.running);
    answer(c.parts);
    // The call returns only when the run is over, so messages, requests and the running flag can
    // be checked straight after.
    m_check.checkForUpdate("Version x");
    EXPECT_EQ(m_messages, c.messages);
    EXPECT_EQ(m_http.fields, c.fieldsAsked);
    EXPECT_EQ(m_opened, c.opensDownloadPage ? QStringList {DownloadPage} : QStringList {});
    EXPECT_FALSE(m_check.isRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Server, UpdateVersions,
    ::testing::Values(VersionCase {"newer",
                                   {true, 0, 0, 0, 2},
                                   {"0", "0", "1", "0"},
                                   {{Kind::Information, Newer.arg("0.0.1.0", "2024-05-01")}},
                                   allFields,
                                   true},
                      VersionCase {"current",
                                   {true, 1, 0, 0, 2},
                                   {"1", "0", "0", "2"},
                                   {{Kind::Information, Current}},
                                   allFields,
                                   false},
                      VersionCase {"older",
                                   {true, 1, 0, 0, 2},
                                   {"0", "9", "0", "0"},
                                   {{Kind::Information, Current}},
                                   allFields,
                                   false},
                      // The three-digit build shifts the joined number: no newer version.
                      VersionCase {"shifted_groups",
                                   {true, 1, 0, 0, 100},
                                   {"1", "0", "1", "0"},
                                   {{Kind::Information, Current}},
                                   allFields,
                                   false},
                      VersionCase {"no_version_resource",
                                   {},
                                   {"0", "0", "0", "1"},
                                   {{Kind::Information, Newer.arg("0.0.0.1", "2024-05-01")}},
                                   allFields,
                                   true},
                      // A part that is not a number ends the questions; the rest counts as 0.
                      VersionCase {"line_end_stops_the_loop",
                                   {true, 0, 0, 0, 2},
                                   {"1", "1\r\n", "7", "7"},
                                   {{Kind::Information, Newer.arg("1.0.0.0", "2024-05-01")}},
                                   {"EXEVerMajor", "EXEVerMinor", "EXEReleaseDate"},
                                   true},
                      VersionCase {"first_part_not_a_number_is_silent",
                                   {true, 1, 0, 0, 2},
                                   {"<html>", "9", "9", "9"},
                                   {},
                                   {"EXEVerMajor", "EXEReleaseDate"},
                                   false},
                      VersionCase {"part_above_65535",
                                   {true, 1, 0, 0, 2},
                                   {"65536", "0", "0", "0"},
                                   {{Kind::Error, Failed}},
                                   {"EXEVerMajor"},
                                   false},
                      VersionCase {"negative_part",
                                   {true, 1, 0, 0, 2},
                                   {"2", "-1", "0", "0"},
                                   {{Kind::Error, Failed}},
                                   {"EXEVerMajor", "EXEVerMinor"},
                                   false},
                      VersionCase {"key_too_long",
                                   {true, 1, 0, 0, 2},
                                   {"3000", "0", "0", "0"},
                                   {{Kind::Error, Failed}},
                                   allFields,
                                   false},
                      VersionCase {"error_status",
                                   {true, 1, 0, 0, 2},
                                   {"1", "0"},
                                   {{Kind::Error, Failed}},
                                   {"EXEVerMajor", "EXEVerMinor", "EXEVerRelease"},
                                   false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UpdateRun, AnEmptyReleaseDateIsShownEmpty)
{
    m_check.setRunningVersion({true, 0, 0, 0, 2});
    // An empty date still yields the newer-version message, with nothing after Releasedate.
    answer({"0", "0", "1", "0"}, "");
    m_check.checkForUpdate("Version x");
    EXPECT_EQ(m_messages, QList<Shown>({{Kind::Information, Newer.arg("0.0.1.0", "")}}));
}

TEST_F(UpdateRun, QueryHandsBackTheServerVersionInTheGivenFormat)
{
    m_check.setRunningVersion({true, 1, 0, 0, 2});
    answer({"1", "2", "3", "45"}, "  1 May 2024\r\n");
    // The format goes in and the server's version comes back out in the same variable, while the
    // date is returned exactly as received.
    QString version = "%d-%d-%d-%d";
    QString date;
    EXPECT_TRUE(m_check.queryLatestVersion(version, date));
    EXPECT_EQ(version, "1-2-3-45");
    EXPECT_EQ(date, "  1 May 2024\r\n") << "the date is taken as it comes";
}

TEST_F(UpdateRun, ConnectionRefusedShowsExactlyOneMessage)
{
    // With the server stopped, the first request fails and the run ends after one error message,
    // opening nothing.
    m_http.stop();
    m_check.setRunningVersion({true, 1, 0, 0, 2});
    m_check.checkForUpdate("Version x");
    EXPECT_EQ(m_messages, QList<Shown>({{Kind::Error, Failed}}));
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(UpdateRun, AnUnansweredRequestTimesOutIntoTheFailurePath)
{
    // A short timeout keeps the test quick. The release request is never answered, so the run
    // fails there and never asks for the build.
    m_check.setTimeout(300);
    m_check.setRunningVersion({true, 1, 0, 0, 2});
    answer({"1", "0", "0", "2"});
    m_http.silent << UpdateField::Release;
    m_check.checkForUpdate("Version x");
    EXPECT_EQ(m_messages, QList<Shown>({{Kind::Error, Failed}}));
    EXPECT_EQ(m_http.fields, QStringList({"EXEVerMajor", "EXEVerMinor", "EXEVerRelease"}));
}

TEST_F(UpdateRun, RequestsCarryTheIdFieldAndUserAgent)
{
    m_check.setRunningVersion({true, 1, 0, 0, 2});
    answer({"1", "0", "0", "2"});
    m_check.checkForUpdate("Version 1.0.0.2");
    // Five requests are expected: four version parts and the release date. Each id is requestId of
    // the prefix followed by the field name, so it differs per field.
    ASSERT_EQ(m_http.targets.size(), 5);
    EXPECT_EQ(m_http.targets.first(),
              "/get_vg2218_fwloader_info.php"
              "?id=86933f30ed91abd18c47c87f64b491a1&field=EXEVerMajor");
    EXPECT_EQ(m_http.targets.last(),
              "/get_vg2218_fwloader_info.php"
              "?id=ece646fde64a59235f985b40e4a804a3&field=EXEReleaseDate");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m_http.userAgents[i],
                  "Mozilla/3.0 (compatible; VG2218-FW-LOADER v.Version 1.0.0.2)");
        EXPECT_EQ(m_http.accepts[i], "text/html, */*");
    }
}

TEST_F(UpdateRun, ASecondCheckDoesNotNest)
{
    m_check.setRunningVersion({true, 1, 0, 0, 2});
    answer({"1", "0", "0", "2"});
    // This second call comes while the first run is still fetching. It must be ignored, leaving
    // one pass over the fields and one message.
    m_http.onRequest = [this] {
        if (m_http.fields.size() == 1)
            m_check.checkForUpdate("Version x");
    };
    m_check.checkForUpdate("Version x");
    EXPECT_EQ(m_http.fields, allFields);
    EXPECT_EQ(m_messages, QList<Shown>({{Kind::Information, Current}}));
}

} // namespace
