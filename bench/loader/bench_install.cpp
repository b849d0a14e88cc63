// Programs a HEX file into vg2218-sim with installFirmware() and with a bare blocking client that
// writes each command and reads its answer, and prints both times and their ratio. Then programs
// with the simulator pacing at 115200 baud and compares with the time the bytes need on the wire.
#include "BootProtocol.h"
#include "FirmwareInstall.h"
#include "HexFile.h"
#include "SerialLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Runs the simulator executable for one install and takes the first line it prints as the serial
// port to open. The destructor kills it and waits up to 5 s for it to end.
class Sim
{
public:
    explicit Sim(const QStringList &args)
    {
        m_process.start(QStringLiteral(VG2218_SIM_PATH), args);
        // Waits up to 5 s to start, then up to 5 s per read until a whole line is buffered. If
        // that never happens the port is empty, and opening it fails.
        if (m_process.waitForStarted(5000))
            while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) { }
        m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~Sim()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString port() const { return m_port; }

private:
    QProcess m_process;
    QString m_port;
};

// Builds an Intel HEX record: byte count, offset high byte then low byte, type, data, and the
// two's complement of their byte sum. For example, record(0x01, 0, {}) sums to 1, takes checksum
// 0xFF and gives ":00000001FF".
QByteArray record(quint8 type, quint16 offset, const QByteArray &data)
{
    QByteArray raw;
    raw.append(char(data.size())).append(char(offset >> 8)).append(char(offset & 0xFF));
    raw.append(char(type)).append(data);
    quint8 sum = 0;
    for (char b : raw)
        sum = quint8(sum + quint8(b));
    raw.append(char(quint8(-sum)));
    return ':' + raw.toHex().toUpper();
}

// n lines: data records of 16 bytes with extended linear address records every 64 KiB, and
// the end-of-file record last.
QByteArray hexFile(int n)
{
    QByteArray out;
    quint32 address = 0;
    for (int i = 0; i < n - 1; ++i) {
        // Every 4096 data records the address reaches a 64 KiB boundary, so an extended linear
        // address record is written there. It uses one of the n lines (++i), which keeps the total
        // at n. It is skipped when no data record would follow it.
        if (address % 0x10000 == 0 && address != 0 && i + 1 < n - 1) {
            // The upper 16 address bits as two big-endian bytes: address 0x10000 gives "1", padded
            // to "0001", which becomes bytes 00 01.
            out += record(0x04, 0,
                          QByteArray::fromHex(
                              QByteArray::number(address >> 16, 16).rightJustified(4, '0')))
                + "\r\n";
            ++i;
        }
        // Each data byte is the line index truncated to 8 bits.
        QByteArray data(16, char(i));
        out += record(0x00, quint16(address & 0xFFFF), data) + "\r\n";
        address += 16;
    }
    return out + record(0x01, 0, {}) + "\r\n";
}

// The sequence the bare client sends: enter, arming text, erase, arming text, program, then every
// HEX line with CR appended.
QByteArrayList commands(const QByteArrayList &lines)
{
    QByteArrayList all {BootCommand::Enter, armingText(), QByteArray(BootCommand::Erase) + '\r',
                        armingText(), QByteArray(BootCommand::Program) + '\r'};
    for (const QByteArray &l : lines)
        all.append(l + '\r');
    return all;
}

// The clock starts after the simulator runs and the port is open, so only installFirmware is
// timed. If the open fails, installFirmware is not called.
double installSeconds(const QString &file, const QStringList &simArgs, bool &ok)
{
    Sim sim(simArgs);
    SerialLink link;
    ok = link.open(sim.port());
    QElapsedTimer t;
    t.start();
    ok = ok && installFirmware(link, file) == InstallResult::Success;
    return t.nsecsElapsed() / 1e9;
}

// The reference: blocking writes and reads on the raw terminal, nothing else.
double bareSeconds(const QByteArrayList &all, bool &ok)
{
    Sim sim({});
    const int fd = ::open(sim.port().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ok = fd >= 0;
    if (!ok)
        return 0;
    // Raw mode at 115200 baud, so bytes pass unchanged and reads return whatever has arrived.
    termios t {};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B115200);
    tcsetattr(fd, TCSANOW, &t);
    QElapsedTimer timer;
    timer.start();
    char buf[256];
    for (const QByteArray &c : all) {
        if (::write(fd, c.constData(), size_t(c.size())) != c.size()) {
            ok = false;
            break;
        }
        QByteArray answer;
        // Gathers reads until the answer ends in CR LF, or stops at end of data or a read error.
        // Each command must get exactly "OK\r\n", and once ok is false it stays false.
        while (!answer.endsWith("\r\n")) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            answer.append(buf, n);
        }
        ok = ok && answer == "OK\r\n";
    }
    const double s = timer.nsecsElapsed() / 1e9;
    ::close(fd);
    return s;
}

// Returns the integer after the named option, or the fallback when the option or its value is
// missing. A value that is not a number gives 0.
int intArg(const QStringList &args, const QString &name, int fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = intArg(app.arguments(), "--lines", 10000);
    const int pacedLines = intArg(app.arguments(), "--paced-lines", 10000);
    QTemporaryDir dir;
    const QString file = dir.filePath("fw.hex"), pacedFile = dir.filePath("paced.hex");
    // Writes the unpaced file and the paced file. Either line count can be set on its own with
    // --lines or --paced-lines.
    for (const auto &[path, n] : {std::pair {file, lines}, std::pair {pacedFile, pacedLines}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(hexFile(n)) < 0)
            return 1;
    }
    QByteArrayList fileLines, pacedFileLines;
    // The line counts printed below come from these lists, not from the requested counts.
    readFirmwareLines(file, fileLines);
    readFirmwareLines(pacedFile, pacedFileLines);

    bool installOk = false, bareOk = false, pacedOk = false;
    const double install = installSeconds(file, {}, installOk);
    const double bare = bareSeconds(commands(fileLines), bareOk);
    std::printf("%d lines, unpaced: InstallFirmware %.3f s, bare client %.3f s, ratio %.2f\n",
                int(fileLines.size()), install, bare, install / bare);

    const double paced = installSeconds(pacedFile, {"--pace"}, pacedOk);
    qint64 wireBytes = 0;
    for (const QByteArray &c : commands(pacedFileLines))
        wireBytes += c.size() + 4; // each command and its "OK" CR LF
    // Ten bits per byte on the wire, a start bit, 8 data bits and a stop bit, at 115200 baud. For
    // example, 11520 bytes take exactly 1 s.
    const double wire = wireBytes * 10.0 / 115200.0;
    std::printf("%d lines, paced at 115200 baud: InstallFirmware %.3f s, wire time %.3f s, "
                "ratio %.2f\n",
                int(pacedFileLines.size()), paced, wire, paced / wire);
    // Both timing lines print before failures are reported, so a failed run still shows its times.
    if (!installOk || !bareOk || !pacedOk) {
        std::fprintf(stderr,
                     "a run did not program the module (InstallFirmware %d, bare %d, "
                     "paced %d)\n",
                     installOk, bareOk, pacedOk);
        return 1;
    }
    return 0;
}
