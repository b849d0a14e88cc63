// The state read-back after a login, against an instrument that answers at once: the
// program's windows (offscreen) log in and run ReadBackStages, and a bare blocking client makes
// the same round trips with the same simulated instrument in the same run. The program's
// deliberate pauses (the two login pauses and the stage-2 sleep) are measured as they happen
// and taken out; what is left is compared with the bare client. Prints both and the ratio.
//
// The bare client runs twice: with the socket's defaults (Nagle's algorithm on, as in the
// program), and with TCP_NODELAY, which is what the wire itself costs. The read-back writes a
// command without an answer and then a query; with Nagle on, the query waits for the
// instrument's delayed acknowledgement of the write (about 40 ms on Linux). The two figures and
// the program run once with TCP_NODELAY set on its socket tell that wait apart from the
// program's own cost.
//
// Runs inside the lab: bash scripts/lab-run.sh build/bench/control/bench_readback [runs]
#include "BenchKit.h"
#include "DebugLogWindow.h"
#include "FindWidget.h"
#include "InstrumentInfo.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LabSim.h"
#include "MainWindow.h"
#include "ProgramUnderTest.h"
#include "Wait.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

constexpr const char *kAddress = "192.168.10.52";
const QByteArray kUser = "admin";
const QByteArray kPassword = "vg7100";
const QByteArray kIdentity = "ORVENNE,VG7100,4711,V2.14";
const QByteArray kLogin = kUser + "\r\n" + kPassword + "\r\n";

// What the instrument receives after the login: the connect path's line ends, then the
// read-back (with the contrast the slider sends back once it has taken the answer).
const QByteArray kReadBack = "\r\r\r\n\n\n*IDN?\nDISP:CONT?\nDISP:CONT 12\nINP:GENL:INP?\n"
                             "SYST:PRES:NAME? 1\nSYST:PRES:NAME? 2\nSYST:PRES:NAME? 3\n"
                             "SYST:PRES:NAME? 4\nSYST:PRES:NAME? 5\nSYST:PRES:NAME? 6\n"
                             "DISP:CONT?\n*IDN?\n*IDN?\nSYST:PRES?\n\r\r\r@AT+++\r\nSTATUS\r"
                             "GPSSTATUS\r@AT---\r\n\r\r\r";

// The same exchange as the bare client makes it: a query waits for its answer line, a module
// mode line waits for its OK, everything else is only written.
enum class Kind { Write, Query, Module };
struct Step
{
    Kind kind;
    QByteArray bytes;
};

std::vector<Step> bareSteps()
{
    std::vector<Step> s {{Kind::Query, "*IDN?\n"},
                         {Kind::Query, "DISP:CONT?\n"},
                         {Kind::Write, "DISP:CONT 12\n"},
                         {Kind::Query, "INP:GENL:INP?\n"}};
    for (int n = 1; n <= 6; ++n)
        s.push_back({Kind::Query, "SYST:PRES:NAME? " + QByteArray::number(n) + "\n"});
    s.insert(s.end(),
             {{Kind::Query, "DISP:CONT?\n"},
              {Kind::Query, "*IDN?\n"},
              {Kind::Query, "*IDN?\n"},
              {Kind::Query, "SYST:PRES?\n"},
              {Kind::Write, "\r\r\r"},
              {Kind::Module, "@AT+++\r\n"},
              {Kind::Query, "STATUS\r"},
              {Kind::Query, "GPSSTATUS\r"},
              {Kind::Module, "@AT---\r\n"},
              {Kind::Write, "\r\r\r"}});
    return s;
}
const QByteArray kConnectLineEnds = "\r\r\r\n\n\n";

struct Times
{
    double totalUs = 0; // connect, login and read-back, pauses taken out
    double readBackUs = 0; // the read-back alone, its sleep taken out
    double stage2Ms = 0; // the stage-2 sleep as measured
    double loginPausesMs = 0;
    int loginPauses = 0;
};

QString instrument()
{
    return QStringLiteral("[instrument.bench]\nip=%1\nname=bench\nuser=%2\npassword=%3\n"
                          "iface=sa0\nserial=4711\n")
        .arg(QLatin1String(kAddress), QLatin1String(kUser), QLatin1String(kPassword));
}

// One connect and read-back by the program. The login pauses are the handler runs of the two
// prompts: each starts where the link stamps RxStamp and ends where it reports the line, so a
// slot on LogLine that runs first sees the handler's whole time, pause included.
// With noDelay the link's socket gets TCP_NODELAY once connected: not what the program does,
// but it tells how much of the time is Nagle's algorithm rather than the program.
bool zentrolRun(Times &t, QString &why, bool noDelay)
{
    InstrumentLink &nf = *program()->link();
    nf.loadEntries({LabSim::entry(QString::fromLatin1(kAddress), kUser, kPassword)});
    nf.select(0);
    {
        // As on a fresh start, so that the slider sends the contrast it reads back.
        const QSignalBlocker quiet(child<QSlider>(program()->mainWindow(), "contrastSlider"));
        child<QSlider>(program()->mainWindow(), "contrastSlider")->setValue(0);
    }

    bool inLogin = false;
    int64_t pausesNs = 0;
    t.loginPauses = 0;
    // Ours first, the debug window's after it (as the program connects it), so that the pause
    // measured does not include the debug window's work on the line.
    QObject::disconnect(&nf, &InstrumentLink::logLine, program()->debugLog(), nullptr);
    const auto probe = QObject::connect(&nf, &InstrumentLink::logLine, [&](const QByteArray &line) {
        if (inLogin && line.startsWith("RX: ")) {
            pausesNs += InstrumentLink::perfCounter() - nf.lastReceiveStamp();
            ++t.loginPauses;
        }
    });
    QObject::connect(&nf, &InstrumentLink::logLine, program()->debugLog(),
                     [](const QByteArray &line) { program()->debugLog()->addLogLine(line); });

    std::vector<int64_t> steps;
    steps.reserve(17);
    const int64_t t0 = BenchKit::nowNs();
    inLogin = true;
    nf.stampTx();
    bool ok = nf.openTelnet(&why);
    if (ok && noDelay)
        nf.setLowDelay(true);
    ok = ok && nf.waitForLogin();
    inLogin = false;
    int64_t r0 = 0, t1 = 0;
    if (ok) {
        nf.markLoginDone();
        QByteArray unused;
        nf.transmit(kConnectLineEnds, unused, false);
        QCoreApplication::processEvents();
        r0 = BenchKit::nowNs();
        const auto stepProbe
            = QObject::connect(program()->session(), &InstrumentSession::readBackStep,
                               [&] { steps.push_back(BenchKit::nowNs()); });
        program()->session()->readBack();
        QObject::disconnect(stepProbe);
        t1 = BenchKit::nowNs();
    } else if (why.isEmpty()) {
        why = QStringLiteral("the login was not answered");
    }
    QObject::disconnect(probe);
    if (!ok)
        return false;
    if (steps.size() != 17) {
        why = QStringLiteral("%1 read-back stages instead of 17").arg(steps.size());
        return false;
    }
    if (!nf.isConnected()) {
        why = QStringLiteral("the line was lost during the read-back");
        return false;
    }
    nf.closeTelnet();

    const int64_t stage2 = steps[1] - steps[0];
    t.stage2Ms = double(stage2) / 1e6;
    t.loginPausesMs = double(pausesNs) / 1e6;
    t.totalUs = double(t1 - t0 - stage2 - pausesNs) / 1000.0;
    t.readBackUs = double(t1 - r0 - stage2) / 1000.0;

    // What the windows took from the answers.
    if (child<QSlider>(program()->mainWindow(), "contrastSlider")->value() != 12
        || child<QComboBox>(program()->mainWindow(), "presetCombo")->count() != 6
        || program()->session()->instrumentInfo().serialNumber != "4711"
        || program()->session()->instrumentInfo().moduleBootloaderVersion != "1.05") {
        why = QStringLiteral("the windows did not take the instrument's state");
        return false;
    }
    return true;
}

bool bareRun(Times &t, QString &why, bool noDelay)
{
    BenchKit::BareTelnet bare;
    const int64_t t0 = BenchKit::nowNs();
    if (!bare.connect(kAddress, 23)) {
        why = QStringLiteral("the bare client could not connect");
        return false;
    }
    if (noDelay)
        bare.setNoDelay(true);
    if (!bare.login(kUser, kPassword) || !bare.write(kConnectLineEnds)) {
        why = QStringLiteral("the bare client could not log in");
        return false;
    }
    const int64_t r0 = BenchKit::nowNs();
    QByteArray answer;
    for (const Step &s : bareSteps()) {
        if (!bare.write(s.bytes) || (s.kind != Kind::Write && !bare.readLine(answer))) {
            why = QStringLiteral("the bare client lost the line at %1").arg(QLatin1String(s.bytes));
            return false;
        }
        if ((s.kind == Kind::Module && answer != "OK")
            || (s.bytes == "*IDN?\n" && answer != kIdentity)) {
            why = QStringLiteral("the bare client got '%1' for %2")
                      .arg(QLatin1String(answer), QLatin1String(s.bytes));
            return false;
        }
    }
    const int64_t t1 = BenchKit::nowNs();
    bare.close();
    t.totalUs = double(t1 - t0) / 1000.0;
    t.readBackUs = double(t1 - r0) / 1000.0;
    return true;
}

// Every session must have sent exactly the login and the read-back, nothing more or less.
bool sentExactly(const LabSim &sim, qsizetype before, QString &why)
{
    const QByteArray expected = kLogin + kReadBack;
    // The simulator logs to a file, which wakes no event loop: look again every few
    // milliseconds (outside every measured span), for three seconds at most.
    for (int i = 0; i < 1500; ++i) {
        if (sim.received(QStringLiteral("instrument.bench")).size() >= before + expected.size())
            break;
        QThread::msleep(2);
    }
    const QByteArray got = sim.received(QStringLiteral("instrument.bench")).mid(before);
    if (got == expected)
        return true;
    why = QStringLiteral("the instrument received %1").arg(QLatin1String(got.toPercentEncoding()));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime and settings directory: the windows save settings when they go.
    QTemporaryDir dirs;
    QFile::setPermissions(dirs.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dirs.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dirs.path().toLocal8Bit());
    QApplication app(argc, argv);
    using namespace BenchKit;
    if (!LabSim::inLab()) {
        std::fprintf(stderr, "bench_readback: run it inside the lab (scripts/lab-run.sh)\n");
        return 77;
    }
    int runs = smoke() ? 1 : 7;
    if (argc > 1)
        runs = std::max(1, QByteArray(argv[1]).toInt());

    // The bare client's steps make up exactly the bytes the program sends.
    QByteArray mirrored = kConnectLineEnds;
    for (const Step &s : bareSteps())
        mirrored += s.bytes;
    if (mirrored != kReadBack) {
        std::fprintf(stderr,
                     "bench_readback: the bare client's exchange differs from the program's\n");
        return 1;
    }

    LabSim::addAddress(QStringLiteral("%1/24").arg(QLatin1String(kAddress)), QStringLiteral("sa0"));
    LabSim sim;
    if (!sim.start(instrument())) {
        std::fprintf(stderr, "bench_readback: the simulator did not start:\n%s\n",
                     qPrintable(sim.output()));
        return 1;
    }
    createProgram();
    program()->mainWindow()->show();

    std::vector<double> zTotal, zReadBack, stage2, pauses, bTotal, bReadBack, nTotal, nReadBack,
        znTotal, znReadBack;
    int loginPauses = 0;
    QString why;
    bool ok = true;
    for (int i = 0; ok && i < runs; ++i) {
        Times z, b, n, zn;
        qsizetype before = sim.received(QStringLiteral("instrument.bench")).size();
        ok = zentrolRun(z, why, false) && sentExactly(sim, before, why);
        before = sim.received(QStringLiteral("instrument.bench")).size();
        ok = ok && zentrolRun(zn, why, true) && sentExactly(sim, before, why);
        before = sim.received(QStringLiteral("instrument.bench")).size();
        ok = ok && bareRun(b, why, false) && sentExactly(sim, before, why);
        before = sim.received(QStringLiteral("instrument.bench")).size();
        ok = ok && bareRun(n, why, true) && sentExactly(sim, before, why);
        if (!ok)
            break;
        zTotal.push_back(z.totalUs);
        zReadBack.push_back(z.readBackUs);
        stage2.push_back(z.stage2Ms);
        pauses.push_back(z.loginPausesMs);
        loginPauses = z.loginPauses;
        bTotal.push_back(b.totalUs);
        bReadBack.push_back(b.readBackUs);
        nTotal.push_back(n.totalUs);
        nReadBack.push_back(n.readBackUs);
        znTotal.push_back(zn.totalUs);
        znReadBack.push_back(zn.readBackUs);
    }
    destroyProgram();
    if (!ok) {
        std::fprintf(stderr, "bench_readback: %s\n", qPrintable(why));
        return 1;
    }

    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    const double zt = median(zTotal), bt = median(bTotal), nt = median(nTotal),
                 znt = median(znTotal);
    const double zr = median(zReadBack), br = median(bReadBack), nr = median(nReadBack),
                 znr = median(znReadBack);
    // Connect, login and read-back; the program's deliberate pauses taken out.
    std::printf("readback: runs: %d (medians below)\n", runs);
    std::printf("readback: stage-2 sleep measured and taken out: %.3f ms\n", median(stage2));
    std::printf("readback: login pauses measured and taken out: %.3f ms (%d pauses)\n",
                median(pauses), loginPauses);
    std::printf("readback: Zentrol connect+login+read-back without pauses: %.1f us\n", zt);
    std::printf("readback: bare client, Nagle on as in Zentrol: %.1f us\n", bt);
    std::printf("readback: ratio Zentrol/bare (Nagle on both): %.2f (goal <= 1.5)\n",
                ratio(zt, bt));
    std::printf("readback: bare client with TCP_NODELAY: %.1f us\n", nt);
    std::printf("readback: ratio Zentrol/bare with TCP_NODELAY: %.2f (goal <= 1.5)\n",
                ratio(zt, nt));
    std::printf("readback: Zentrol with TCP_NODELAY set on its socket: %.1f us\n", znt);
    std::printf("readback: ratio Zentrol/bare, TCP_NODELAY on both: %.2f\n", ratio(znt, nt));
    // The read-back alone: from the first stage on, without the stage-2 sleep.
    std::printf("readback: read-back alone, Zentrol: %.1f us\n", zr);
    std::printf("readback: read-back alone, bare client (Nagle on): %.1f us\n", br);
    std::printf("readback: read-back alone, bare client with TCP_NODELAY: %.1f us\n", nr);
    std::printf("readback: read-back alone, Zentrol with TCP_NODELAY: %.1f us\n", znr);
    return loginPauses == 2 ? 0 : 1;
}
