#pragma once

#include "InstrumentLink.h"
#include "LoginPrompt.h"

#include <QDialog>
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
    NetworkConfigDialog(InstrumentLink *link, LoginPrompt askLogin, QWidget *parent = nullptr);

    // Shows the dialog modally for the list's current row; returns the instrument's answer
    // code, -1 when no answer came.
    int execute();
    int answerCode() const { return m_answerCode; }

    // Checks the boxes, asks for the login and sends the request.
    void sendRequest();

    // Where the dialog finds the list's current row.
    void setRowSource(std::function<int()> source) { m_rowSource = std::move(source); }
    // How a built request leaves (index of the entry, the bytes); by default through the
    // link. False with the reason when it could not be sent.
    using Sender = std::function<bool(int index, const QByteArray &request, QString *error)>;
    void setSender(Sender sender) { m_sender = std::move(sender); }

signals:
    // The instrument took the new configuration; the table has been emptied.
    void configurationAccepted();

public:
    // The twelve octet boxes in the order they are read: IP, mask, gateway, left to right.
    std::array<QLineEdit *, 12> octetBoxes() const;

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *m_identityGroup = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_macLabel = nullptr;
    QGroupBox *m_loginGroup = nullptr;
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLineEdit *m_passwordRepeatEdit = nullptr;
    QCheckBox *m_noPasswordCheck = nullptr;
    QGroupBox *m_networkGroup = nullptr;
    QCheckBox *m_dhcpCheck = nullptr;
    QLabel *m_ipLabel = nullptr;
    QLabel *m_subnetLabel = nullptr;
    QLabel *m_gatewayLabel = nullptr;
    QLineEdit *m_ipEdit1 = nullptr;
    QLineEdit *m_ipEdit2 = nullptr;
    QLineEdit *m_ipEdit3 = nullptr;
    QLineEdit *m_ipEdit4 = nullptr;
    QLineEdit *m_subnetEdit1 = nullptr;
    QLineEdit *m_subnetEdit2 = nullptr;
    QLineEdit *m_subnetEdit3 = nullptr;
    QLineEdit *m_subnetEdit4 = nullptr;
    QLineEdit *m_gatewayEdit1 = nullptr;
    QLineEdit *m_gatewayEdit2 = nullptr;
    QLineEdit *m_gatewayEdit3 = nullptr;
    QLineEdit *m_gatewayEdit4 = nullptr;
    QGroupBox *m_telnetGroup = nullptr;
    QLineEdit *m_telnetPortEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    std::array<QLabel *, 9> m_dotLabels {};
    void nameWidgets();
    void buildControls();
    QGroupBox *buildIdentity();
    QGroupBox *buildUser();
    QGroupBox *buildNetwork();
    QGroupBox *buildTelnet();
    void fillFromEntry();
    void applyDhcp();
    void applyNoPassword();
    // Runs for every close, whoever asks for it: reports the answer.
    void reportAnswer();
    int currentRow() const;
    const InstrumentEntry *currentEntry() const;
    void buildAndSend();
    void configurationAnswered(int result);
    void acceptedEffects();
    void finish(int result);

    InstrumentLink *m_link;
    LoginPrompt m_askLogin;
    int m_answerCode = -1;
    std::function<int()> m_rowSource;
    Sender m_sender;
    bool m_inOK = false; // sendRequest is running (it may wait in a nested dialog)
    bool m_closeRequested = false; // an answer came while sendRequest ran
};
