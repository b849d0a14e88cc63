/*
 * Lists serial ports, orders their names by number and builds the text shown when a port cannot be
 * opened. comparePortNumbers reduces each name to its digits without leading zeros and compares
 * those as text, so numbers of any length work; sortPortNames applies it with a stable sort.
 * portPermissionDenied and portGroup ask the system about the device node, and their answers let
 * openFailureText add a group hint.
 */
#include "PortList.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The digits of the name in order, without leading zeros: its port number as a decimal text.
// Empty text for a name without digits, "0" for a name whose digits are all zeros.
QString portNumber(const QString &name, bool &hasDigits)
{
    QString digits;
    hasDigits = false;
    for (const QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        hasDigits = true;
        // A zero is kept only once a nonzero digit has been taken, so "COM007" gives "7".
        if (!digits.isEmpty() || c != QLatin1Char('0'))
            digits += c;
    }
    return digits.isEmpty() && hasDigits ? QStringLiteral("0") : digits;
}

} // namespace

PortList systemSerialPorts()
{
    PortList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        QString description = info.description();
        // The maker is added only when it is known and not already in the description.
        if (!info.manufacturer().isEmpty() && !description.contains(info.manufacturer()))
            description += QStringLiteral(" (") + info.manufacturer() + QLatin1Char(')');
        ports.append({info.systemLocation(), description});
    }
    return ports;
}

int comparePortNumbers(const QString &a, const QString &b)
{
    bool aDigits, bDigits;
    const QString na = portNumber(a, aDigits);
    const QString nb = portNumber(b, bDigits);
    // A name with digits sorts after a name without any.
    if (aDigits != bDigits)
        return aDigits ? 1 : -1;
    // Without leading zeros the longer number is the greater; equal lengths compare digitwise.
    if (na.size() != nb.size())
        return na.size() < nb.size() ? -1 : 1;
    // Both numbers have the same length and no leading zeros, so text order is numeric order.
    // "COM9" against "COM10" is settled by the length test; "COM12" against "COM15" reaches this
    // comparison.
    const int c = na.compare(nb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QStringList sortPortNames(const QStringList &names)
{
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return comparePortNumbers(a, b) < 0;
    });
    return sorted;
}

QString openFailureText(const QString &reason, bool permissionDenied, const QString &group)
{
    QString text = QStringLiteral("The port is not available, it could be in use by another "
                                  "program.\rPlease select another port.");
    if (!reason.isEmpty())
        text += QStringLiteral("\r\r") + reason;
    if (permissionDenied) {
        // An unknown group falls back to the usual serial group name.
        const QString owner = group.isEmpty() ? QStringLiteral("dialout") : group;
        text += QStringLiteral("\rYour user must be a member of the group \"%1\" that owns the "
                               "device (usually \"dialout\"); log in again after joining it.")
                    .arg(owner);
    }
    return text;
}

bool portPermissionDenied(const QString &path)
{
    const QByteArray p = path.toLocal8Bit();
    // errno is read only after access() has failed. A missing device gives ENOENT and so does not
    // count as a permission problem.
    return ::access(p.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

QString portGroup(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(path.toLocal8Bit().constData(), &st) != 0)
        return {};
    const group *g = ::getgrgid(st.st_gid);
    // Empty when the node cannot be read or its group has no name entry.
    return g ? QString::fromLocal8Bit(g->gr_name) : QString();
}
