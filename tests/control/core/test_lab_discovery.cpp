// End to end in the lab: InstrumentLink searching simulated instruments on two segments.
#include "InstrumentLink.h"
#include "LabSim.h"

#include <QNetworkInterface>
#include <gtest/gtest.h>

namespace {

// The first test expects exactly three entries, a, b and c, in that order. So the three repeats of
// a must collapse into one entry, and the truncated and noise sections must yield none. The delays
// of 60 and 150 put b ahead of c. Only c sits on segment sb0, and only c carries a Telnet port and
// state.
const char *kInstruments = R"(
[instrument.a]
mac=00:0A:1B:00:00:0A
ip=192.168.10.11
name=Studio A
iface=sa0
repeat=3

[instrument.b]
mac=00:0A:1B:00:00:0B
ip=192.168.10.12
name=Studio B
iface=sa0
stale=true
delay_ms=60

[instrument.c]
mac=00:0A:1B:00:00:0C
ip=10.20.0.11
name=Edit Suite
iface=sb0
delay_ms=150
telnet=2323
state=5

[instrument.truncated]
mac=00:0A:1B:00:00:0D
ip=192.168.10.13
iface=sa0
truncate=44

[instrument.noise]
mac=00:0A:1B:00:00:0E
ip=192.168.10.14
iface=sa0
silent=true
garbage=4
)";

class LabDiscovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test here needs the simulated lab, so it is skipped outside it rather than failed.
        if (!LabSim::inLab())
            GTEST_SKIP() << "not inside the lab";
    }
};

TEST_F(LabDiscovery, FindsEachInstrumentOnceOnEveryInterfaceInOrderOfArrival)
{
    LabSim sim;
    ASSERT_TRUE(sim.start(kInstruments)) << sim.output().toStdString();
    InstrumentLink finder;
    ASSERT_TRUE(finder.isBound()) << finder.socketError().toStdString();

    // A search that succeeds has already collected the replies, so the table is read straight
    // after it.
    ASSERT_TRUE(finder.search()) << finder.socketError().toStdString();

    ASSERT_EQ(finder.entries().size(), 3u);
    EXPECT_EQ(finder.name(0), QString("Studio A"));
    EXPECT_EQ(finder.ipAddress(0), QString("192.168.10.11"));
    EXPECT_EQ(finder.name(1), QString("Studio B"));
    EXPECT_EQ(finder.name(2), QString("Edit Suite"));
    EXPECT_EQ(finder.ipAddress(2), QString("10.20.0.11"));
    EXPECT_EQ(finder.macAddress(2), QString("00:0A:1B:00:00:0C"));
    EXPECT_EQ(finder.telnetPort(2), 2323);
    EXPECT_EQ(finder.entries()[2].state, 5);

    // Each entry remembers the segment its reply came in on.
    EXPECT_EQ(finder.entries()[0].interfaceIndex, QNetworkInterface::interfaceIndexFromName("pc0"));
    EXPECT_EQ(finder.entries()[2].interfaceIndex, QNetworkInterface::interfaceIndexFromName("pc1"));
}

TEST_F(LabDiscovery, ANewSearchEmptiesTheTableAndUsesAFreshId)
{
    LabSim sim;
    ASSERT_TRUE(sim.start(kInstruments));
    InstrumentLink finder;
    ASSERT_TRUE(finder.search());
    const QString firstId = finder.searchId();
    EXPECT_EQ(finder.entries().size(), 3u);
    // With the simulator stopped, the second search gets no replies, so an empty table proves the
    // old entries were cleared.
    sim.stop();

    ASSERT_TRUE(finder.search());
    EXPECT_TRUE(finder.entries().empty());
    EXPECT_EQ(finder.searchId().size(), 4);
    EXPECT_NE(finder.searchId(), firstId); // 1 in 65535 to collide
}

TEST_F(LabDiscovery, BusyPortIsReportedWithItsReasonAndSearchSaysSoAgain)
{
    // holder keeps port 3040 bound for the whole test, so second cannot bind. Its error text names
    // the port and the reason, and a later search on the unbound link fails with that reason
    // again.
    InstrumentLink holder;
    ASSERT_TRUE(holder.isBound());
    InstrumentLink second;
    EXPECT_FALSE(second.isBound());
    EXPECT_TRUE(second.socketError().contains("3040"));
    EXPECT_TRUE(second.socketError().contains("in use", Qt::CaseInsensitive))
        << second.socketError().toStdString();
    EXPECT_FALSE(second.search());
    EXPECT_TRUE(second.socketError().contains("3040"));
}

} // namespace
