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

struct SimInstrument
{
    QString Section;
    TReply Identity;            // what the discovery reply carries
    QByteArray User = "admin";
    QByteArray Password = "admin";
    QString Interface;          // answer only queries arriving here; empty: any
    int DelayMs = 0;            // before each reply
    SimDiscoveryFaults Discovery;
    // Telnet and command faults, as key=value texts; read by the Telnet server.
    QStringList TelnetFaults;
};

struct SimConfig
{
    std::vector<SimInstrument> Instruments;
    bool UnicastReplies = false; // reply to the sender instead of broadcasting
    QString LogPath;             // where received bytes are logged; empty: stdout
};

// Reads an INI file: one [instrument.*] section per instrument.
bool LoadSimConfig(const QString &path, SimConfig &config, QString &error);

// Adds count generated instruments at prefix.first, prefix.first+1, ...
void GenerateInstruments(SimConfig &config, int count, const QString &ipPrefix, int first,
                         const QString &interfaceName);

