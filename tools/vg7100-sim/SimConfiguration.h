#pragma once

#include "SimConfig.h"

#include <QObject>
#include <vector>

class QNetworkDatagram;
class SimDiscovery;
class SimTelnetServer;
namespace Config {
struct ConfigRequest;
}

// The configuration requests of the simulated instruments: judges each request addressed to
// one of them, acknowledges it, and on acceptance takes the new settings after the
// reinitialisation delay, as a real instrument restarts its network interface.
class SimConfigurator : public QObject
{
    Q_OBJECT
public:
    SimConfigurator(SimConfig &config, SimDiscovery &discovery,
                    const std::vector<SimTelnetServer *> &telnet, QObject *parent = nullptr);

    void received(const QNetworkDatagram &datagram);

private:
    int judge(size_t index, const Config::ConfigRequest &request) const;
    void acknowledge(size_t index, const Config::ConfigRequest &request, int result,
                     const QNetworkDatagram &datagram);
    void apply(size_t index, const Config::ConfigRequest &request);

    SimConfig &m_config;
    SimDiscovery &m_discovery;
    std::vector<SimTelnetServer *> m_telnet;
};
