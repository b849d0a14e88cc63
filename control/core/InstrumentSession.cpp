/*
 * Runs connect, login, read-back and disconnect on an InstrumentLink for both the user and
 * scripts, and reports progress only through signals. connectSelected and connectToAddress both
 * lead into attemptConnect and then openAndLogin. A user's connect shows message boxes and sends a
 * longer wake-up; a script's connect shows none. The failure paths that end the session go through
 * endSession, which closes the line if it is still up, sets the selected row to state 1 and emits
 * disconnected. readBack is a fixed 17-step query sequence whose waits let other handlers run, so
 * the table can change while it runs.
 */
#include "InstrumentSession.h"

#include "InstrumentLink.h"
#include "MessageBox.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace {

const QString kTitle = QStringLiteral("Zentrol");

// The local date in the locale's short format, then a 24-hour time, for log lines.
QString nowText()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QLocale().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + now.time().toString(QStringLiteral("HH:mm:ss"));
}

// The position of the instrument's genlock answer in this list is the index that genlockRead
// carries.
const QList<QByteArray> kGenlockAnswers = {"A", "B", "A_B", "SDI", "INTERNAL", "GPS", "Internal2"};
constexpr int PresetCount = 6;

} // namespace

InstrumentSession::InstrumentSession(InstrumentLink *link, QObject *parent)
    : QObject(parent), m_link(link)
{
    // Placeholder identity until a read-back parses the real one.
    parseIdentity("Unknown.,Unknown.,Unknown.,Unknown.", m_info);
    // However the line ended, the windows go back to the disconnected program.
    connect(m_link, &InstrumentLink::sessionEnded, this, &InstrumentSession::endSession);
}

void InstrumentSession::beginUserConnect()
{
    emit logLine(QStringLiteral("User connect. ") + nowText());
    emit statusText(QStringLiteral("Connecting..."));
    emit connectStarted(ConnectOrigin::User);
}

void InstrumentSession::abandonUserConnect()
{
    emit statusText(QString());
}

ConnectOutcome InstrumentSession::connectToAddress(const QString &address, const QByteArray &user,
                                                   const QByteArray &password)
{
    emit statusText(QStringLiteral("Connecting... (Command line)"));
    emit connectStarted(ConnectOrigin::Script);
    // A fresh search runs first so the address is matched against the current table. The first row
    // whose IP address equals it is selected and connected.
    m_link->search();
    // Stays NoInstrument when no row matches, including when the search finds nothing.
    ConnectOutcome outcome = ConnectOutcome::NoInstrument;
    for (int row = 0; row < m_link->entryCount(); ++row) {
        if (m_link->ipAddress(row) == address) {
            m_link->select(row);
            outcome = attemptConnect(user, password, ConnectOrigin::Script);
            break;
        }
    }
    emit connectFinished(outcome, ConnectOrigin::Script);
    return outcome;
}

ConnectOutcome InstrumentSession::connectSelected(const QByteArray &user,
                                                  const QByteArray &password)
{
    // No search or selection here: the row already selected in the list is used.
    const ConnectOutcome outcome = attemptConnect(user, password, ConnectOrigin::User);
    emit statusText(QString());
    emit connectFinished(outcome, ConnectOrigin::User);
    return outcome;
}

ConnectOutcome InstrumentSession::attemptConnect(const QByteArray &user, const QByteArray &password,
                                                 ConnectOrigin origin)
{
    // An open line is checked first, so a connect while connected reports AlreadyConnected even if
    // the selection is gone.
    if (m_link->isConnected())
        return ConnectOutcome::AlreadyConnected;
    if (!m_link->hasEntry(m_link->selected()))
        return ConnectOutcome::NoInstrument;
    // The login is stored on the selected row before opening, because openAndLogin takes no
    // credentials.
    m_link->setLogin(m_link->selected(), user, password);
    return openAndLogin(origin);
}

ConnectOutcome InstrumentSession::openAndLogin(ConnectOrigin origin)
{
    const bool user = origin == ConnectOrigin::User;
    m_link->stampTx();
    QString error; // the system's reason; it never holds the login
    // Both origins end the session on failure. Only the user is told, and only then are the link's
    // components reset.
    if (!m_link->openTelnet(&error)) {
        if (user) {
            MessageBox::show(MessageBox::Kind::Information, kTitle,
                             QStringLiteral("The socket was reset.\r\rPlease re-connect."));
            m_link->resetComponents();
        }
        endSession();
        return ConnectOutcome::OpenFailed;
    }
    m_link->waitForLogin();
    m_link->markLoginDone();
    QByteArray unused;
    // The wake-up differs by origin. It is sent as a non-query, and its result is ignored.
    m_link->transmit(user ? "\r\r\r\n\n\n" : "\r\r\r", unused, false);
    // Processing events lets a line closed by the instrument show up before isConnected is read.
    QCoreApplication::processEvents();
    const bool up = m_link->isConnected();
    emit loginAnswered(up);
    if (!up) {
        if (user)
            MessageBox::show(MessageBox::Kind::Error, kTitle,
                             QStringLiteral("Incorrect username or password."));
        endSession();
        return ConnectOutcome::LoginRefused;
    }
    // The row is saved before readBack, because the table may change during it.
    const int row = m_link->selected();
    m_link->setState(row, 2); // busy: we hold its session
    readBack();
    // The read-back's waits run other handlers: an accepted configuration empties the table.
    // Without its row there is no instrument to name, so the connect failed.
    const bool listed = m_link->hasEntry(row);
    // A script's connect shows no messages. Here a row that is still listed counts as Connected
    // without the line being checked again; only a vanished row gives Lost.
    if (!user) {
        if (!listed) {
            endSession();
            return ConnectOutcome::Lost;
        }
        emit connected(m_link->name(row), origin);
        m_link->clearAnswer();
        return ConnectOutcome::Connected;
    }
    ConnectOutcome outcome = ConnectOutcome::Connected;
    // The user's path needs both the row and a live line. A vanished row also ends the session; a
    // dropped line with the row still listed only resets the components.
    if (listed && m_link->isConnected()) {
        MessageBox::show(MessageBox::Kind::Information, kTitle, QStringLiteral("Connected."));
        emit connected(m_link->name(row), origin);
    } else {
        if (!listed)
            endSession();
        m_link->resetComponents();
        MessageBox::show(MessageBox::Kind::Warning, kTitle,
                         QStringLiteral("Could not connect.\r\rPlease try again."));
        outcome = ConnectOutcome::Lost;
    }
    m_link->clearAnswer();
    return outcome;
}

void InstrumentSession::disconnectByUser()
{
    emit logLine(QStringLiteral("User disconnect. ") + nowText());
    m_link->closeTelnet();
    endSession();
    m_link->resetComponents();
    emit statusText(QString());
}

void InstrumentSession::disconnectByScript()
{
    m_link->closeTelnet();
    endSession();
}

void InstrumentSession::endSession()
{
    if (m_link->isConnected())
        m_link->closeTelnet();
    // Puts the selected row back to state 1, the counterpart of the 2 set after login.
    m_link->setState(m_link->selected(), 1);
    emit disconnected();
}

bool InstrumentSession::ask(const QByteArray &command, QByteArray &answer)
{
    return m_link->transmit(command, answer, true);
}

// Only an integer answer is reported; a failed or non-numeric answer emits nothing.
void InstrumentSession::askContrast()
{
    QByteArray answer;
    bool isInt = false;
    if (ask("DISP:CONT?\n", answer)) {
        const int v = answer.toInt(&isInt);
        if (isInt)
            emit contrastRead(v);
    }
}

void InstrumentSession::readBack()
{
    emit readBackStarted();
    // Resetting m_step makes each read-back emit steps 1 to ReadBackSteps again.
    m_step = 0;
    auto step = [this] { emit readBackStep(++m_step); };
    QByteArray answer;
    step(); // 1
    Wait::sleep(1000);
    step(); // 2
    // This first identity answer is discarded; identity is parsed only from the two later queries.
    ask("*IDN?\n", answer);
    step(); // 3
    askContrast();
    step(); // 4
    if (ask("INP:GENL:INP?\n", answer))
        emit genlockRead(indexOfText(answer, kGenlockAnswers));
    step(); // 5
    emit presetsCleared();
    // Each of the presets gets a list item, with "Unknown" when its query fails. The list
    // therefore always has PresetCount items, and item n-1 is preset n.
    for (int n = 1; n <= PresetCount; ++n) {
        const QByteArray prefix = "Preset " + QByteArray::number(n) + " - ";
        const bool ok = ask("SYST:PRES:NAME? " + QByteArray::number(n) + "\n", answer);
        emit presetNameRead(QString::fromLatin1(prefix + (ok ? answer : "Unknown")));
        step(); // 6..11
    }
    askContrast();
    step(); // 12
    for (int i = 0; i < 2; ++i) {
        if (ask("*IDN?\n", answer)) {
            parseIdentity(answer, m_info);
            emit instrumentInfoChanged(m_info);
        }
        step(); // 13, 14
    }
    if (ask("SYST:PRES?\n", answer)) {
        bool isInt = false;
        const int p = answer.toInt(&isInt);
        // Presets are numbered from 1, so p is shifted to a 0-based index: p = 3 gives 2, and p =
        // 0 gives -1 for none. Values outside 0 to PresetCount are ignored.
        if (isInt && p >= 0 && p <= PresetCount)
            emit currentPresetRead(p - 1);
    }
    step(); // 15
    m_link->transmit("\r\r\r", answer, false);
    // Only when module command mode is entered are STATUS and GPSSTATUS asked. The STATUS answer
    // is wrapped in "RX: " and a trailing space before it is parsed.
    if (m_link->moduleCommandMode(true) == ModuleModeResult::Ok) {
        ask("STATUS\r", answer);
        parseModuleStatus("RX: " + answer + " ", m_info);
        emit instrumentInfoChanged(m_info);
        ask("GPSSTATUS\r", answer);
    }
    step(); // 16
    // Command mode is left, and a final wake-up is sent, whether or not entering it worked.
    m_link->moduleCommandMode(false);
    m_link->transmit("\r\r\r", answer, false);
    step(); // 17
    emit readBackFinished();
}
