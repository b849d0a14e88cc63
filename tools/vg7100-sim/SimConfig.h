#pragma once

#include "DiscoveryProtocol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// What a simulated instrument does wrong, on order.
struct SimDiscoveryFaults
{
    bool Silent = false;   // never answers a query
    int Repeat = 1;        // copies of the reply sent per query
    bool Stale = false;    // also answers with the previous query's id
    int TruncateAt = 0;    // cut the reply to this many bytes (0: whole)
    int Garbage = 0;       // garbage datagrams sent per query
};

// What a simulated instrument does wrong with a configuration request, on order.
struct SimConfigFaults
{
    int Result = -1;       // answer with this result code whatever the request (-1: judge it)
    bool Silent = false;   // never answers
    bool WrongId = false;  // echoes another configuration id
    bool WrongMac = false; // echoes another MAC address
    bool Short = false;    // the acknowledgement ends one byte early
};

struct SimInstrument
{
    QString Section;
    InstrumentEntry Identity;            // what the discovery reply carries
    QByteArray User = "admin";
    QByteArray Password = "admin";
    QString Interface;          // answer only queries arriving here; empty: any
    int DelayMs = 0;            // before each reply
    SimDiscoveryFaults Discovery;
    // Telnet and command faults, as key=value texts; read by the Telnet server.
    QStringList TelnetFaults;
    SimConfigFaults Config;
    int ReinitMs = 30000;          // from an accepted configuration to the new settings
    bool PasswordDisabled = false; // any password logs in
    bool Reinitialising = false;   // the interface is down: nothing is answered
};

struct SimConfig
{
    std::vector<SimInstrument> Instruments;
    bool UnicastReplies = false; // reply to the sender instead of broadcasting
    QString LogPath;             // where received bytes are logged; empty: stdout
    int ReinitMs = 30000;        // default for every instrument
    // Give the instrument side a new address itself when a configuration moves an instrument
    // there (only inside the lab, where the simulator owns its network namespace).
    bool TakeAddresses = false;
};

// Reads an INI file: one [instrument.*] section per instrument.
bool LoadSimConfig(const QString &path, SimConfig &config, QString &error);

// Adds count generated instruments at prefix.first, prefix.first+1, ...
void GenerateInstruments(SimConfig &config, int count, const QString &ipPrefix, int first,
                         const QString &interfaceName);

