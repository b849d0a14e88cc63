#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;

// The options dialog: the instrument list's two options, kept in the main window's flags
// ExtendedInfo and ReadOnly. The list window picks them up at its next update or repaint.
class OptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget *parent = nullptr);

    QGroupBox *grpNetfinder = nullptr;
    QCheckBox *chkNetfinderExtendedInfo = nullptr;
    QCheckBox *chkNetFinderReadOnly = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void formShow();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern OptionsDialog *frmOptions;
