// Discovery of a crowded segment: vg7100-sim with many generated instruments, each answering
// every query, and one InstrumentLink::Search(). Prints how many instruments were listed, how many
// reply datagrams were lost between the simulator and the finder, the time from the first
// entry to the last, and the process's peak memory.
//
// Runs inside the lab: bash scripts/lab-run.sh build/bench/control/bench_discovery [count]
#include "BenchKit.h"
#include "InstrumentLink.h"
#include "LabSim.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <set>

namespace {

// The kernel's count of UDP datagrams dropped because a socket's queue was full, in this
// network namespace (the PC side of the lab). It tells whether a loss happened in the finder.
long long udpReceiveBufferErrors()
{
    QFile f(QStringLiteral("/proc/net/snmp"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("Udp: ") || !lines[i + 1].startsWith("Udp: "))
            continue;
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        const qsizetype at = names.indexOf("RcvbufErrors");
        return at >= 0 && at < values.size() ? values[at].toLongLong() : -1;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    using namespace BenchKit;
    if (!LabSim::inLab()) {
        std::fprintf(stderr, "bench_discovery: run it inside the lab (scripts/lab-run.sh)\n");
        return 77;
    }
    int count = smoke() ? 20 : 250;
    if (argc > 1)
        count = std::max(1, QByteArray(argv[1]).toInt());

    // The generated instruments answer only queries that reach sa0, the segment of pc0. Their
    // Telnet addresses are not given to the instrument side: a search needs none of them.
    LabSim sim;
    if (!sim.start(QString(),
                   {QStringLiteral("--generate"), QString::number(count), QStringLiteral("--iface"),
                    QStringLiteral("sa0")})) {
        std::fprintf(stderr, "bench_discovery: the simulator did not start:\n%s\n",
                     qPrintable(sim.output()));
        return 1;
    }

    InstrumentLink finder;
    if (!finder.isBound()) {
        std::fprintf(stderr, "bench_discovery: %s\n", qPrintable(finder.socketError()));
        return 1;
    }

    // Counting received replies: the finder emits TableChanged exactly once for every reply
    // datagram it accepts (a type-1 datagram that echoes the current search id and decodes
    // whole), whether it adds an entry or refreshes one; during a search nothing else emits
    // it. The simulator sends only such replies here, so every datagram it sent and the finder
    // did not count was lost on the way (or dropped as malformed, which would be a fault too).
    long long accepted = 0;
    size_t listed = 0;
    int64_t firstEntry = 0, lastEntry = 0;
    const int64_t start = nowNs();
    QObject::connect(&finder, &InstrumentLink::tableChanged, [&] {
        ++accepted;
        if (finder.entries().size() > listed) {
            listed = finder.entries().size();
            lastEntry = nowNs();
            if (listed == 1)
                firstEntry = lastEntry;
        }
    });
    const long long dropsBefore = udpReceiveBufferErrors();
    const bool searched = finder.search();
    const int64_t end = nowNs();
    const long long dropsAfter = udpReceiveBufferErrors();

    const QString output = sim.stop();
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("datagrams sent (\\d+)")).match(output);
    const long long sent = m.hasMatch() ? m.captured(1).toLongLong() : -1;

    // Each instrument exactly once: distinct MAC addresses, as many as there are instruments.
    std::set<QByteArray> macs;
    for (int i = 0; i < int(finder.entries().size()); ++i)
        macs.insert(finder.macAddress(i).toLatin1());
    const long long lost = sent >= 0 ? sent - accepted : -1;
    const double spanMs = double(lastEntry - firstEntry) / 1e6;

    std::printf("discovery: instruments simulated: %d\n", count);
    std::printf("discovery: instruments listed: %zu\n", finder.entries().size());
    std::printf("discovery: distinct instruments listed: %zu\n", macs.size());
    std::printf("discovery: reply datagrams sent by the simulator: %lld\n", sent);
    std::printf("discovery: reply datagrams accepted by the finder: %lld\n", accepted);
    std::printf("discovery: reply datagrams lost: %lld\n", lost);
    std::printf("discovery: kernel UDP receive-queue drops during the search: %lld\n",
                dropsBefore >= 0 && dropsAfter >= 0 ? dropsAfter - dropsBefore : -1);
    std::printf("discovery: first entry after: %.1f ms\n", double(firstEntry - start) / 1e6);
    std::printf("discovery: first entry to last: %.1f ms\n", spanMs);
    std::printf("discovery: whole search: %.1f ms\n", double(end - start) / 1e6);
    std::printf("discovery: peak memory (VmHWM): %ld kB\n", statusKb("VmHWM"));

    const bool correct = searched && sent > 0 && lost == 0
        && finder.entries().size() == size_t(count) && macs.size() == size_t(count);
    if (!correct)
        std::fprintf(stderr,
                     "bench_discovery: the search did not list every instrument exactly "
                     "once without loss\n");
    return correct ? 0 : 1;
}
