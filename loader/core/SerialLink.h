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
    bool Open(const QString &portName);
    void Close();
    bool IsOpen() const { return CP.isOpen(); }
    QString PortName() const { return CP.portName(); }

    void CPRxChar(qint64 Count);
    void ClearReceive();
    bool WaitForLine(int Polls);
    bool SendCommandWaitOK(const QByteArray &Text, bool AppendCR);
    int ModuleCommandMode(bool Enter);

    // Hands the bytes to the driver; false once the port has failed or is closed.
    bool Write(const QByteArray &bytes);

    const QByteArray &RxData() const { return Rx.RxData; }
    bool LineReceived() const { return Rx.LineReceived; }

    // A failed port stays failed until it is opened again: the adapter is gone, and every
    // further exchange would only wait out its time-out.
    bool PortFailed() const { return Failed; }
    QString PortErrorText() const { return FailureText; }
    // The system's reason why the last Open failed.
    QString LastOpenError() const { return OpenErrorText; }

private:
    void portError(QSerialPort::SerialPortError error);
    void fail(const QString &reason);
    void requestLowLatency();

    QSerialPort CP;
    ReceiveState Rx;
    bool Failed = false;
    QString FailureText;
    QString OpenErrorText;
};
