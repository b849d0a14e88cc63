#pragma once

#include <QDialog>

// The configuration dialog: a new network configuration for the selected instrument.
class TfrmEthConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEthConfig(QWidget *parent = nullptr);
    // -1 while no answer has come, else the instrument's result code.
    int Tag = -1;
};

extern TfrmEthConfig *frmEthConfig;
