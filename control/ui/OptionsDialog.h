#pragma once

#include <QDialog>

struct ListOptions;
class QCheckBox;
class QPushButton;

// The options dialog: the instrument list's two options. The list picks them up at its next
// update or repaint.
class OptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OptionsDialog(ListOptions *options, QWidget *parent = nullptr);

    // Takes the boxes' states into the options and closes.
    void applyOptions();

protected:
    void showEvent(QShowEvent *event) override;

private:
    ListOptions *m_options;
    QCheckBox *m_extendedInfoCheck = nullptr;
    QCheckBox *m_readOnlyCheck = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
