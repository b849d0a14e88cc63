#pragma once

#include "DiscoveryProtocol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// What a simulated instrument does wrong, on order.
struct SimDiscoveryFaults
{
    bool silent = false; // never answers a query
    int repeat = 1; // copies of the reply sent per query
    bool stale = false; // also answers with the previous query's id
    int truncateAt = 0; // cut the reply to this many bytes (0: whole)
    int garbage = 0; // garbage datagrams sent per query
};

// What a simulated instrument does wrong with a configuration request, on order.
struct SimConfigFaults
{
    int result = -1; // answer with this result code whatever the request (-1: judge it)
    bool silent = false; // never answers
    bool wrongId = false; // echoes another configuration id
    bool wrongMac = false; // echoes another MAC address
    bool Short = false; // the acknowledgement ends one byte early
};

struct SimInstrument
{
    QString section;
    InstrumentEntry identity; // what the discovery reply carries
    QByteArray user = "admin";
    QByteArray password = "admin";
    QString interface; // answer only queries arriving here; empty: any
    int delayMs = 0; // before each reply
    SimDiscoveryFaults discovery;
    // Telnet and command faults, as key=value texts; read by the Telnet server.
    QStringList telnetFaults;
    SimConfigFaults config;
    int reinitMs = 30000; // from an accepted configuration to the new settings
    bool passwordDisabled = false; // any password logs in
    bool reinitialising = false; // the interface is down: nothing is answered
};

struct SimConfig
{
    std::vector<SimInstrument> instruments;
    bool unicastReplies = false; // reply to the sender instead of broadcasting
    QString logPath; // where received bytes are logged; empty: stdout
    int reinitMs = 30000; // default for every instrument
    // Give the instrument side a new address itself when a configuration moves an instrument
    // there (only inside the lab, where the simulator owns its network namespace).
    bool takeAddresses = false;
};

// Reads an INI file: one [instrument.*] section per instrument.
bool loadSimConfig(const QString &path, SimConfig &config, QString &error);

// Adds count generated instruments at prefix.first, prefix.first+1, ...
void generateInstruments(SimConfig &config, int count, const QString &ipPrefix, int first,
                         const QString &interfaceName);
