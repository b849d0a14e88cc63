/*
 * Declares the About dialog class and the global pointer through which the program reaches it.
 */
#pragma once

#include <QDialog>

// The About window.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
};

extern TfrmAbout *frmAbout;
