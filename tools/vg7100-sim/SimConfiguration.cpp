#include "SimConfiguration.h"

#include "ConfigProtocol.h"
#include "SimDiscovery.h"
#include "SimTelnet.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <cstdio>

SimConfigurator::SimConfigurator(SimConfig &config, SimDiscovery &discovery,
                                 const std::vector<SimTelnetServer *> &telnet, QObject *parent)
    : QObject(parent), m_config(config), m_discovery(discovery), m_telnet(telnet)
{
    connect(&discovery, &SimDiscovery::OtherDatagram, this, &SimConfigurator::Received);
}

void SimConfigurator::Received(const QNetworkDatagram &datagram)
{
    Config::ConfigRequest request;
    if (!Config::ParseRequest(datagram.data(), request))
        return;
    for (size_t i = 0; i < m_config.Instruments.size(); ++i) {
        const SimInstrument &s = m_config.Instruments[i];
        // A request names its instrument by MAC; the others on the segment ignore it.
        if (s.Identity.MAC != request.MAC || s.Reinitialising
            || !m_discovery.ServesInterface(s, datagram.interfaceIndex()))
            continue;
        const int result = judge(i, request);
        acknowledge(i, request, result, datagram);
        if (result == Config::Accepted)
            apply(i, request);
    }
}

int SimConfigurator::judge(size_t index, const Config::ConfigRequest &request) const
{
    const SimInstrument &s = m_config.Instruments[index];
    if (s.Config.Result >= 0)
        return s.Config.Result;
    if (request.LoginUser != s.User || (!s.PasswordDisabled && request.LoginPassword != s.Password))
        return Config::WrongLogin;
    if (index < m_telnet.size() && m_telnet[index]->SessionActive())
        return Config::TelnetActive;
    return Config::Accepted;
}

void SimConfigurator::acknowledge(size_t index, const Config::ConfigRequest &request, int result,
                                  const QNetworkDatagram &datagram)
{
    const SimInstrument &s = m_config.Instruments[index];
    if (s.Config.Silent)
        return;
    const quint16 id = s.Config.WrongId ? static_cast<quint16>(request.Id ^ 0x0101) : request.Id;
    std::array<uint8_t, 6> mac = s.Identity.MAC;
    if (s.Config.WrongMac)
        mac[5] ^= 0x01;
    QByteArray ack = Config::BuildAck(id, mac, static_cast<uint8_t>(result));
    if (s.Config.Short)
        ack.chop(1);
    m_discovery.Send(s, ack, datagram);
}

void SimConfigurator::apply(size_t index, const Config::ConfigRequest &request)
{
    m_config.Instruments[index].Reinitialising = true;
    QTimer::singleShot(m_config.Instruments[index].ReinitMs, this, [this, index, request] {
        SimInstrument &s = m_config.Instruments[index];
        InstrumentEntry &r = s.Identity;
        // Empty text fields leave a setting as it is; the dialog sends the user name and the
        // password only when they are to change.
        if (!request.Name.isEmpty())
            r.Name = request.Name;
        if (!request.User.isEmpty())
            s.User = request.User;
        if (request.DisablePassword) {
            s.PasswordDisabled = true;
        } else if (!request.Password.isEmpty()) {
            s.Password = request.Password;
            s.PasswordDisabled = false;
        }
        // Without a DHCP server in the lab, an instrument that turns to DHCP keeps its address.
        r.DHCP = request.DHCP ? 1 : 0;
        if (!request.DHCP) {
            r.IP = request.IP;
            r.SubnetMask = request.SubnetMask;
            r.Gateway = request.Gateway;
        }
        r.TelnetPort = request.TelnetPort;
        s.Reinitialising = false;
        QString error;
        if (index < m_telnet.size()
            && !m_telnet[index]->Reconfigure(s, m_config.TakeAddresses, error))
            std::fprintf(stderr, "vg7100-sim: %s: Telnet %s:%d: %s\n", qPrintable(s.Section),
                         qPrintable(Discovery::DottedQuad(r.IP)), r.TelnetPort, qPrintable(error));
        std::printf("vg7100-sim: %s reinitialised at %s, Telnet port %d\n", qPrintable(s.Section),
                    qPrintable(Discovery::DottedQuad(r.IP)), r.TelnetPort);
        std::fflush(stdout);
    });
}
