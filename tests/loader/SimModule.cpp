/*
 * Starts the simulator program with the test's arguments plus a log path and an image path inside
 * a temporary directory. It takes the pseudo-terminal name the program prints on its first line.
 * commands() and image() read those two files back after a run. hexRecords turns an
 * address-to-byte map into Intel HEX lines, and sampleImage makes a repeatable random image to
 * feed it.
 */
#include "SimModule.h"

#include <QFile>
#include <QRandomGenerator>

SimModule::SimModule(const QStringList &args)
{
    m_process.setProgram(QStringLiteral(VG2218_SIM_PATH));
    m_process.setArguments(
        args
        + QStringList {QStringLiteral("--log"), m_dir.filePath(QStringLiteral("log")),
                       QStringLiteral("--image"), m_dir.filePath(QStringLiteral("image"))});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return;
    // Waits in 5-second steps until a whole line is there; if the process prints nothing or ends,
    // readLine yields empty text and started() reports false.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) { }
    m_portName = QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

SimModule::~SimModule()
{
    // The destructor body runs before the members are destroyed, so the process is gone before
    // m_dir removes its files.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList SimModule::commands() const
{
    QFile f(m_dir.filePath(QStringLiteral("log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::map<quint32, quint8> SimModule::image() const
{
    std::map<quint32, quint8> image;
    QFile f(m_dir.filePath(QStringLiteral("image")));
    if (!f.open(QIODevice::ReadOnly))
        return image;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        // Each image line is "ADDRESS HEXBYTES", and its bytes fill consecutive addresses starting
        // at that hex address; lines that do not have exactly two parts are skipped.
        quint32 address = parts[0].toUInt(nullptr, 16);
        const QByteArray data = QByteArray::fromHex(parts[1]);
        for (char b : data)
            image[address++] = static_cast<quint8>(b);
    }
    return image;
}

namespace {

// Lays out the length, the big-endian offset, the type and the data, then a checksum that makes
// all bytes sum to zero modulo 256; an end-of-file record sums to 1 and gets FF, giving
// ":00000001FF".
QByteArray record(quint8 type, quint16 offset, const QByteArray &data)
{
    QByteArray raw;
    raw.append(static_cast<char>(data.size()));
    raw.append(static_cast<char>(offset >> 8));
    raw.append(static_cast<char>(offset & 0xFF));
    raw.append(static_cast<char>(type));
    raw.append(data);
    quint8 sum = 0;
    for (char b : raw)
        sum = static_cast<quint8>(sum + static_cast<quint8>(b));
    raw.append(static_cast<char>(static_cast<quint8>(-sum)));
    return ':' + raw.toHex().toUpper();
}

} // namespace

QByteArrayList hexRecords(const std::map<quint32, quint8> &bytes)
{
    QByteArrayList out;
    quint32 upper = 0;
    auto it = bytes.begin();
    while (it != bytes.end()) {
        const quint32 start = it->first;
        // With the default start of 0xFFC0, the records at FFC0, FFD0, FFE0 and FFF0 go out first;
        // at 0x10000 the upper half becomes 1, so a type 04 record with data 0001 comes before the
        // next data record.
        if ((start >> 16) != upper) {
            upper = start >> 16;
            out.append(
                record(0x04, 0,
                       QByteArray::fromHex(QByteArray::number(upper, 16).rightJustified(4, '0'))));
        }
        QByteArray data;
        quint32 next = start;
        // A data record ends at a gap in the addresses, at 16 bytes, or at a 64 KiB boundary,
        // whichever comes first.
        while (it != bytes.end() && it->first == next && data.size() < 16
               && (next >> 16) == upper) {
            data.append(static_cast<char>(it->second));
            ++next;
            ++it;
        }
        out.append(record(0x00, static_cast<quint16>(start & 0xFFFF), data));
    }
    out.append(record(0x01, 0, {}));
    return out;
}

std::map<quint32, quint8> sampleImage(int dataRecords, quint32 start)
{
    std::map<quint32, quint8> image;
    // Seeding with the record count makes the same count always give the same bytes.
    QRandomGenerator rng(dataRecords);
    for (quint32 i = 0; i < static_cast<quint32>(dataRecords) * 16; ++i)
        image[start + i] = static_cast<quint8>(rng.bounded(256));
    return image;
}
