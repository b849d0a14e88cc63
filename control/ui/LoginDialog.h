#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The login dialog: user name and password for an instrument.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(QWidget *parent = nullptr);

    // 1 after OK, 0 after Cancel (and after any other way of closing).
    int tag = 0;
    // Shows the dialog modally; returns Tag.
    int execute();

    QLineEdit *editName = nullptr;
    QLineEdit *editPass = nullptr;
    QCheckBox *chkRember = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
};

extern LoginDialog *frmEthPass;
