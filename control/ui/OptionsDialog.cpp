#include "OptionsDialog.h"

#include "MainWindow.h"
#include "Program.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include <algorithm>

OptionsDialog *frmOptions = nullptr;

OptionsDialog::OptionsDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Options."));
    setFont(formFont());
    setFixedSize(385, 115);

    grpNetfinder = new QGroupBox(QStringLiteral("Netfinder."), this);
    grpNetfinder->setGeometry(8, 8, 369, 57);
    chkNetfinderExtendedInfo
        = new QCheckBox(QStringLiteral("Show extended information."), grpNetfinder);
    chkNetfinderExtendedInfo->setGeometry(8, 24, 161, 17);
    chkNetFinderReadOnly = new QCheckBox(QStringLiteral("Lock Settings."), grpNetfinder);
    chkNetFinderReadOnly->setGeometry(176, 24, 185, 17);
    // Where the system's font is wider than the design's, the first box grows and pushes the
    // second along instead of cutting its text.
    const int firstWidth = std::max(161, chkNetfinderExtendedInfo->sizeHint().width());
    chkNetfinderExtendedInfo->resize(firstWidth, 17);
    const int secondX = std::max(176, 8 + firstWidth + 7);
    chkNetFinderReadOnly->setGeometry(secondX, 24, 369 - 8 - secondX, 17);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setGeometry(104, 80, 75, 25);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(208, 80, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, &OptionsDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &OptionsDialog::btnCancelClick);

    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, chkNetfinderExtendedInfo);
    setTabOrder(chkNetfinderExtendedInfo, chkNetFinderReadOnly);
    // Escape and the title bar's close button reject, which changes nothing.
}

void OptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    formShow();
}

void OptionsDialog::formShow()
{
    chkNetfinderExtendedInfo->setChecked(frmMain->extendedInfo);
    chkNetFinderReadOnly->setChecked(frmMain->readOnly);
}

void OptionsDialog::btnOKClick()
{
    frmMain->extendedInfo = chkNetfinderExtendedInfo->isChecked();
    frmMain->readOnly = chkNetFinderReadOnly->isChecked();
    accept();
}

void OptionsDialog::btnCancelClick()
{
    reject();
}
