#pragma once

#include "BootProtocol.h"

#include <QObject>
#include <QSerialPort>

// The one serial port to the module's bootloader. Every exchange is one command and one
// answer line; the waits run the event loop, so the window stays alive and the received bytes
// are gathered by CPRxChar while a command waits.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int AnswerPolls = 500;

    explicit SerialLink(QObject *parent = nullptr);

    // 115200 8N1, no flow control, DTR and RTS held inactive where the device allows it.
    bool open(const QString &portName);
    void close();
    bool isOpen() const { return m_cp.isOpen(); }
    QString portName() const { return m_cp.portName(); }

    void cpRxChar(qint64 count);
    void clearReceive();
    bool waitForLine(int polls);
    bool sendCommandWaitOk(const QByteArray &text, bool appendCr);
    int moduleCommandMode(bool enter);

    // Hands the bytes to the driver; false once the port has failed or is closed.
    bool write(const QByteArray &bytes);

    const QByteArray &rxData() const { return m_rx.rxData; }
    bool lineReceived() const { return m_rx.lineReceived; }

    // A failed port stays failed until it is opened again: the adapter is gone, and every
    // further exchange would only wait out its time-out.
    bool portFailed() const { return m_failed; }
    QString portErrorText() const { return m_failureText; }
    // The system's reason why the last Open failed.
    QString lastOpenError() const { return m_openErrorText; }

private:
    void portError(QSerialPort::SerialPortError error);
    void fail(const QString &reason);
    void requestLowLatency();

    QSerialPort m_cp;
    ReceiveState m_rx;
    bool m_failed = false;
    QString m_failureText;
    QString m_openErrorText;
};
