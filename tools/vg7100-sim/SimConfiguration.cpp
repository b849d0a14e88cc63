/*
 * Plays the configuration side of the simulated instruments, fed by the datagrams SimDiscovery
 * emits as otherDatagram. received parses each datagram as a request. For every instrument with
 * that MAC which is not reinitialising and serves the arriving interface, judge picks a result and
 * acknowledge answers through the discovery sender, and an acceptance starts apply. m_config is
 * held by reference, so the settings apply writes are seen by everyone holding the same SimConfig.
 * m_telnet is indexed in step with m_config.instruments.
 */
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
    connect(&discovery, &SimDiscovery::otherDatagram, this, &SimConfigurator::received);
}

void SimConfigurator::received(const QNetworkDatagram &datagram)
{
    Config::ConfigRequest request;
    // Datagrams that do not parse as a request are dropped without an answer.
    if (!Config::parseRequest(datagram.data(), request))
        return;
    // Every matching instrument answers, so two instruments with the same MAC both acknowledge and
    // both may apply.
    for (size_t i = 0; i < m_config.instruments.size(); ++i) {
        const SimInstrument &s = m_config.instruments[i];
        // A request names its instrument by MAC; the others on the segment ignore it.
        if (s.identity.mac != request.mac || s.reinitialising
            || !m_discovery.servesInterface(s, datagram.interfaceIndex()))
            continue;
        const int result = judge(i, request);
        acknowledge(i, request, result, datagram);
        // The acknowledgement is sent before apply starts the reinitialisation.
        if (result == static_cast<int>(Config::Result::Accepted))
            apply(i, request);
    }
}

int SimConfigurator::judge(size_t index, const Config::ConfigRequest &request) const
{
    const SimInstrument &s = m_config.instruments[index];
    // A forced result overrides every check below. Otherwise the user name is always compared, the
    // password only while it is enabled, and an open Telnet session refuses an otherwise valid
    // request.
    if (s.config.result >= 0)
        return s.config.result;
    if (request.loginUser != s.user || (!s.passwordDisabled && request.loginPassword != s.password))
        return static_cast<int>(Config::Result::WrongLogin);
    // Instruments past the end of m_telnet have no server, so they skip the session check.
    if (index < m_telnet.size() && m_telnet[index]->sessionActive())
        return static_cast<int>(Config::Result::TelnetActive);
    return static_cast<int>(Config::Result::Accepted);
}

void SimConfigurator::acknowledge(size_t index, const Config::ConfigRequest &request, int result,
                                  const QNetworkDatagram &datagram)
{
    const SimInstrument &s = m_config.instruments[index];
    if (s.config.silent)
        return;
    // XOR with 0x0101 flips the low bit of both bytes, so 0x1234 becomes 0x1335 and never equals
    // the request's id.
    const quint16 id = s.config.wrongId ? static_cast<quint16>(request.id ^ 0x0101) : request.id;
    std::array<uint8_t, 6> mac = s.identity.mac;
    if (s.config.wrongMac)
        mac[5] ^= 0x01;
    QByteArray ack = Config::buildAck(id, mac, static_cast<uint8_t>(result));
    if (s.config.Short)
        ack.chop(1);
    m_discovery.send(s, ack, datagram);
}

void SimConfigurator::apply(size_t index, const Config::ConfigRequest &request)
{
    // This flag is set at once, so received ignores this instrument until the timer fires.
    m_config.instruments[index].reinitialising = true;
    // The lambda captures the index and a copy of the request and looks the instrument up again
    // when it fires. The delay is the instrument's reinitMs at the time of acceptance.
    QTimer::singleShot(m_config.instruments[index].reinitMs, this, [this, index, request] {
        SimInstrument &s = m_config.instruments[index];
        InstrumentEntry &r = s.identity;
        // Empty text fields leave a setting as it is; the dialog sends the user name and the
        // password only when they are to change.
        if (!request.name.isEmpty())
            r.name = request.name;
        if (!request.user.isEmpty())
            s.user = request.user;
        if (request.disablePassword) {
            s.passwordDisabled = true;
        } else if (!request.password.isEmpty()) {
            s.password = request.password;
            s.passwordDisabled = false;
        }
        // Without a DHCP server in the lab, an instrument that turns to DHCP keeps its address.
        r.dhcp = request.dhcp ? 1 : 0;
        if (!request.dhcp) {
            r.ip = request.ip;
            r.subnetMask = request.subnetMask;
            r.gateway = request.gateway;
        }
        r.telnetPort = request.telnetPort;
        s.reinitialising = false;
        QString error;
        // A failed Telnet reconfiguration is reported on stderr, but the instrument still counts
        // as reinitialised and the line below is printed.
        if (index < m_telnet.size()
            && !m_telnet[index]->reconfigure(s, m_config.takeAddresses, error))
            std::fprintf(stderr, "vg7100-sim: %s: Telnet %s:%d: %s\n", qPrintable(s.section),
                         qPrintable(Discovery::dottedQuad(r.ip)), r.telnetPort, qPrintable(error));
        std::printf("vg7100-sim: %s reinitialised at %s, Telnet port %d\n", qPrintable(s.section),
                    qPrintable(Discovery::dottedQuad(r.ip)), r.telnetPort);
        std::fflush(stdout);
    });
}
