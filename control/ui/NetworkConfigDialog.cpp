/*
 * Edits the network setup of the instrument at the link's selected row: its name, a new login,
 * DHCP or fixed addresses, and the telnet port. Each show refills the fields from that entry. OK
 * checks the input, asks for the current login, and sends the built request through m_sender. The
 * instrument's answer arrives through configurationAnswered, which closes the dialog. Closing
 * reports the answer and, when it was accepted, clears the link's entries. m_inOK and
 * m_closeRequested keep an answer that arrives inside OK's nested message loops from closing the
 * dialog under that handler. execute returns the last answer code rather than exec's result.
 */
#include "NetworkConfigDialog.h"

#include "ConfigProtocol.h"
#include "InstrumentLink.h"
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

// True only when the user answers Yes; any other way of closing the box counts as No.
bool confirm(const QString &text)
{
    return MessageBox::show(MessageBox::Kind::Confirmation, kTitle, text)
        == MessageBox::Answer::Yes;
}

// The length cap limits characters, not values: a three-character octet box still accepts 999, and
// parseOctet rejects it later.
QLineEdit *edit(QWidget *parent, int maxLength, bool password = false)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

NetworkConfigDialog::NetworkConfigDialog(InstrumentLink *link, LoginPrompt askLogin,
                                         QWidget *parent)
    : QDialog(parent), m_link(link), m_askLogin(std::move(askLogin))
{
    setWindowTitle(QStringLiteral("Instrument Configuration."));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    buildControls();
    setFixedSize(320, 500);
    // Requests go out through m_sender, which by default forwards the row, the built bytes and the
    // error text to the link's sendConfiguration.
    m_sender = [this](int index, const QByteArray &request, QString *error) {
        return m_link->sendConfiguration(index, request, error);
    };
    // Answers from the instrument reach the dialog only through this connection.
    connect(m_link, &InstrumentLink::configurationAnswered, this,
            &NetworkConfigDialog::configurationAnswered);
    nameWidgets();
}

void NetworkConfigDialog::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildIdentity());
    layout->addWidget(buildUser());
    layout->addWidget(buildNetwork());
    layout->addWidget(buildTelnet());
    layout->addStretch();

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &NetworkConfigDialog::sendRequest);
    connect(m_cancelButton, &QPushButton::clicked, this, &NetworkConfigDialog::reject);
    connect(m_dhcpCheck, &QCheckBox::toggled, this, &NetworkConfigDialog::applyDhcp);
    connect(m_noPasswordCheck, &QCheckBox::toggled, this, &NetworkConfigDialog::applyNoPassword);
}

QGroupBox *NetworkConfigDialog::buildIdentity()
{
    m_identityGroup = new QGroupBox(QStringLiteral("Instrument Identity."), this);
    auto *grid = new QVBoxLayout(m_identityGroup);
    m_nameEdit = edit(m_identityGroup, Config::NameSize);
    m_macLabel = new QLabel(QStringLiteral("Device MAC address: "), m_identityGroup);
    grid->addWidget(m_nameEdit);
    grid->addWidget(m_macLabel);
    return m_identityGroup;
}

QGroupBox *NetworkConfigDialog::buildUser()
{
    m_loginGroup = new QGroupBox(QStringLiteral("Instrument User Configuration."), this);
    auto *grid = new QGridLayout(m_loginGroup);
    m_userEdit = edit(m_loginGroup, Config::LoginSize);
    m_passwordEdit = edit(m_loginGroup, Config::LoginSize, true);
    m_passwordRepeatEdit = edit(m_loginGroup, Config::LoginSize, true);
    m_noPasswordCheck = new QCheckBox(QStringLiteral("Disable password."), m_loginGroup);
    grid->addWidget(new QLabel(QStringLiteral("User name.:"), m_loginGroup), 0, 0);
    grid->addWidget(m_userEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password.:"), m_loginGroup), 1, 0);
    grid->addWidget(m_passwordEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Retype Password.:"), m_loginGroup), 2, 0);
    grid->addWidget(m_passwordRepeatEdit, 2, 1);
    grid->addWidget(m_noPasswordCheck, 3, 1);
    return m_loginGroup;
}

QGroupBox *NetworkConfigDialog::buildNetwork()
{
    m_networkGroup = new QGroupBox(QStringLiteral("Network."), this);
    auto *grid = new QGridLayout(m_networkGroup);
    m_dhcpCheck = new QCheckBox(QStringLiteral("Use DHCP."), m_networkGroup);
    grid->addWidget(m_dhcpCheck, 0, 0, 1, 8);
    m_ipLabel = new QLabel(QStringLiteral("IP Address.:"), m_networkGroup);
    m_subnetLabel = new QLabel(QStringLiteral("Sub Net Mask.:"), m_networkGroup);
    m_gatewayLabel = new QLabel(QStringLiteral("Gateway.:"), m_networkGroup);
    // Pointers to the member pointers let one loop create and store all twelve boxes. The grid
    // puts the label in column 0, the boxes in columns 1, 3, 5 and 7, and the dots in 2, 4 and 6.
    // This matches the check box spanning 8 columns.
    QLineEdit **rows[3][4] = {{&m_ipEdit1, &m_ipEdit2, &m_ipEdit3, &m_ipEdit4},
                              {&m_subnetEdit1, &m_subnetEdit2, &m_subnetEdit3, &m_subnetEdit4},
                              {&m_gatewayEdit1, &m_gatewayEdit2, &m_gatewayEdit3, &m_gatewayEdit4}};
    QLabel *labels[3] = {m_ipLabel, m_subnetLabel, m_gatewayLabel};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(labels[row], row + 1, 0);
        for (int col = 0; col < 4; ++col) {
            *rows[row][col] = edit(m_networkGroup, 3);
            grid->addWidget(*rows[row][col], row + 1, 1 + col * 2);
            if (col < 3) {
                QLabel *dot = new QLabel(QStringLiteral("."), m_networkGroup);
                // Three dots per row, so indices 0..8; e.g. row 1, column 2 lands at index 5.
                m_dotLabels[static_cast<size_t>(row * 3 + col)] = dot;
                grid->addWidget(dot, row + 1, 2 + col * 2);
            }
        }
    }
    return m_networkGroup;
}

QGroupBox *NetworkConfigDialog::buildTelnet()
{
    m_telnetGroup = new QGroupBox(QStringLiteral("Telnet."), this);
    auto *row = new QHBoxLayout(m_telnetGroup);
    m_telnetPortEdit = edit(m_telnetGroup, 5);
    row->addWidget(new QLabel(QStringLiteral("Port.:"), m_telnetGroup));
    row->addWidget(m_telnetPortEdit);
    row->addStretch();
    return m_telnetGroup;
}

// Fixed order: four IP octets, then four subnet octets, then four gateway octets. fillFromEntry
// and buildAndSend both depend on this order.
std::array<QLineEdit *, 12> NetworkConfigDialog::octetBoxes() const
{
    return {m_ipEdit1,      m_ipEdit2,      m_ipEdit3,      m_ipEdit4,
            m_subnetEdit1,  m_subnetEdit2,  m_subnetEdit3,  m_subnetEdit4,
            m_gatewayEdit1, m_gatewayEdit2, m_gatewayEdit3, m_gatewayEdit4};
}

int NetworkConfigDialog::execute()
{
    // exec's own result is dropped. The caller gets m_answerCode, which fillFromEntry resets to -1
    // when it finds an entry.
    exec();
    return m_answerCode;
}

int NetworkConfigDialog::currentRow() const
{
    // -1 when no row source has been set.
    return m_rowSource ? m_rowSource() : -1;
}

const InstrumentEntry *NetworkConfigDialog::currentEntry() const
{
    const int row = currentRow();
    // Checked before indexing, because the entries can be cleared or replaced while the dialog is
    // open.
    if (!m_link->hasEntry(row))
        return nullptr;
    return &m_link->entries()[static_cast<size_t>(row)];
}

void NetworkConfigDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refilled on every show, so edits from an earlier opening are discarded.
    fillFromEntry();
}

void NetworkConfigDialog::fillFromEntry()
{
    // The acknowledgement rule compares with the list's row; supply it if nobody has.
    if (!m_link->hasSelectedRowSource())
        m_link->setSelectedRowSource(m_rowSource);
    const InstrumentEntry *entry = currentEntry();
    if (!entry)
        return;
    // Per-opening state is reset only when an entry exists; without one, the fields and the answer
    // code keep their previous values.
    m_answerCode = -1;
    m_closeRequested = false;
    m_okButton->setEnabled(true);
    m_cancelButton->setEnabled(true);
    m_nameEdit->setText(QString::fromLatin1(entry->name));
    const std::array<const std::array<uint8_t, 4> *, 3> quads {&entry->ip, &entry->subnetMask,
                                                               &entry->gateway};
    const auto boxes = octetBoxes();
    // i / 4 picks the address and i % 4 the octet; e.g. box 6 shows subnetMask[2].
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(QString::number((*quads[i / 4])[i % 4]));
    m_userEdit->clear();
    m_passwordEdit->clear();
    m_passwordRepeatEdit->clear();
    m_noPasswordCheck->setChecked(false);
    // Called directly because setChecked emits toggled only when the state actually changes.
    applyNoPassword();
    m_macLabel->setText(QStringLiteral("Device MAC address: ") + Discovery::macText(entry->mac));
    m_dhcpCheck->setChecked(entry->dhcp != 0);
    // Called directly for the same reason, so the boxes match the entry even when the check state
    // was already right.
    applyDhcp();
    m_telnetPortEdit->setText(QString::number(entry->telnetPort));
}

void NetworkConfigDialog::applyDhcp()
{
    // With DHCP on, the twelve boxes, their labels and the dots are all greyed, but they keep
    // their text.
    const bool fixed = !m_dhcpCheck->isChecked();
    for (QLineEdit *box : octetBoxes())
        box->setEnabled(fixed);
    for (QLabel *label : {m_ipLabel, m_subnetLabel, m_gatewayLabel})
        label->setEnabled(fixed);
    for (QLabel *dot : m_dotLabels)
        dot->setEnabled(fixed);
}

void NetworkConfigDialog::applyNoPassword()
{
    const bool enabled = !m_noPasswordCheck->isChecked();
    m_passwordEdit->setEnabled(enabled);
    m_passwordRepeatEdit->setEnabled(enabled);
}

void NetworkConfigDialog::sendRequest()
{
    // Message boxes and the login dialog run nested event loops; an answer arriving meanwhile
    // closes the dialog only once this handler is done with it.
    m_inOK = true;
    buildAndSend();
    m_inOK = false;
    if (m_closeRequested) {
        m_closeRequested = false;
        // reject leads to done, which reports the answer that arrived during the handler.
        reject();
    }
}

void NetworkConfigDialog::buildAndSend()
{
    const InstrumentEntry *entry = currentEntry();
    if (!entry)
        return; // nothing left to address: a search elsewhere emptied the table
    const int row = currentRow();
    Config::ConfigRequest request;
    request.mac = entry->mac;
    // A nonzero state on the entry triggers the telnet warning; declining stops without sending.
    if (entry->state != 0 && !confirm(kTelnetActive))
        return;
    // Confirmation is asked only when a new user name was typed; an empty field skips it.
    if (!m_userEdit->text().isEmpty() && !confirm(kChangeUser))
        return;
    // Compared even with Disable password checked, since the disabled edits keep any text they
    // had.
    if (m_passwordEdit->text() != m_passwordRepeatEdit->text()) {
        MessageBox::show(MessageBox::Kind::Error, kTitle, kPasswordsDiffer);
        return;
    }
    // Reached only after every confirmation and the password check have passed.
    request.id = m_link->newConfigId();
    request.name = m_nameEdit->text().toLatin1();
    request.user = m_userEdit->text().toLatin1();
    request.password = m_passwordEdit->text().toLatin1();
    request.disablePassword = m_noPasswordCheck->isChecked();
    request.dhcp = m_dhcpCheck->isChecked();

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
    legal = Config::parsePort(m_telnetPortEdit->text(), request.telnetPort) && legal;
    if (!legal) {
        MessageBox::show(MessageBox::Kind::Warning, kTitle, kIllegal);
        return;
    }

    // Without a prompt, or when its dialog is cancelled, nothing is sent.
    const std::optional<LoginAnswer> login = m_askLogin ? m_askLogin() : std::nullopt;
    if (!login)
        return;
    request.loginUser = login->user.toLatin1();
    request.loginPassword = login->password.toLatin1();

    QString error;
    if (!m_sender(row, Config::buildRequest(request), &error)) {
        MessageBox::show(
            MessageBox::Kind::Error, kTitle,
            QStringLiteral("The new network configuration could not be sent.\r%1").arg(error));
        return;
    }
    // Only after a successful send; a failed send has already returned with its error shown.
    Wait::sleep(SendPauseMs);
}

void NetworkConfigDialog::configurationAnswered(int result)
{
    // An answer while the dialog is hidden is ignored and leaves m_answerCode unchanged.
    if (!isVisible())
        return;
    m_answerCode = result;
    if (m_inOK) {
        // Inside OK's handler the close is only noted; sendRequest rejects once buildAndSend
        // returns.
        m_closeRequested = true;
        return;
    }
    reject();
}

void NetworkConfigDialog::done(int r)
{
    // The visibility check makes the report run once per opening, whether the dialog closes by
    // Cancel, by an answer or by the window's close button.
    if (isVisible())
        reportAnswer();
    QDialog::done(r);
}

void NetworkConfigDialog::reportAnswer()
{
    // The link stops waiting before any message box opens.
    m_link->endConfigurationWait();
    const Config::ResultReport report = Config::reportFor(m_answerCode);
    if (report.show)
        MessageBox::show(report.kind, kTitle, report.text);
    // Only an Accepted answer clears the list and locks the buttons.
    if (m_answerCode == static_cast<int>(Config::Result::Accepted))
        acceptedEffects();
}

void NetworkConfigDialog::acceptedEffects()
{
    // The instrument restarts its interface; the listed settings are no longer true.
    m_link->clearEntries();
    emit configurationAccepted();
    // Both buttons stay disabled until fillFromEntry enables them on the next show.
    m_okButton->setEnabled(false);
    m_cancelButton->setEnabled(false);
}

void NetworkConfigDialog::nameWidgets()
{
    // Named for what they are, so that tests and accessibility tools find them.
    m_identityGroup->setObjectName(QStringLiteral("identityGroup"));
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_macLabel->setObjectName(QStringLiteral("macLabel"));
    m_loginGroup->setObjectName(QStringLiteral("loginGroup"));
    m_userEdit->setObjectName(QStringLiteral("userEdit"));
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordRepeatEdit->setObjectName(QStringLiteral("passwordRepeatEdit"));
    m_noPasswordCheck->setObjectName(QStringLiteral("noPasswordCheck"));
    m_networkGroup->setObjectName(QStringLiteral("networkGroup"));
    m_dhcpCheck->setObjectName(QStringLiteral("dhcpCheck"));
    m_ipLabel->setObjectName(QStringLiteral("ipLabel"));
    m_subnetLabel->setObjectName(QStringLiteral("subnetLabel"));
    m_gatewayLabel->setObjectName(QStringLiteral("gatewayLabel"));
    m_ipEdit1->setObjectName(QStringLiteral("ipEdit1"));
    m_ipEdit2->setObjectName(QStringLiteral("ipEdit2"));
    m_ipEdit3->setObjectName(QStringLiteral("ipEdit3"));
    m_ipEdit4->setObjectName(QStringLiteral("ipEdit4"));
    m_subnetEdit1->setObjectName(QStringLiteral("subnetEdit1"));
    m_subnetEdit2->setObjectName(QStringLiteral("subnetEdit2"));
    m_subnetEdit3->setObjectName(QStringLiteral("subnetEdit3"));
    m_subnetEdit4->setObjectName(QStringLiteral("subnetEdit4"));
    m_gatewayEdit1->setObjectName(QStringLiteral("gatewayEdit1"));
    m_gatewayEdit2->setObjectName(QStringLiteral("gatewayEdit2"));
    m_gatewayEdit3->setObjectName(QStringLiteral("gatewayEdit3"));
    m_gatewayEdit4->setObjectName(QStringLiteral("gatewayEdit4"));
    m_telnetGroup->setObjectName(QStringLiteral("telnetGroup"));
    m_telnetPortEdit->setObjectName(QStringLiteral("telnetPortEdit"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    for (size_t i = 0; i < m_dotLabels.size(); ++i)
        m_dotLabels[i]->setObjectName(QStringLiteral("dotLabel%1").arg(i + 1));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
}
