#include "SerialLink.h"

#include "Wait.h"

#include <QFile>

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

SerialLink::SerialLink(QObject *parent) : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, [this] { readChars(m_port.bytesAvailable()); });
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::portError);
}

bool SerialLink::open(const QString &portName)
{
    close();
    m_port.setPortName(portName);
    m_port.setBaudRate(QSerialPort::Baud115200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_openErrorText = m_port.errorString();
        return false;
    }
    m_openErrorText.clear();
    // Where the device is, for telling later whether it is still there; the name is resolved
    // the way the port resolves it.
    m_location = portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./"))
            || portName.startsWith(QLatin1String("../"))
        ? portName
        : QStringLiteral("/dev/") + portName;
    m_failed = false;
    m_failureText.clear();
    // A pseudo-terminal has no modem lines and refuses these; that is no reason to fail.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    requestLowLatency();
    m_received.clear();
    return true;
}

void SerialLink::close()
{
    if (m_port.isOpen())
        m_port.close();
}

// USB serial adapters otherwise hold short answers back for up to 16 ms, and a run makes one
// round trip per line. Drivers that do not know the flag (a pseudo-terminal) are left as they are.
void SerialLink::requestLowLatency()
{
    serial_struct info {};
    const int fd = static_cast<int>(m_port.handle());
    if (ioctl(fd, TIOCGSERIAL, &info) != 0)
        return;
    info.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &info);
}

void SerialLink::portError(QSerialPort::SerialPortError error)
{
    // A pulled adapter or a hung-up line shows as read, resource or write errors, and the
    // driver keeps reporting the read error for as long as the port stays open. A refused
    // modem-line request (a pseudo-terminal has none) is no failure.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError
        && error != QSerialPort::WriteError)
        return;
    if (m_failed)
        return;
    fail(failureReason());
    // Not from inside the port's own error report: it still works on its buffers afterwards.
    // A port opened again in the meantime is left alone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_failed)
                close();
        },
        Qt::QueuedConnection);
}

// The port's error text is no reason to show: a hang-up makes read() return end of file,
// which sets no error code, and the port then reports whatever code an earlier, unrelated
// system call left behind. What happened is read from the line and the device node instead.
QString SerialLink::failureReason() const
{
    const int fd = static_cast<int>(m_port.handle());
    if (fd < 0)
        return m_port.errorString();
    pollfd line {fd, POLLIN, 0};
    const bool hungUp = ::poll(&line, 1, 0) == 1 && (line.revents & POLLHUP);
    // A removed device (an adapter pulled out) hangs the line up first and loses its node a
    // moment later; the node is given that moment, so that the same event reads the same.
    bool present = devicePresent();
    for (int i = 0; hungUp && present && i < DeviceGoneMs / 5; ++i) {
        Wait::sleep(5);
        present = devicePresent();
    }
    if (!present)
        return tr("The serial line was closed: the port's device has disappeared from the "
                  "system.");
    if (hungUp)
        return tr("The serial line was closed: the other end hung up.");
    return m_port.errorString();
}

// True while the port's name still leads to the very device the port has open.
bool SerialLink::devicePresent() const
{
    struct stat opened = {};
    struct stat named = {};
    const int fd = static_cast<int>(m_port.handle());
    if (fd < 0 || ::fstat(fd, &opened) != 0)
        return true; // nothing to compare with; no claim is made
    return ::stat(QFile::encodeName(m_location).constData(), &named) == 0
        && named.st_rdev == opened.st_rdev;
}

void SerialLink::fail(const QString &reason)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failureText = reason;
}

void SerialLink::readChars(qint64 count)
{
    if (count <= 0)
        return;
    const QByteArray chunk = m_port.read(count);
    if (!chunk.isEmpty())
        m_received.append(chunk);
}

// When the port cannot discard (it is closed), the last answer stays: the result message of a
// run that could not talk to the module still ends with what the module said last.
void SerialLink::discardAnswer()
{
    if (!m_port.isOpen() || !m_port.clear(QSerialPort::AllDirections))
        return;
    m_received.clear();
}

bool SerialLink::waitForLine(int polls)
{
    if (polls <= 0)
        return false;
    // A failed port will bring no line; waking on the failure spares the full time-out.
    Wait::until([this] { return m_received.lineReceived() || m_failed; }, polls);
    return m_received.lineReceived();
}

bool SerialLink::write(const QByteArray &bytes)
{
    if (m_failed)
        return false;
    if (!m_port.isOpen()) {
        fail(tr("The serial port is not open."));
        return false;
    }
    if (m_port.write(bytes) != bytes.size()) {
        fail(failureReason());
        return false;
    }
    // Hand the bytes over now rather than when the event loop next gets round to it.
    m_port.flush();
    return !m_failed;
}

bool SerialLink::sendCommand(const QByteArray &text, bool appendCr)
{
    discardAnswer();
    if (!write(appendCr ? text + '\r' : text))
        return false;
    return waitForLine(AnswerPolls) && isAcknowledged(m_received.data());
}

CommandModeAnswer SerialLink::enterCommandMode()
{
    return switchCommandMode(BootCommand::Enter);
}

CommandModeAnswer SerialLink::leaveCommandMode()
{
    return switchCommandMode(BootCommand::Leave);
}

CommandModeAnswer SerialLink::switchCommandMode(const char *command)
{
    discardAnswer();
    if (!write(command))
        return CommandModeAnswer::Unknown;
    if (!waitForLine(AnswerPolls))
        return m_failed ? CommandModeAnswer::Unknown : CommandModeAnswer::Timeout;
    return m_failed ? CommandModeAnswer::Unknown : classifyCommandModeAnswer(m_received.data());
}
