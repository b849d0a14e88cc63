#pragma once

#include "LoginPrompt.h"
#include "Settings.h"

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

    // Shows the dialog modally; true after OK, false after Cancel or any other way of closing.
    bool ask();
    QString userName() const;
    QString password() const;
    // Asking through this dialog, for the windows that need a login.
    LoginPrompt prompt();

    // The login as the settings keep it: name and password only when Remember is checked.
    void setRemembered(const Settings::LoginSettings &login);
    Settings::LoginSettings remembered() const;

    void acceptLogin();
    void cancelLogin();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QCheckBox *m_rememberCheck = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_accepted = false;
};
