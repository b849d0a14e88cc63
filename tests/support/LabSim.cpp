/*
 * Runs the simulator as a child process, prefixed by the command in LAB_INST_EXEC so that it runs
 * on the instrument side. start writes the instrument text to a temp file and polls the merged
 * output until "ready" appears or the process dies. stop terminates it, kills it if needed, and
 * returns everything printed. received reads back what each instrument got from the log.
 */
#include "LabSim.h"

#include "Wait.h"

#include <QFile>

#ifndef VG7100_SIM_PATH
#error "VG7100_SIM_PATH must name the simulator"
#endif

namespace {
QStringList instPrefix()
{
    // Split on spaces with empty parts dropped; an unset or empty variable gives an empty list,
    // which inLab reads as not in a lab.
    return QString::fromLocal8Bit(qgetenv("LAB_INST_EXEC"))
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
} // namespace

bool LabSim::inLab()
{
    return !instPrefix().isEmpty();
}

bool LabSim::start(const QString &iniText, const QStringList &extraArgs)
{
    const QString ini = m_dir.path() + QStringLiteral("/instruments.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(iniText.toUtf8());
    f.close();
    QStringList cmd = instPrefix();
    cmd << QStringLiteral(VG7100_SIM_PATH) << QStringLiteral("--config") << ini
        << QStringLiteral("--log") << logPath() << extraArgs;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // With no prefix, the first word is the simulator path itself.
    m_process.start(cmd.takeFirst(), cmd);
    // Stops early if the process exits, but success needs the process to still be running
    // afterwards.
    const bool ready = Wait::until(
        [this] {
            m_output += QString::fromLocal8Bit(m_process.readAll());
            return m_output.contains(QLatin1String("ready"))
                || m_process.state() == QProcess::NotRunning;
        },
        1000);
    return ready && m_process.state() == QProcess::Running;
}

QString LabSim::stop()
{
    // Terminates first; if it has not finished within 3000 ms, it is killed and waited for again.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return m_output;
}

LabSim::~LabSim()
{
    stop();
}

int LabSim::instExec(const QStringList &command)
{
    QStringList cmd = instPrefix() + command;
    return QProcess::execute(cmd.takeFirst(), cmd);
}

void LabSim::addAddress(const QString &cidr, const QString &device)
{
    instExec({QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("replace"), cidr,
              QStringLiteral("dev"), device});
}

QByteArray LabSim::received(const QString &section) const
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray out;
    // Log lines are "section", a tab, then percent-encoded bytes; the matching lines are decoded
    // and joined in file order.
    const QByteArray prefix = section.toLatin1() + '\t';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            out += QByteArray::fromPercentEncoding(line.mid(prefix.size()));
    return out;
}

InstrumentEntry LabSim::entry(const QString &ip, const QByteArray &user, const QByteArray &password,
                              int telnetPort)
{
    InstrumentEntry entry;
    Discovery::parseQuad(ip, entry.ip);
    entry.telnetPort = telnetPort;
    entry.userName = user;
    entry.password = password;
    return entry;
}
