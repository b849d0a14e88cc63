#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>

// One vg2218-sim on a pseudo-terminal for the length of a test. The process is killed when
// the object goes, also when the test failed half way.
class SimModule
{
public:
    explicit SimModule(const QStringList &args = {});
    ~SimModule();

    bool Started() const { return !PortName.isEmpty(); }
    QString PortName;

    // Every command the module received, bytes escaped ("\r", "\xHH"), one entry each.
    QStringList Commands() const;
    // The flash image the module built: address -> byte.
    std::map<quint32, quint8> Image() const;

private:
    QTemporaryDir dir;
    QProcess process;
};

// Intel HEX records for the bytes given, 16 to a record, with an end-of-file record; they
// cross a 64 KiB boundary through an extended linear address record when the addresses do.
QByteArrayList HexRecords(const std::map<quint32, quint8> &bytes);
std::map<quint32, quint8> SampleImage(int dataRecords, quint32 start = 0x0000FFC0);
