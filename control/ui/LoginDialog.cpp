/*
 * Provides a modal login form whose outcome is read after exec through m_accepted. OK, Enter,
 * Cancel, Esc and a window close each set that flag. prompt() wraps the dialog as a LoginPrompt
 * callback that returns the typed name and password, or nothing on cancel. setRemembered and
 * remembered carry the name, password and remember choice to and from Settings. Each showing
 * clears the fields unless Remember Login is checked.
 */
#include "LoginDialog.h"

#include "Fonts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Login..."));
    setFont(formFont());
    setFixedSize(347, 136);

    auto *loginGroup = new QGroupBox(QStringLiteral("Login."), this);
    loginGroup->setGeometry(8, 8, 329, 89);
    auto *userLabel = new QLabel(QStringLiteral("User Name.:"), loginGroup);
    userLabel->setGeometry(17 - 20, 20, 59 + 20, 13);
    userLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *passwordLabel = new QLabel(QStringLiteral("Password.:"), loginGroup);
    passwordLabel->setGeometry(24 - 20, 44, 52 + 20, 13);
    passwordLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_userEdit = new QLineEdit(loginGroup);
    m_userEdit->setGeometry(80, 16, 241, 21);
    m_passwordEdit = new QLineEdit(loginGroup);
    m_passwordEdit->setGeometry(80, 40, 241, 21);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_rememberCheck = new QCheckBox(QStringLiteral("Remember Login."), loginGroup);
    m_rememberCheck->setGeometry(80, 64, 241, 17);
    // Checked by default, so fields typed once survive the next showing until setRemembered or the
    // user changes the box.
    m_rememberCheck->setChecked(true);
    userLabel->setBuddy(m_userEdit);
    passwordLabel->setBuddy(m_passwordEdit);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setGeometry(80, 104, 75, 25);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setGeometry(192, 104, 75, 25);
    connect(m_okButton, &QPushButton::clicked, this, &LoginDialog::acceptLogin);
    connect(m_cancelButton, &QPushButton::clicked, this, &LoginDialog::cancelLogin);
    // Enter in either box is OK.
    connect(m_userEdit, &QLineEdit::returnPressed, this, &LoginDialog::acceptLogin);
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &LoginDialog::acceptLogin);

    m_userEdit->setObjectName(QStringLiteral("userEdit"));
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_rememberCheck->setObjectName(QStringLiteral("rememberCheck"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    setTabOrder(m_userEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_rememberCheck);
    setTabOrder(m_rememberCheck, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
}

bool LoginDialog::ask()
{
    exec();
    // The exec result is not used; every path that ends the dialog sets m_accepted instead.
    return m_accepted;
}

QString LoginDialog::userName() const
{
    return m_userEdit->text();
}

QString LoginDialog::password() const
{
    return m_passwordEdit->text();
}

LoginPrompt LoginDialog::prompt()
{
    // The callback captures this, so it must not be called after the dialog is destroyed.
    return [this]() -> std::optional<LoginAnswer> {
        if (!ask())
            return std::nullopt;
        // Name and password are read after exec returns, while the fields still hold what was
        // typed.
        return LoginAnswer {userName(), password()};
    };
}

void LoginDialog::setRemembered(const Settings::LoginSettings &login)
{
    // When remember is off, the stored name and password are not loaded, and the next showing
    // clears whatever the fields held.
    m_rememberCheck->setChecked(login.remember);
    if (login.remember) {
        m_userEdit->setText(login.name);
        m_passwordEdit->setText(login.password);
    }
}

Settings::LoginSettings LoginDialog::remembered() const
{
    // Name and password are filled in even when remember is off; the caller decides what to store.
    Settings::LoginSettings login;
    login.remember = m_rememberCheck->isChecked();
    login.name = m_userEdit->text();
    login.password = m_passwordEdit->text();
    return login;
}

void LoginDialog::acceptLogin()
{
    m_accepted = true;
    accept();
}

void LoginDialog::cancelLogin()
{
    m_accepted = false;
    QDialog::reject();
}

void LoginDialog::reject()
{
    // Esc, or a close by the window system: never taken for OK.
    m_accepted = false;
    QDialog::reject();
}

void LoginDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Clearing happens on show rather than on close, so userName and password still return the
    // typed values after exec.
    if (!m_rememberCheck->isChecked()) {
        m_userEdit->clear();
        m_passwordEdit->clear();
    }
    // Focus always starts in the name box, even when remembered values fill it.
    m_userEdit->setFocus();
}
