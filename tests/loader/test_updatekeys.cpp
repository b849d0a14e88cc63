/*
 * Unit-tests the helpers behind the update check. They cover how version parts become a comparable
 * key, how a reply body is parsed as a number, and how request ids, addresses and the user agent
 * are built. They also cover how a program's file version is looked up and formatted. Each table
 * lists inputs next to the exact value or absence expected, so the range, sign and line-end edge
 * cases sit in one place.
 */
#include "ProgramVersion.h"
#include "UpdateCheck.h"

#include "QtPrinters.h"
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct KeyCase
{
    VersionParts parts;
    std::optional<qint32> key;
};

TEST(VersionKey, JoinsPartsOfAtLeastTwoDigits)
{
    const KeyCase cases[] = {
        {{0, 0, 0, 2}, 2},
        {{0, 0, 1, 0}, 100},
        {{1, 2, 3, 45}, 1020345},
        {{1, 0, 0, 2}, 1000002},
        // Three-digit parts shift the groups: 1.0.0.100 reads 010000100, more than 1.0.1.0.
        {{1, 0, 0, 100}, 10000100},
        {{1, 0, 1, 0}, 1000100},
        {{2147, 48, 36, 47}, 2147483647},
        {{2147, 48, 36, 48}, std::nullopt},
        {{3000, 0, 0, 0}, std::nullopt},
        {{65535, 65535, 65535, 65535}, std::nullopt},
    };
    for (const KeyCase &c : cases)
        EXPECT_EQ(versionKey(c.parts), c.key)
            << c.parts[0] << "." << c.parts[1] << "." << c.parts[2] << "." << c.parts[3];
}

TEST(ParseWholeNumber, AcceptsOnlyDigitsAfterBlanksAndSign)
{
    // Blanks and one sign may lead and leading zeros are accepted, but anything after the digits,
    // even a line end or a space, refuses the body. 65536 still parses, so the range is not
    // checked here.
    const std::pair<QByteArray, std::optional<long long>> cases[] = {
        {"0", 0},
        {"65535", 65535},
        {"  7", 7},
        {"\t7", 7},
        {"+12", 12},
        {"-1", -1},
        {"007", 7},
        {"65536", 65536},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {"1\r\n", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"abc", std::nullopt},
        {"<html>", std::nullopt},
    };
    for (const auto &[body, value] : cases)
        EXPECT_EQ(parseWholeNumber(body), value) << body.toStdString();
}

TEST(ParseWholeNumber, ADigitRunBeyondAnyIntegerStaysOutOfRange)
{
    // Forty nines overflow every integer type, yet the result must land on the out-of-range side,
    // above 65535 or below 0, and never wrap into a valid part.
    const std::optional<long long> huge = parseWholeNumber(QByteArray(40, '9'));
    ASSERT_TRUE(huge.has_value());
    EXPECT_GT(*huge, 65535);
    const std::optional<long long> negative = parseWholeNumber("-" + QByteArray(40, '9'));
    ASSERT_TRUE(negative.has_value());
    EXPECT_LT(*negative, 0);
}

TEST(RequestId, IsTheLowerCaseMd5OfTheText)
{
    EXPECT_EQ(requestId(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(requestId("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(requestId("TestPrefix0123456789ABEXEVerMajor"), "86933f30ed91abd18c47c87f64b491a1");
}

TEST(RequestUrl, NamesHostPortPathIdAndField)
{
    // The scheme comes out upper case, and the id is computed from the prefix followed by the
    // field name.
    UpdateEndpoint e {"updates.lab.example", "8080", "/vg/", "", "TestPrefix0123456789AB"};
    EXPECT_EQ(requestUrl(e, UpdateField::ReleaseDate),
              "HTTP://updates.lab.example:8080/vg/get_vg2218_fwloader_info.php"
              "?id=ece646fde64a59235f985b40e4a804a3&field=EXEReleaseDate");
}

TEST(UpdateEndpoint, BuildDefaultsStayOnAReservedName)
{
    const UpdateEndpoint e = UpdateEndpoint::fromBuild();
    EXPECT_EQ(e.requestPrefix.size(), 22);
    EXPECT_EQ(e.port, "80");
    EXPECT_EQ(e.basePath, "/");
}

TEST(UserAgent, CarriesTheWholeVersionLabel)
{
    EXPECT_EQ(userAgent("Version 1.0.0.2"),
              "Mozilla/3.0 (compatible; VG2218-FW-LOADER v.Version 1.0.0.2)");
}

TEST(formatVersion, FillsEachPlaceInOrderAndLeavesOtherText)
{
    const FileVersion v {true, 1, 2, 3, 45};
    // Each %d takes the next part in order. A % not followed by d is kept as it is, and places
    // after the fourth stay as %d.
    EXPECT_EQ(formatVersionParts(v, "%d.%d.%d.%d"), "1.2.3.45");
    EXPECT_EQ(formatVersionParts(v, "%d.%d"), "1.2");
    EXPECT_EQ(formatVersionParts(v, "v%d %s %d%%d.%d.%d.%d"), "v1 %s 2%3.45.%d.%d");
}

TEST(GetFileVersion, OnlyTheProgramItselfHasAVersion)
{
    // Only the running program carries a version resource; any other binary gives an invalid
    // version and an empty formatted string.
    const FileVersion own = fileVersion(QCoreApplication::applicationFilePath());
    EXPECT_EQ(own.valid, appFileVersion().valid);
    EXPECT_EQ(formatFileVersion(QCoreApplication::applicationFilePath(), "%d.%d.%d.%d"),
              formatVersion(appFileVersion(), true));
    EXPECT_FALSE(fileVersion("/bin/sh").valid);
    EXPECT_EQ(formatFileVersion("/bin/sh", "%d.%d.%d.%d"), "");
}

} // namespace
