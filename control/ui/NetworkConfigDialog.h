#pragma once

#include "InstrumentLink.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The configuration dialog: a new network configuration for the instrument selected in the
// instrument list, sent as one configuration request; the instrument's answer closes it.
class NetworkConfigDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NetworkConfigDialog(QWidget *parent = nullptr);

    // -1 while no answer has come, else the instrument's result code.
    int tag = -1;

    // Shows the dialog modally for the list's current row; returns Tag (-1: no answer came).
    int execute();

    void formShow();
    void chkDHCPClick();
    void chkDisablePassClick();
    void btnOKClick();
    void btnCancelClick();
    // Runs for every close, whoever asks for it: reports Tag's result.
    void formCloseQuery();

    // Where the dialog finds the instrument table and the list's current row. By default the
    // main window's InstrumentLink and the instrument list's grid.
    void setFinder(InstrumentLink *finder) { m_finder = finder; }
    void setRowSource(std::function<int()> source) { m_rowSource = std::move(source); }
    // How a built request leaves (index of the entry, the bytes); by default through
    // InstrumentLink::SendConfiguration. False with the reason when it could not be sent.
    using Sender = std::function<bool(int index, const QByteArray &request, QString *error)>;
    void setSender(Sender sender) { m_sender = std::move(sender); }

    QGroupBox *grpIdentity = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblMAC = nullptr;
    QGroupBox *grpUser = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPass1 = nullptr;
    QLineEdit *txtPass2 = nullptr;
    QCheckBox *chkDisablePass = nullptr;
    QGroupBox *grpNetwork = nullptr;
    QCheckBox *chkDHCP = nullptr;
    QLabel *lblIP = nullptr;
    QLabel *lblSubNet = nullptr;
    QLabel *lblGW = nullptr;
    QLineEdit *txtIP1 = nullptr, *txtIP2 = nullptr, *txtIP3 = nullptr, *txtIP4 = nullptr;
    QLineEdit *txtSubNet1 = nullptr, *txtSubNet2 = nullptr, *txtSubNet3 = nullptr,
              *txtSubNet4 = nullptr;
    QLineEdit *txtGW1 = nullptr, *txtGW2 = nullptr, *txtGW3 = nullptr, *txtGW4 = nullptr;
    std::array<QLabel *, 9> lblDots {}; // lblDot1 .. lblDot9
    QGroupBox *grpTelnet = nullptr;
    QLineEdit *txtTelnetPort = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The twelve octet boxes in the order they are read: IP, mask, gateway, left to right.
    std::array<QLineEdit *, 12> octetBoxes() const;

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    QGroupBox *buildIdentity();
    QGroupBox *buildUser();
    QGroupBox *buildNetwork();
    QGroupBox *buildTelnet();
    InstrumentLink *finder() const;
    int currentRow() const;
    const InstrumentEntry *currentEntry() const;
    void watchFinder();
    void sendConfiguration();
    void configurationAnswered(int result);
    void acceptedEffects();

    QPointer<InstrumentLink> m_finder;
    QPointer<InstrumentLink> m_watched;
    std::function<int()> m_rowSource;
    Sender m_sender;
    bool m_inOK = false; // btnOKClick is running (it may wait in a nested dialog)
    bool m_closeRequested = false; // an answer came while btnOKClick ran
};

extern NetworkConfigDialog *frmEthConfig;
