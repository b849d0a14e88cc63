#include "NetworkConfigDialog.h"

#include "ConfigProtocol.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "Wait.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

NetworkConfigDialog *frmEthConfig = nullptr;

namespace {

const QString kTitle = QStringLiteral("Zentrol");
const QString kTelnetActive = QStringLiteral(
    "A telnet connection is active, if you proceed the connection will be closed.\r\r"
    "Do you wish to proceed?");
const QString kChangeUser = QStringLiteral("Are you sure you wish to change the username?");
const QString kPasswordsDiffer = QStringLiteral("The passwords does not match.");
const QString kIllegal = QStringLiteral("Illegal data was entered.\r Please try again.");
// How long the dialog pauses after sending, without processing messages.
constexpr int SendPauseMs = 150;

bool confirm(const QString &text)
{
    return MessageBox::show(MessageBox::Kind::Confirmation, kTitle, text)
        == MessageBox::Answer::Yes;
}

QLineEdit *edit(QWidget *parent, int maxLength, bool password = false)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

NetworkConfigDialog::NetworkConfigDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Instrument Configuration."));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    buildControls();
    setFixedSize(320, 500);
    m_rowSource = [] { return frmEthDevices ? frmEthDevices->currentRow() : -1; };
    m_sender = [this](int index, const QByteArray &request, QString *error) {
        InstrumentLink *f = finder();
        if (!f) {
            *error = tr("The network link is not available.");
            return false;
        }
        return f->sendConfiguration(index, request, error);
    };
}

void NetworkConfigDialog::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildIdentity());
    layout->addWidget(buildUser());
    layout->addWidget(buildNetwork());
    layout->addWidget(buildTelnet());
    layout->addStretch();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &NetworkConfigDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &NetworkConfigDialog::btnCancelClick);
    connect(chkDHCP, &QCheckBox::toggled, this, &NetworkConfigDialog::chkDHCPClick);
    connect(chkDisablePass, &QCheckBox::toggled, this, &NetworkConfigDialog::chkDisablePassClick);
}

QGroupBox *NetworkConfigDialog::buildIdentity()
{
    grpIdentity = new QGroupBox(QStringLiteral("Instrument Identity."), this);
    auto *grid = new QVBoxLayout(grpIdentity);
    txtName = edit(grpIdentity, Config::NameSize);
    lblMAC = new QLabel(QStringLiteral("Device MAC address: "), grpIdentity);
    grid->addWidget(txtName);
    grid->addWidget(lblMAC);
    return grpIdentity;
}

QGroupBox *NetworkConfigDialog::buildUser()
{
    grpUser = new QGroupBox(QStringLiteral("Instrument User Configuration."), this);
    auto *grid = new QGridLayout(grpUser);
    txtUser = edit(grpUser, Config::LoginSize);
    txtPass1 = edit(grpUser, Config::LoginSize, true);
    txtPass2 = edit(grpUser, Config::LoginSize, true);
    chkDisablePass = new QCheckBox(QStringLiteral("Disable password."), grpUser);
    grid->addWidget(new QLabel(QStringLiteral("User name.:"), grpUser), 0, 0);
    grid->addWidget(txtUser, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password.:"), grpUser), 1, 0);
    grid->addWidget(txtPass1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Retype Password.:"), grpUser), 2, 0);
    grid->addWidget(txtPass2, 2, 1);
    grid->addWidget(chkDisablePass, 3, 1);
    return grpUser;
}

QGroupBox *NetworkConfigDialog::buildNetwork()
{
    grpNetwork = new QGroupBox(QStringLiteral("Network."), this);
    auto *grid = new QGridLayout(grpNetwork);
    chkDHCP = new QCheckBox(QStringLiteral("Use DHCP."), grpNetwork);
    grid->addWidget(chkDHCP, 0, 0, 1, 8);
    lblIP = new QLabel(QStringLiteral("IP Address.:"), grpNetwork);
    lblSubNet = new QLabel(QStringLiteral("Sub Net Mask.:"), grpNetwork);
    lblGW = new QLabel(QStringLiteral("Gateway.:"), grpNetwork);
    QLineEdit **rows[3][4] = {{&txtIP1, &txtIP2, &txtIP3, &txtIP4},
                              {&txtSubNet1, &txtSubNet2, &txtSubNet3, &txtSubNet4},
                              {&txtGW1, &txtGW2, &txtGW3, &txtGW4}};
    QLabel *labels[3] = {lblIP, lblSubNet, lblGW};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(labels[row], row + 1, 0);
        for (int col = 0; col < 4; ++col) {
            *rows[row][col] = edit(grpNetwork, 3);
            grid->addWidget(*rows[row][col], row + 1, 1 + col * 2);
            if (col < 3) {
                QLabel *dot = new QLabel(QStringLiteral("."), grpNetwork);
                lblDots[static_cast<size_t>(row * 3 + col)] = dot;
                grid->addWidget(dot, row + 1, 2 + col * 2);
            }
        }
    }
    return grpNetwork;
}

QGroupBox *NetworkConfigDialog::buildTelnet()
{
    grpTelnet = new QGroupBox(QStringLiteral("Telnet."), this);
    auto *row = new QHBoxLayout(grpTelnet);
    txtTelnetPort = edit(grpTelnet, 5);
    row->addWidget(new QLabel(QStringLiteral("Port.:"), grpTelnet));
    row->addWidget(txtTelnetPort);
    row->addStretch();
    return grpTelnet;
}

std::array<QLineEdit *, 12> NetworkConfigDialog::octetBoxes() const
{
    return {txtIP1,     txtIP2,     txtIP3, txtIP4, txtSubNet1, txtSubNet2,
            txtSubNet3, txtSubNet4, txtGW1, txtGW2, txtGW3,     txtGW4};
}

int NetworkConfigDialog::execute()
{
    exec();
    return tag;
}

InstrumentLink *NetworkConfigDialog::finder() const
{
    if (m_finder)
        return m_finder;
    return frmMain ? frmMain->netFinder : nullptr;
}

int NetworkConfigDialog::currentRow() const
{
    return m_rowSource ? m_rowSource() : -1;
}

const InstrumentEntry *NetworkConfigDialog::currentEntry() const
{
    InstrumentLink *f = finder();
    const int row = currentRow();
    if (!f || row < 0 || row >= static_cast<int>(f->replies.size()))
        return nullptr;
    return &f->replies[static_cast<size_t>(row)];
}

void NetworkConfigDialog::watchFinder()
{
    InstrumentLink *f = finder();
    if (!f || f == m_watched)
        return;
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = f;
    connect(f, &InstrumentLink::configurationAnswered, this,
            &NetworkConfigDialog::configurationAnswered);
    // The acknowledgement rule compares with the list's row; supply it if nobody has.
    if (!f->hasSelectedRowSource())
        f->setSelectedRowSource(m_rowSource);
}

void NetworkConfigDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    formShow();
}

void NetworkConfigDialog::formShow()
{
    watchFinder();
    const InstrumentEntry *entry = currentEntry();
    if (!entry)
        return;
    tag = -1;
    m_closeRequested = false;
    btnOK->setEnabled(true);
    btnCancel->setEnabled(true);
    txtName->setText(QString::fromLatin1(entry->name));
    const std::array<const std::array<uint8_t, 4> *, 3> quads {&entry->ip, &entry->subnetMask,
                                                               &entry->gateway};
    const auto boxes = octetBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(QString::number((*quads[i / 4])[i % 4]));
    txtUser->clear();
    txtPass1->clear();
    txtPass2->clear();
    chkDisablePass->setChecked(false);
    chkDisablePassClick();
    lblMAC->setText(QStringLiteral("Device MAC address: ") + Discovery::macText(entry->mac));
    chkDHCP->setChecked(entry->dhcp != 0);
    chkDHCPClick();
    txtTelnetPort->setText(QString::number(entry->telnetPort));
}

void NetworkConfigDialog::chkDHCPClick()
{
    const bool fixed = !chkDHCP->isChecked();
    for (QLineEdit *box : octetBoxes())
        box->setEnabled(fixed);
    for (QLabel *label : {lblIP, lblSubNet, lblGW})
        label->setEnabled(fixed);
    for (QLabel *dot : lblDots)
        dot->setEnabled(fixed);
}

void NetworkConfigDialog::chkDisablePassClick()
{
    const bool enabled = !chkDisablePass->isChecked();
    txtPass1->setEnabled(enabled);
    txtPass2->setEnabled(enabled);
}

void NetworkConfigDialog::btnOKClick()
{
    // Message boxes and the login dialog run nested event loops; an answer arriving meanwhile
    // closes the dialog only once this handler is done with it.
    m_inOK = true;
    sendConfiguration();
    m_inOK = false;
    if (m_closeRequested) {
        m_closeRequested = false;
        reject();
    }
}

void NetworkConfigDialog::sendConfiguration()
{
    InstrumentLink *f = finder();
    const InstrumentEntry *entry = currentEntry();
    if (!f || !entry)
        return; // nothing left to address: a search elsewhere emptied the table
    const int row = currentRow();
    Config::ConfigRequest request;
    request.mac = entry->mac;
    if (entry->state != 0 && !confirm(kTelnetActive))
        return;
    if (!txtUser->text().isEmpty() && !confirm(kChangeUser))
        return;
    if (txtPass1->text() != txtPass2->text()) {
        MessageBox::show(MessageBox::Kind::Error, kTitle, kPasswordsDiffer);
        return;
    }
    request.id = f->newConfigId();
    request.name = txtName->text().toLatin1();
    request.user = txtUser->text().toLatin1();
    request.password = txtPass1->text().toLatin1();
    request.disablePassword = chkDisablePass->isChecked();
    request.dhcp = chkDHCP->isChecked();

    bool legal = true;
    const auto boxes = octetBoxes();
    std::array<uint8_t *, 12> octets {};
    for (size_t i = 0; i < 4; ++i) {
        octets[i] = &request.ip[i];
        octets[4 + i] = &request.subnetMask[i];
        octets[8 + i] = &request.gateway[i];
    }
    // An octet out of 0..255 counts as illegal input like any other: it never reaches the wire.
    for (size_t i = 0; i < boxes.size(); ++i)
        legal = Config::parseOctet(boxes[i]->text(), *octets[i]) && legal;
    legal = Config::parsePort(txtTelnetPort->text(), request.telnetPort) && legal;
    if (!legal) {
        MessageBox::show(MessageBox::Kind::Warning, kTitle, kIllegal);
        return;
    }

    if (!frmEthPass || frmEthPass->execute() != 1)
        return;
    request.loginUser = frmEthPass->editName->text().toLatin1();
    request.loginPassword = frmEthPass->editPass->text().toLatin1();

    QString error;
    if (!m_sender(row, Config::buildRequest(request), &error)) {
        MessageBox::show(
            MessageBox::Kind::Error, kTitle,
            QStringLiteral("The new network configuration could not be sent.\r%1").arg(error));
        return;
    }
    Wait::sleep(SendPauseMs);
}

void NetworkConfigDialog::btnCancelClick()
{
    reject();
}

void NetworkConfigDialog::configurationAnswered(int result)
{
    if (!isVisible())
        return;
    tag = result;
    if (m_inOK) {
        m_closeRequested = true;
        return;
    }
    reject();
}

void NetworkConfigDialog::done(int r)
{
    if (isVisible())
        formCloseQuery();
    QDialog::done(r);
}

void NetworkConfigDialog::formCloseQuery()
{
    if (InstrumentLink *f = finder())
        f->endConfigurationWait();
    const Config::ResultReport report = Config::reportFor(tag);
    if (report.show)
        MessageBox::show(report.kind, kTitle, report.text);
    if (tag == Config::Accepted)
        acceptedEffects();
}

void NetworkConfigDialog::acceptedEffects()
{
    // The instrument restarts its interface; the listed settings are no longer true.
    if (InstrumentLink *f = finder())
        f->clearReplies();
    if (frmEthDevices) {
        frmEthDevices->syncRows();
        if (frmEthDevices->gridDevices)
            frmEthDevices->gridDevices->viewport()->update();
        if (frmEthDevices->btnConfig)
            frmEthDevices->btnConfig->setEnabled(false);
        if (frmEthDevices->btnConnect)
            frmEthDevices->btnConnect->setEnabled(false);
    }
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
}
