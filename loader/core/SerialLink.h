#pragma once

#include "BootProtocol.h"

#include <QObject>
#include <QSerialPort>

// The one serial port to the module's bootloader. Every exchange is one command and one
// answer line; the waits run the event loop, so the window stays alive and the received bytes
// are gathered while a command waits.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int AnswerPolls = 500;
    // How long a hung-up line's device is given to leave the system before the line is
    // reported as hung up by the other end.
    static constexpr int DeviceGoneMs = 100;

    explicit SerialLink(QObject *parent = nullptr);

    // 115200 8N1, no flow control, DTR and RTS held inactive where the device allows it.
    bool open(const QString &portName);
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    QString portName() const { return m_port.portName(); }

    // Sends the text, with a CR after it when appendCr, and waits for the answer line. True
    // when the module acknowledged it.
    bool sendCommand(const QByteArray &text, bool appendCr);
    // "@AT+++" and "@AT---", and what the module answered.
    CommandModeAnswer enterCommandMode();
    CommandModeAnswer leaveCommandMode();

    // Drops what the port still holds and the answer gathered so far.
    void discardAnswer();
    // Hands the bytes to the driver; false once the port has failed or is closed.
    bool write(const QByteArray &bytes);
    // Waits at most the given number of passes for a whole answer line.
    bool waitForLine(int polls);

    // The module's last answer: the line once it is whole, else what has arrived of it.
    const QByteArray &answer() const { return m_received.data(); }
    bool lineReceived() const { return m_received.lineReceived(); }

    // A failed port stays failed until it is opened again: the adapter is gone, and every
    // further exchange would only wait out its time-out.
    bool portFailed() const { return m_failed; }
    // Why: the line hung up, the device disappeared, or the port's own error text.
    QString failureText() const { return m_failureText; }
    // The system's reason why the last open() failed.
    QString lastOpenError() const { return m_openErrorText; }

private:
    CommandModeAnswer switchCommandMode(const char *command);
    void readChars(qint64 count);
    void portError(QSerialPort::SerialPortError error);
    void fail(const QString &reason);
    QString failureReason() const;
    bool devicePresent() const;
    void requestLowLatency();

    QSerialPort m_port;
    ReceiveState m_received;
    bool m_failed = false;
    QString m_failureText;
    QString m_openErrorText;
    QString m_location; // the device node the port was opened on
};
