// Host facts for the About window.
#include "HostInfo.h"
#include "Wait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace HostInfo;

// The cases expect whole days, hours and minutes with any leftover seconds and milliseconds
// dropped, and the text always ends in a space. For example, d + h + m + s is 86,400,000 +
// 3,600,000 + 60,000 + 1,000 ms, which gives 1 day, 1 hour and 1 minute, and the final second is
// lost.
TEST(HostInfo, UptimeTextDropsSeconds)
{
    // Unit sizes in milliseconds, each built from the one before, so d comes to 86,400,000.
    constexpr std::uint64_t s = 1000, m = 60 * s, h = 60 * m, d = 24 * h;
    const struct
    {
        std::uint64_t ms;
        const char *text;
    } cases[] = {
        {0, "Uptime: 0 Days 0 Hours 0 Minutes "},
        {d + h + m + s, "Uptime: 1 Days 1 Hours 1 Minutes "},
        {m - 1, "Uptime: 0 Days 0 Hours 0 Minutes "},
        {23 * h + 59 * m + 59 * s, "Uptime: 0 Days 23 Hours 59 Minutes "},
        // Past the 49.7 days a 32-bit millisecond count would wrap at.
        {50 * d + 2 * h, "Uptime: 50 Days 2 Hours 0 Minutes "},
    };
    // The millisecond count is streamed on failure so the failing case can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(uptimeText(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

// The cases expect PRETTY_NAME to win over NAME. Single or double quotes are stripped, backslash
// escapes are resolved, and a bare value is taken as it is. NAME is used only when PRETTY_NAME is
// absent, and the result is empty when neither key appears.
TEST(HostInfo, PrettyNameFromOsRelease)
{
    const struct
    {
        const char *text;
        const char *name;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single quoted'\n", "Single quoted"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\o/\"\n", "Say \"hi\" \\o/"},
        {"PRETTY_NAME=Bare\n", "Bare"},
        {"ID=x\nNAME=OnlyName\n", "OnlyName"},
        {"ID=x\n", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(prettyName(c.text), QString::fromUtf8(c.name)) << c.text;
}

// Each expected speed is the first argument divided by the second, times 1000: 1,200,000,000 /
// 500,000,000 × 1000 = 2400. A zero divisor yields no value. Megabytes round down by 2^20, so 2^20
// − 1 bytes gives 0, and 64 << 30 bytes gives 65536.
TEST(HostInfo, MegahertzAndMegabytes)
{
    EXPECT_DOUBLE_EQ(*tscMegahertz(1'200'000'000, 500'000'000), 2400.0);
    EXPECT_DOUBLE_EQ(*tscMegahertz(1'000, 1'000), 1000.0);
    EXPECT_FALSE(tscMegahertz(5, 0).has_value());
    EXPECT_EQ(megabytes((1u << 20) - 1), 0u);
    EXPECT_EQ(megabytes(1u << 20), 1u);
    // More than a 32-bit byte count can hold.
    EXPECT_EQ(megabytes(std::uint64_t(64) << 30), 65536u);
}

// These figures depend on the machine, so only bounds and relations are checked, not values.
TEST(HostInfo, LiveFactsAreSane)
{
    EXPECT_LE(computerName().size(), 15);
    EXPECT_FALSE(currentUser().isEmpty());
    EXPECT_NE(operatingSystemName(), "");
    EXPECT_GT(msSinceBoot(), 0u);
    const MemoryFigures figures = memory();
    EXPECT_GT(figures.totalBytes, 0u);
    EXPECT_LE(figures.availableBytes, figures.totalBytes);
}

// The measurement runs beside the event loop: timers keep firing while it is under way.
TEST(CpuSpeedMeter, MeasuresWithoutBlockingTheEventLoop)
{
    CpuSpeedMeter meter;
    std::optional<double> result;
    QObject::connect(&meter, &CpuSpeedMeter::measured, [&](double mhz) { result = mhz; });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // Ticks every 20; more than five ticks during the measurement shows the event loop kept
    // running.
    ticker.start(20);
    meter.start();
    EXPECT_TRUE(meter.running());
    meter.start(); // no second measurement while one runs
    ASSERT_TRUE(Wait::until([&] { return result.has_value(); }, 300));
    EXPECT_GT(*result, 1.0);
    EXPECT_GT(ticks, 5);
    EXPECT_FALSE(meter.running());

    // A second run after the first finished must also deliver, so the meter can be reused.
    result.reset();
    meter.start();
    ASSERT_TRUE(Wait::until([&] { return result.has_value(); }, 300));
}

TEST(CpuSpeedMeter, DestroyedWhileMeasuring)
{
    auto meter = std::make_unique<CpuSpeedMeter>();
    bool delivered = false;
    QObject::connect(meter.get(), &CpuSpeedMeter::measured, [&] { delivered = true; });
    meter->start();
    // Destroying the meter mid-measurement must stop delivery: the lambda holds a reference to a
    // local, and processing events for 60 afterwards gives any late signal a chance to show up.
    meter.reset();
    Wait::processFor(60);
    EXPECT_FALSE(delivered);
}
