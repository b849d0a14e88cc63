#include "LoginDialog.h"

#include "Program.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LoginDialog *frmEthPass = nullptr;

LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Login..."));
    setFont(formFont());
    setFixedSize(347, 136);

    auto *groupBox1 = new QGroupBox(QStringLiteral("Login."), this);
    groupBox1->setGeometry(8, 8, 329, 89);
    auto *label1 = new QLabel(QStringLiteral("User Name.:"), groupBox1);
    label1->setGeometry(17 - 20, 20, 59 + 20, 13);
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *label2 = new QLabel(QStringLiteral("Password.:"), groupBox1);
    label2->setGeometry(24 - 20, 44, 52 + 20, 13);
    label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editName = new QLineEdit(groupBox1);
    editName->setGeometry(80, 16, 241, 21);
    editPass = new QLineEdit(groupBox1);
    editPass->setGeometry(80, 40, 241, 21);
    editPass->setEchoMode(QLineEdit::Password);
    chkRember = new QCheckBox(QStringLiteral("Remember Login."), groupBox1);
    chkRember->setGeometry(80, 64, 241, 17);
    chkRember->setChecked(true);
    label1->setBuddy(editName);
    label2->setBuddy(editPass);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setGeometry(80, 104, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(192, 104, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, &LoginDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &LoginDialog::btnCancelClick);
    // Enter in either box is OK.
    connect(editName, &QLineEdit::returnPressed, this, &LoginDialog::btnOKClick);
    connect(editPass, &QLineEdit::returnPressed, this, &LoginDialog::btnOKClick);

    setTabOrder(editName, editPass);
    setTabOrder(editPass, chkRember);
    setTabOrder(chkRember, btnOK);
    setTabOrder(btnOK, btnCancel);
}

int LoginDialog::execute()
{
    exec();
    return tag;
}

void LoginDialog::btnOKClick()
{
    tag = 1;
    accept();
}

void LoginDialog::btnCancelClick()
{
    tag = 0;
    QDialog::reject();
}

void LoginDialog::reject()
{
    // Esc, or a close by the window system: never taken for OK.
    tag = 0;
    QDialog::reject();
}

void LoginDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!chkRember->isChecked()) {
        editName->clear();
        editPass->clear();
    }
    editName->setFocus();
}
