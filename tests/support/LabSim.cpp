#include "LabSim.h"

#include "Wait.h"

#include <QFile>

#ifndef VG7100_SIM_PATH
#error "VG7100_SIM_PATH must name the simulator"
#endif

namespace {
QStringList instPrefix()
{
    return QString::fromLocal8Bit(qgetenv("LAB_INST_EXEC")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
} // namespace

bool LabSim::InLab()
{
    return !instPrefix().isEmpty();
}

bool LabSim::Start(const QString &iniText, const QStringList &extraArgs)
{
    const QString ini = m_dir.path() + QStringLiteral("/instruments.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(iniText.toUtf8());
    f.close();
    QStringList cmd = instPrefix();
    cmd << QStringLiteral(VG7100_SIM_PATH) << QStringLiteral("--config") << ini
        << QStringLiteral("--log") << LogPath() << extraArgs;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(cmd.takeFirst(), cmd);
    const bool ready = Wait::until(
        [this] {
            m_output += QString::fromLocal8Bit(m_process.readAll());
            return m_output.contains(QLatin1String("ready"))
                || m_process.state() == QProcess::NotRunning;
        },
        1000);
    return ready && m_process.state() == QProcess::Running;
}

QString LabSim::Stop()
{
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
    Stop();
}

int LabSim::InstExec(const QStringList &command)
{
    QStringList cmd = instPrefix() + command;
    return QProcess::execute(cmd.takeFirst(), cmd);
}

void LabSim::AddAddress(const QString &cidr, const QString &device)
{
    InstExec({QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("replace"), cidr,
              QStringLiteral("dev"), device});
}

QByteArray LabSim::Received(const QString &section) const
{
    QFile f(LogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray out;
    const QByteArray prefix = section.toLatin1() + '\t';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            out += QByteArray::fromPercentEncoding(line.mid(prefix.size()));
    return out;
}

InstrumentEntry LabSim::Entry(const QString &ip, const QByteArray &user, const QByteArray &password,
                     int telnetPort)
{
    InstrumentEntry entry;
    Discovery::ParseQuad(ip, entry.IP);
    entry.TelnetPort = telnetPort;
    entry.UserName = user;
    entry.Password = password;
    return entry;
}
