/*
 * Simulates an instrument's Telnet console. SimTelnetServer listens on the instrument's own
 * address and port and creates one SimSession per accepted connection. Each session decodes socket
 * bytes through a TelnetCodec, logs the decoded text to the shared SimReceiveLog and splits it
 * into lines. Those lines go through a login phase and then a small command table backed by the
 * server's state, which every session of that instrument shares. The fault lines are parsed once
 * by SimTelnetFaults::parse and copied into each session, where they alter prompts, login, answers
 * and timing.
 */
#include "SimTelnet.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

SimTelnetFaults SimTelnetFaults::parse(const QStringList &lines)
{
    SimTelnetFaults f;
    for (const QString &line : lines) {
        // The key is the text before the first '='. For "slow=SYST:PRES?:500" the value splits at
        // its last ':', giving command "SYST:PRES?" and number 500, so commands may themselves
        // contain colons.
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = line.section(QLatin1Char('='), 1);
        const QByteArray cmd = value.section(QLatin1Char(':'), 0, -2).toLatin1();
        const int number = value.section(QLatin1Char(':'), -1).toInt();
        // noanswer and drop take the whole value as the command; no number follows it.
        if (key == QLatin1String("noanswer"))
            f.noAnswer << value.toLatin1();
        else if (key == QLatin1String("slow"))
            f.slow << qMakePair(cmd, number);
        else if (key == QLatin1String("split"))
            f.split << qMakePair(cmd, number);
        else if (key == QLatin1String("drop"))
            f.drop << value.toLatin1();
        else if (key == QLatin1String("answer")) // answer=SYST:PRES?:7, the text after the last ':'
            f.answer << qMakePair(cmd, value.section(QLatin1Char(':'), -1).toLatin1());
        else if (key == QLatin1String("lfcr"))
            f.lfCr = true;
        else if (key == QLatin1String("prompt-trailing"))
            f.promptTrailing = true;
        else if (key == QLatin1String("lowercase-prompt"))
            f.lowercasePrompt = true;
        else if (key == QLatin1String("refuse-login"))
            f.refuseLogin = true;
        else if (key == QLatin1String("no-password-prompt"))
            f.noPasswordPrompt = true;
        else if (key == QLatin1String("module-refuses"))
            f.moduleRefuses = true;
        else if (key == QLatin1String("no-ttype"))
            f.askTerminalType = false;
        else
            std::fprintf(stderr, "vg7100-sim: unknown fault '%s'\n", qPrintable(line));
    }
    return f;
}

SimReceiveLog::SimReceiveLog(const QString &path)
{
    // An empty path leaves m_file empty, so append writes to standard output instead.
    if (path.isEmpty())
        return;
    m_file = std::make_unique<QFile>(path);
    // Unbuffered, so each line is in the file as soon as append writes it; if opening fails the
    // log falls back to standard output.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        m_file.reset();
}

SimReceiveLog::~SimReceiveLog() = default;

void SimReceiveLog::append(const QString &instrument, const QByteArray &bytes)
{
    // One line per received chunk: the instrument, a tab, the bytes percent-encoded.
    const QByteArray line = instrument.toLatin1() + '\t' + bytes.toPercentEncoding() + '\n';
    // Percent-encoding means a tab or line end received from a client never breaks the log's line
    // structure; without a file each line is flushed to standard output at once.
    if (m_file)
        m_file->write(line);
    else
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout),
            std::fflush(stdout);
}

namespace {

// One Telnet session: the login dialogue, then commands.
class SimSession : public QObject
{
public:
    // The socket is the session's parent, so the session is deleted with the socket, which deletes
    // itself on disconnect.
    SimSession(QTcpSocket *socket, SimTelnetServer *server, const SimTelnetFaults &faults,
               SimReceiveLog *log)
        : QObject(socket), m_socket(socket), m_server(server), m_faults(faults), m_log(log)
    {
        // Decoded text goes to received and outgoing bytes are written to the socket while it
        // still exists; the last callback ignores its input.
        m_codec = std::make_unique<TelnetCodec>(
            TelnetCodec::Role::Server,
            TelnetCodec::Callbacks {[this](const QByteArray &text) { received(text); },
                                    [this](const QByteArray &bytes) {
                                        if (m_socket)
                                            m_socket->write(bytes);
                                    },
                                    {},
                                    [](const QByteArray &) {}});
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this,
                [this] { m_codec->receive(m_socket->readAll()); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The terminal-type request goes out before the login prompt unless the no-ttype fault is
        // set.
        if (m_faults.askTerminalType)
            m_codec->requestTerminalType();
        prompt("LOGIN: ");
    }

private:
    enum class Phase { User, Password, LoggedIn };

    void prompt(const char *text)
    {
        // With both lowercase-prompt and prompt-trailing, "LOGIN: " goes out as "login: " followed
        // by CR LF.
        QByteArray p(text);
        if (m_faults.lowercasePrompt)
            p = p.toLower();
        if (m_faults.promptTrailing)
            p += "\r\n";
        m_codec->send(p);
    }

    void received(const QByteArray &text)
    {
        // Each decoded chunk is logged whole, under the instrument's section name, before it is
        // split into lines.
        m_log->append(m_server->instrument().section, text);
        for (char c : text) {
            // A form feed is a command of its own at once, even in the middle of a line; the
            // characters already gathered stay in m_line.
            if (c == '\f') {
                command(QByteArray(1, c));
            } else if (c == '\r' || c == '\n') {
                // CR or LF ends a line and empty lines are skipped, so CR LF yields a single
                // command.
                if (!m_line.isEmpty())
                    command(std::exchange(m_line, QByteArray()));
            } else {
                m_line += c;
            }
            // Stops once a command has closed the socket, so bytes after a dropped command or a
            // refused login are not handled.
            if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    void command(const QByteArray &line)
    {
        switch (m_phase) {
        case Phase::User:
            // Any name is taken here; it is checked only together with the password.
            m_user = line;
            m_phase = Phase::Password;
            // With no-password-prompt the session still waits for a password line; only the prompt
            // is left out.
            if (!m_faults.noPasswordPrompt)
                prompt("PASSWORD: ");
            return;
        case Phase::Password:
            // refuse-login closes the line even for the right name and password; with
            // passwordDisabled any password line passes, but one must still arrive.
            if (m_faults.refuseLogin || m_user != m_server->instrument().user
                || (!m_server->instrument().passwordDisabled
                    && line != m_server->instrument().password)) {
                m_socket->abort(); // a wrong login closes the line at once
                return;
            }
            // No prompt or greeting follows a good login; the next line is already a command.
            m_phase = Phase::LoggedIn;
            return;
        case Phase::LoggedIn:
            break;
        }
        // drop matches the exact line and comes before respond, so a dropped command changes no
        // state.
        if (m_faults.drop.contains(line)) {
            m_socket->abort();
            return;
        }
        // respond always runs, so a setting still takes effect when its answer is overridden; the
        // last matching answer entry wins.
        QByteArray answer = respond(line);
        for (const auto &a : m_faults.answer)
            if (a.first == line)
                answer = a.second;
        // A null answer sends nothing; lfCr turns the line end round to LF CR.
        if (answer.isNull() || m_faults.noAnswer.contains(line))
            return;
        send(line, answer + (m_faults.lfCr ? "\n\r" : "\r\n"));
    }

    void send(const QByteArray &line, const QByteArray &bytes)
    {
        int delay = 0;
        // For both slow and split the last matching entry wins.
        for (const auto &s : m_faults.slow)
            if (s.first == line)
                delay = s.second;
        int chunk = 0;
        for (const auto &s : m_faults.split)
            if (s.first == line)
                chunk = s.second;
        // With chunk 4 and delay 0, a ten-byte answer goes out as bytes 0-3 at once, 4-7 after 40
        // ms and 8-9 after 80 ms.
        if (chunk <= 0) {
            later(delay, bytes);
            return;
        }
        // Pieces far enough apart to arrive as separate chunks.
        for (int at = 0, n = 0; at < bytes.size(); at += chunk, ++n)
            later(delay + 40 * n, bytes.mid(at, chunk));
    }

    void later(int delayMs, const QByteArray &bytes)
    {
        // flush hands the bytes to the socket right away instead of waiting for the event loop.
        if (delayMs <= 0) {
            m_codec->send(bytes);
            m_socket->flush();
            return;
        }
        // A delayed piece is dropped if by then the socket is gone or no longer connected; the
        // timer is bound to the session.
        QPointer<QTcpSocket> socket = m_socket;
        QTimer::singleShot(delayMs, this, [this, socket, bytes] {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                m_codec->send(bytes);
        });
    }

    // The instrument's answer to a command; a null array for none.
    QByteArray respond(const QByteArray &line)
    {
        // The state belongs to the server, so it outlives each session and every session of this
        // instrument sees the same settings.
        SimInstrumentState &st = m_server->state;
        const SimInstrument &in = m_server->instrument();
        // STATUS and GPSSTATUS match exactly and only in module mode; outside it they contain no
        // '?' and so get no answer.
        if (m_moduleMode) {
            if (line == "STATUS")
                return "1.05,2.31,0," + QByteArray(in.identity.dhcp ? "0" : "1");
            if (line == "GPSSTATUS")
                return "GPS: no receiver";
        }
        // After "@AT+++", "STATUS" answers "1.05,2.31,0,0" for a DHCP instrument and ends in 1
        // otherwise; "@AT---" leaves module mode.
        if (line == "@AT+++") {
            if (m_faults.moduleRefuses)
                return "Not OK";
            m_moduleMode = true;
            return "OK";
        }
        if (line == "@AT---") {
            m_moduleMode = false;
            return "OK";
        }
        // A form feed toggles local lockout and is never answered.
        if (line == "\f") {
            st.localLockout = !st.localLockout;
            return {};
        }
        // Headers are compared in upper case but values come from the original line, so
        // "inp:genl:inp ext" stores "ext" as typed and "disp:cont 7" sets contrast 7.
        const QByteArray upper = line.toUpper();
        if (upper == "*IDN?")
            return "ORVENNE," + in.identity.heading + ','
                + QByteArray::number(in.identity.serialNumber) + ",V2.14";
        if (upper == "DISP:CONT?")
            return QByteArray::number(st.contrast);
        // The comma expression stores the value and returns a null array, so setting commands get
        // no answer; a value that is not a number stores 0.
        if (upper.startsWith("DISP:CONT "))
            return st.contrast = line.mid(10).trimmed().toInt(), QByteArray();
        if (upper == "INP:GENL:INP?")
            return st.genlock;
        if (upper.startsWith("INP:GENL:INP "))
            return st.genlock = line.mid(13).trimmed(), QByteArray();
        if (upper.startsWith("SYST:PRES:NAME? ")) {
            const int n = line.mid(16).trimmed().toInt();
            // Names are numbered 1 to 6: "SYST:PRES:NAME? 3" answers "Pluge", while 0 or 7 answers
            // the out-of-range error.
            return n >= 1 && n <= 6 ? st.presetNames[n - 1]
                                    : QByteArray("-222,\"Data out of range\"");
        }
        if (upper == "SYST:PRES?")
            return QByteArray::number(st.preset);
        if (upper.startsWith("SYST:PRES:REC "))
            return st.preset = line.mid(14).trimmed().toInt(), QByteArray();
        // Any other query gets the undefined-header error; any other non-query gets no answer.
        if (line.contains('?'))
            return "-113,\"Undefined header\"";
        return {};
    }

    // A QPointer, so the codec callback and delayed sends see null once the socket has been
    // deleted.
    QPointer<QTcpSocket> m_socket;
    SimTelnetServer *m_server;
    SimTelnetFaults m_faults;
    SimReceiveLog *m_log;
    std::unique_ptr<TelnetCodec> m_codec;
    Phase m_phase = Phase::User;
    QByteArray m_user;
    QByteArray m_line;
    bool m_moduleMode = false;
};

} // namespace

SimTelnetServer::SimTelnetServer(const SimInstrument &instrument, SimReceiveLog *log,
                                 QObject *parent)
    : QObject(parent)
    , m_instrument(instrument)
    , m_faults(SimTelnetFaults::parse(instrument.telnetFaults))
    , m_log(log)
{
}

bool SimTelnetServer::listen(QString &error)
{
    m_server = new QTcpServer(this);
    const InstrumentEntry &r = m_instrument.identity;
    // Binds only the instrument's own address, so the host must already carry that address.
    const QHostAddress address(QString::fromLatin1(Discovery::dottedQuad(r.ip).toLatin1()));
    if (!m_server->listen(address, static_cast<quint16>(r.telnetPort))) {
        error = m_server->errorString();
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &SimTelnetServer::acceptSession);
    return true;
}

namespace {

int prefixLength(const std::array<uint8_t, 4> &mask)
{
    int bits = 0;
    for (uint8_t b : mask)
        bits += __builtin_popcount(b);
    return bits;
}

} // namespace

bool SimTelnetServer::reconfigure(const SimInstrument &instrument, bool takeAddress, QString &error)
{
    // Only a new IP address or Telnet port moves the listener; all other settings apply at once
    // through m_instrument.
    const bool moved = instrument.identity.ip != m_instrument.identity.ip
        || instrument.identity.telnetPort != m_instrument.identity.telnetPort;
    m_instrument = instrument;
    if (!moved)
        return true;
    // QTcpServer is the parent of the sockets it accepted, so deleting it also ends the sessions
    // open on the old address.
    delete m_server;
    m_server = nullptr;
    // Returns directly on success, or when no address may or can be added; after a failed listen
    // m_server exists but is not listening, giving false.
    if (listen(error) || !takeAddress || instrument.interface.isEmpty())
        return m_server && m_server->isListening();
    // The instrument took an address its segment does not have yet: give it to the segment.
    const InstrumentEntry &r = instrument.identity;
    QProcess::execute(
        QStringLiteral("ip"),
        {QStringLiteral("addr"), QStringLiteral("add"),
         QStringLiteral("%1/%2").arg(Discovery::dottedQuad(r.ip)).arg(prefixLength(r.subnetMask)),
         QStringLiteral("dev"), instrument.interface});
    // listen creates a new QTcpServer, so the one that failed is removed first.
    delete m_server;
    m_server = nullptr;
    return listen(error);
}

bool SimTelnetServer::sessionActive() const
{
    return m_sessions > 0;
}

void SimTelnetServer::acceptSession()
{
    // Takes every pending connection per signal, since several may arrive at once.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_sessions;
        // The count drops when the socket is destroyed, which also destroys the session parented
        // to it.
        connect(socket, &QObject::destroyed, this, [this] { --m_sessions; });
        new SimSession(socket, this, m_faults, m_log);
    }
}
