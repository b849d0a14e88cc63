#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

// Identity facts of the instrument last read back.
struct InstrumentInfo
{
    QByteArray manufacturer;
    QByteArray instrumentType;
    QByteArray serialNumber;
    QByteArray softwareVersion;
    int32_t sntpEnabled = 0;
    QByteArray moduleSoftwareVersion;
    QByteArray moduleBootloaderVersion;
    QByteArray moduleStatusExtra;
};

// Splits an "*IDN?" answer into the first four fields.
bool parseIdentity(const QByteArray &s, InstrumentInfo &r);
// Splits a "STATUS\r" answer into the module fields.
bool parseModuleStatus(const QByteArray &s, InstrumentInfo &r);
// Index of the first item equal to text regardless of A-Z case; -1 when none is.
int indexOfText(const QByteArray &text, const QList<QByteArray> &list);
// The text with every character outside the set removed.
QByteArray keepChars(const QByteArray &text, const QByteArray &set);
