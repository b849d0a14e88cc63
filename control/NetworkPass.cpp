/*
 * A login dialog with name and password fields, a remember check box, and OK and Cancel buttons,
 * all children of the dialog.
 */
#include "NetworkPass.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

TfrmEthPass *frmEthPass = nullptr;

TfrmEthPass::TfrmEthPass(QWidget *parent)
    : QDialog(parent)
{
    editName = new QLineEdit(this);
    editPass = new QLineEdit(this);
    chkRember = new QCheckBox(this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
}

int TfrmEthPass::Execute()
{
    // Runs modally. Tag becomes 1 when the dialog is accepted and 0 for any other result, and that
    // value is also returned.
    Tag = exec() == QDialog::Accepted ? 1 : 0;
    return Tag;
}

void TfrmEthPass::btnOKClick() {}
void TfrmEthPass::btnCancelClick() {}
void TfrmEthPass::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}
void TfrmEthPass::reject()
{
    QDialog::reject();
}
