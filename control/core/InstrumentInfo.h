#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

// Identity facts of the instrument last read back.
struct InstrumentInfo
{
    QByteArray Manufacturer;
    QByteArray InstrumentType;
    QByteArray SerialNumber;
    QByteArray SoftwareVersion;
    int32_t SNTPEnabled = 0;
    QByteArray ModuleSoftwareVersion;
    QByteArray ModuleBootloaderVersion;
    QByteArray ModuleStatusExtra;
};

// Splits an "*IDN?" answer into the first four fields.
bool ParseIdentity(const QByteArray &S, InstrumentInfo &R);
// Splits a "STATUS\r" answer into the module fields.
bool ParseModuleStatus(const QByteArray &S, InstrumentInfo &R);
// Index of the first item equal to text regardless of A-Z case; -1 when none is.
int IndexOfText(const QByteArray &text, const QList<QByteArray> &list);
// The text with every character outside the set removed.
QByteArray KeepChars(const QByteArray &text, const QByteArray &set);
