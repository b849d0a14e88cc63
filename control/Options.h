#pragma once

#include <QDialog>

// The options dialog (list options of the main window).
class TfrmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget *parent = nullptr);
};

extern TfrmOptions *frmOptions;
