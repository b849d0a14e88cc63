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

    bool started() const { return !m_portName.isEmpty(); }
    // The pseudo-terminal the module answers on.
    QString portName() const { return m_portName; }

    // Every command the module received, bytes escaped ("\r", "\xHH"), one entry each.
    QStringList commands() const;
    // The flash image the module built: address -> byte.
    std::map<quint32, quint8> image() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_portName;
};

// Intel HEX records for the bytes given, 16 to a record, with an end-of-file record; they
// cross a 64 KiB boundary through an extended linear address record when the addresses do.
QByteArrayList hexRecords(const std::map<quint32, quint8> &bytes);
std::map<quint32, quint8> sampleImage(int dataRecords, quint32 start = 0x0000FFC0);
