// Query round trip: InstrumentLink::Transmit("*IDN?\n", answer, true) against a bare blocking
// client doing the same exchange with the same simulated instrument, in the same run. Both
// sessions stay open side by side and are measured in alternating blocks, so that whatever
// the machine does meanwhile falls on both alike. Prints both medians and their ratio.
//
// Runs inside the lab: bash scripts/lab-run.sh build/bench/control/bench_transmit [round trips]
#include "BenchKit.h"
#include "InstrumentLink.h"
#include "LabSim.h"
#include "Wait.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

constexpr const char *kAddress = "192.168.10.51";
const QByteArray kUser = "admin";
const QByteArray kPassword = "vg7100";
const QByteArray kIdentity = "ORVENNE,VG7100,4711,V2.14";
// Round trips per client in one block before the other client takes its turn. For example, 2000
// round trips run as 20 alternating blocks of 100, and 250 run as blocks of 100, 100 and 50.
constexpr int kBlock = 100;

QString instrument()
{
    return QStringLiteral("[instrument.bench]\nip=%1\nname=bench\nuser=%2\npassword=%3\n"
                          "iface=sa0\nserial=4711\n")
        .arg(QLatin1String(kAddress), QLatin1String(kUser), QLatin1String(kPassword));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    using namespace BenchKit;
    if (!LabSim::inLab()) {
        std::fprintf(stderr, "bench_transmit: run it inside the lab (scripts/lab-run.sh)\n");
        return 77;
    }
    // Smoke runs use 50 round trips and 10 warm-up pairs. The argument sets only the round trips,
    // and a value of 0 or a non-number becomes 1.
    int roundTrips = smoke() ? 50 : 2000;
    int warmUp = smoke() ? 10 : 200;
    if (argc > 1)
        roundTrips = std::max(1, QByteArray(argv[1]).toInt());

    LabSim::addAddress(QStringLiteral("%1/24").arg(QLatin1String(kAddress)), QStringLiteral("sa0"));
    LabSim sim;
    if (!sim.start(instrument())) {
        std::fprintf(stderr, "bench_transmit: the simulator did not start:\n%s\n",
                     qPrintable(sim.output()));
        return 1;
    }

    // The program's side, logged in as the connect path does it.
    InstrumentLink finder;
    finder.loadEntries({LabSim::entry(QString::fromLatin1(kAddress), kUser, kPassword)});
    finder.select(0);
    finder.stampTx();
    QString error;
    // Only openTelnet gets the error pointer. If the open succeeds but waitForLogin fails, the
    // message shows whatever openTelnet left in error.
    if (!finder.openTelnet(&error) || !finder.waitForLogin()) {
        std::fprintf(stderr, "bench_transmit: Zentrol could not log in: %s\n", qPrintable(error));
        return 1;
    }
    Wait::processFor(1);

    BareTelnet bare;
    // login answers the "LOGIN: " and "PASSWORD: " prompts on the bare client's blocking socket.
    if (!bare.connect(kAddress, 23) || !bare.login(kUser, kPassword)) {
        std::fprintf(stderr, "bench_transmit: the bare client could not log in\n");
        return 1;
    }

    // Both lambdas share this counter across the warm-up and the measured blocks. It is checked
    // once after the warm-up and again for the exit code.
    int wrong = 0;
    auto zentrolOnce = [&]() -> double {
        QByteArray answer;
        // Each lambda returns its own round trip in microseconds, nanoseconds divided by 1000. The
        // answer check happens after the second stamp, so it is not timed.
        const int64_t t0 = nowNs();
        const bool ok = finder.transmit("*IDN?\n", answer, true);
        const int64_t t1 = nowNs();
        if (!ok || answer != kIdentity)
            ++wrong;
        return double(t1 - t0) / 1000.0;
    };
    auto bareOnce = [&]() -> double {
        QByteArray answer;
        const int64_t t0 = nowNs();
        // readLine strips the CR LF, so the line compares directly with the identity string.
        const bool ok = bare.write("*IDN?\n") && bare.readLine(answer);
        const int64_t t1 = nowNs();
        if (!ok || answer != kIdentity)
            ++wrong;
        return double(t1 - t0) / 1000.0;
    };

    // Warm-up times are thrown away, but wrong answers still count and abort the run.
    for (int i = 0; i < warmUp; ++i) {
        zentrolOnce();
        bareOnce();
    }
    if (wrong) {
        std::fprintf(stderr, "bench_transmit: wrong answers during the warm-up\n");
        return 1;
    }
    std::vector<double> zentrol, reference;
    zentrol.reserve(size_t(roundTrips));
    reference.reserve(size_t(roundTrips));
    // Each pass measures up to kBlock round trips on the program's link, then the same number on
    // the bare client. Both vectors therefore grow to exactly roundTrips entries.
    while (int(zentrol.size()) < roundTrips) {
        const int n = std::min(kBlock, roundTrips - int(zentrol.size()));
        for (int i = 0; i < n; ++i)
            zentrol.push_back(zentrolOnce());
        for (int i = 0; i < n; ++i)
            reference.push_back(bareOnce());
    }
    finder.closeTelnet();
    bare.close();

    const double zm = median(zentrol);
    const double bm = median(reference);
    std::printf("transmit: round trips per client: %d (after %d warm-up)\n", roundTrips, warmUp);
    std::printf("transmit: wrong or missing answers: %d\n", wrong);
    std::printf("transmit: Zentrol Transmit median: %.1f us\n", zm);
    // percentile sorts a copy and takes index min(size-1, p/100*size). With 2000 samples, the 90th
    // percentile is the sorted entry at index 1800.
    std::printf("transmit: Zentrol Transmit 90th percentile: %.1f us\n", percentile(zentrol, 90));
    std::printf("transmit: bare client median: %.1f us\n", bm);
    std::printf("transmit: bare client 90th percentile: %.1f us\n", percentile(reference, 90));
    // If the bare median is zero, the ratio prints 0 instead of dividing.
    std::printf("transmit: ratio Zentrol/bare: %.2f (goal <= 1.5)\n", bm > 0 ? zm / bm : 0.0);
    return wrong == 0 ? 0 : 1;
}
