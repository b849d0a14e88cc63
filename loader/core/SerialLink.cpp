#include "SerialLink.h"

#include "Wait.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

SerialLink::SerialLink(QObject *parent) : QObject(parent)
{
    connect(&CP, &QSerialPort::readyRead, this, [this] { CPRxChar(CP.bytesAvailable()); });
    connect(&CP, &QSerialPort::errorOccurred, this, &SerialLink::portError);
}

bool SerialLink::Open(const QString &portName)
{
    Close();
    CP.setPortName(portName);
    CP.setBaudRate(QSerialPort::Baud115200);
    CP.setDataBits(QSerialPort::Data8);
    CP.setParity(QSerialPort::NoParity);
    CP.setStopBits(QSerialPort::OneStop);
    CP.setFlowControl(QSerialPort::NoFlowControl);
    if (!CP.open(QIODevice::ReadWrite)) {
        OpenErrorText = CP.errorString();
        return false;
    }
    OpenErrorText.clear();
    Failed = false;
    FailureText.clear();
    // A pseudo-terminal has no modem lines and refuses these; that is no reason to fail.
    CP.setDataTerminalReady(false);
    CP.setRequestToSend(false);
    CP.clearError();
    requestLowLatency();
    Rx.Clear();
    return true;
}

void SerialLink::Close()
{
    if (CP.isOpen())
        CP.close();
}

// USB serial adapters otherwise hold short answers back for up to 16 ms, and a run makes one
// round trip per line. Drivers that do not know the flag (a pseudo-terminal) are left as they are.
void SerialLink::requestLowLatency()
{
    serial_struct info {};
    const int fd = static_cast<int>(CP.handle());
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
    if (Failed)
        return;
    fail(CP.errorString());
    // Not from inside the port's own error report: it still works on its buffers afterwards.
    // A port opened again in the meantime is left alone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (Failed)
                Close();
        },
        Qt::QueuedConnection);
}

void SerialLink::fail(const QString &reason)
{
    if (Failed)
        return;
    Failed = true;
    FailureText = reason;
}

void SerialLink::CPRxChar(qint64 Count)
{
    if (Count <= 0)
        return;
    const QByteArray chunk = CP.read(Count);
    if (!chunk.isEmpty())
        Rx.Append(chunk);
}

// When the port cannot discard (it is closed), the last answer stays: the result message of a
// run that could not talk to the module still ends with what the module said last.
void SerialLink::ClearReceive()
{
    if (!CP.isOpen() || !CP.clear(QSerialPort::AllDirections))
        return;
    Rx.Clear();
}

bool SerialLink::WaitForLine(int Polls)
{
    if (Polls <= 0)
        return false;
    // A failed port will bring no line; waking on the failure spares the full time-out.
    Wait::until([this] { return Rx.LineReceived || Failed; }, Polls);
    return Rx.LineReceived;
}

bool SerialLink::Write(const QByteArray &bytes)
{
    if (Failed)
        return false;
    if (!CP.isOpen()) {
        fail(tr("The serial port is not open."));
        return false;
    }
    if (CP.write(bytes) != bytes.size()) {
        fail(CP.errorString());
        return false;
    }
    // Hand the bytes over now rather than when the event loop next gets round to it.
    CP.flush();
    return !Failed;
}

bool SerialLink::SendCommandWaitOK(const QByteArray &Text, bool AppendCR)
{
    ClearReceive();
    if (!Write(AppendCR ? Text + '\r' : Text))
        return false;
    return WaitForLine(AnswerPolls) && IsAcknowledged(Rx.RxData);
}

int SerialLink::ModuleCommandMode(bool Enter)
{
    ClearReceive();
    if (!Write(Enter ? BootCommand::Enter : BootCommand::Leave))
        return ATMODE_UNKNOWN;
    if (!WaitForLine(AnswerPolls))
        return Failed ? ATMODE_UNKNOWN : ATMODE_ERROR_TIMEOUT;
    return Failed ? ATMODE_UNKNOWN : ClassifyCommandModeAnswer(Rx.RxData);
}
