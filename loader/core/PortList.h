#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A serial port as the system lists it: its path and what it is (the USB adapter, for instance).
struct SerialPortEntry
{
    QString name;
    QString description;
};
using PortList = QList<SerialPortEntry>;

// The serial ports the system knows of, with the maker added to the description where it is
// not already part of it.
PortList systemSerialPorts();

// Orders port names by the number their digits form ("COM15" gives 15). Names with equal
// numbers keep the order they came in; names without any digit come first. Digit runs of any
// length compare correctly: /dev/serial/by-id names carry serial numbers far beyond 64 bits.
QStringList sortPortNames(const QStringList &names);

// -1, 0 or 1 as the port number of a is smaller, equal or greater than that of b.
int comparePortNumbers(const QString &a, const QString &b);

// What the user is told when a port cannot be opened: the fixed warning, the system's reason,
// and for a missing permission the group the user must join.
QString openFailureText(const QString &reason, bool permissionDenied, const QString &group);

// True when this user may not read and write the device, as opposed to the port being absent
// or busy.
bool portPermissionDenied(const QString &path);

// The group that owns the device; "dialout" for the usual serial devices.
QString portGroup(const QString &path);
