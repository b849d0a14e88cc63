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
    setFont(FormFont());
    setFixedSize(347, 136);

    auto *GroupBox1 = new QGroupBox(QStringLiteral("Login."), this);
    GroupBox1->setGeometry(8, 8, 329, 89);
    auto *Label1 = new QLabel(QStringLiteral("User Name.:"), GroupBox1);
    Label1->setGeometry(17 - 20, 20, 59 + 20, 13);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *Label2 = new QLabel(QStringLiteral("Password.:"), GroupBox1);
    Label2->setGeometry(24 - 20, 44, 52 + 20, 13);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editName = new QLineEdit(GroupBox1);
    editName->setGeometry(80, 16, 241, 21);
    editPass = new QLineEdit(GroupBox1);
    editPass->setGeometry(80, 40, 241, 21);
    editPass->setEchoMode(QLineEdit::Password);
    chkRember = new QCheckBox(QStringLiteral("Remember Login."), GroupBox1);
    chkRember->setGeometry(80, 64, 241, 17);
    chkRember->setChecked(true);
    Label1->setBuddy(editName);
    Label2->setBuddy(editPass);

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

int LoginDialog::Execute()
{
    exec();
    return Tag;
}

void LoginDialog::btnOKClick()
{
    Tag = 1;
    accept();
}

void LoginDialog::btnCancelClick()
{
    Tag = 0;
    QDialog::reject();
}

void LoginDialog::reject()
{
    // Esc, or a close by the window system: never taken for OK.
    Tag = 0;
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
