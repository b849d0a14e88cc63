#pragma once

#include "DiscoveryProtocol.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A vg7100-sim running on the instrument side of the lab the test runs in.
class LabSim
{
public:
    // Skips (returns false from Start) when the test was not started inside a lab.
    static bool inLab();

    // Starts the simulator with an instrument file; waits until it answers.
    bool start(const QString &iniText, const QStringList &extraArgs = {});
    // Stops it and returns what it printed.
    QString stop();
    ~LabSim();

    // Runs a command on the instrument side (for addresses), returns its exit code.
    static int instExec(const QStringList &command);
    // A table entry for the instrument at ip, as discovery would give it, with its login.
    static InstrumentEntry entry(const QString &ip, const QByteArray &user,
                                 const QByteArray &password, int telnetPort = 23);
    // Gives the instrument side an address, so that a simulated instrument is reachable.
    static void addAddress(const QString &cidr, const QString &device);

    QString output() const { return m_output; }
    // Every byte the instrument of that section has received so far, in order.
    QByteArray received(const QString &section) const;
    QString logPath() const { return m_dir.path() + QStringLiteral("/received.log"); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_output;
};
