#pragma once

#include <QObject>

class TfrmMain;

// The remote-control interface: a local socket that scripts use to drive the program.
class TRemoteControl : public QObject
{
    Q_OBJECT
public:
    explicit TRemoteControl(TfrmMain *owner);
    // Creates the socket; false with the reason when it cannot.
    bool Start(QString *error);
};
