/*
 * Wraps libtelnet for one instrument session in either role. receive() hands wire bytes to
 * telnet_recv, which calls back into handle() synchronously; handle() gathers text in m_pending
 * and passes outgoing bytes straight to the send callback. The only option negotiated is the
 * terminal type: the client answers the server's request with m_terminalType, and the server
 * reports what the client sent. TelnetText holds the text rules for prompts, answer endings and
 * module-mode replies.
 */
#include "TelnetCodec.h"

#include <libtelnet.h>

namespace {

// The client reports its terminal type when asked and refuses every other option; the
// server side (simulated instruments) asks for the terminal type.
const telnet_telopt_t kClientOptions[] = {
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};
const telnet_telopt_t kServerOptions[] = {
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

} // namespace

TelnetCodec::TelnetCodec(Role role, Callbacks callbacks, QByteArray terminalType)
    : m_role(role), m_cb(std::move(callbacks)), m_terminalType(std::move(terminalType))
{
    // `this` is libtelnet's user pointer, which is why copying is deleted. A null result from
    // telnet_init turns every later call into a no-op.
    m_telnet = telnet_init(role == Role::Client ? kClientOptions : kServerOptions,
                           &TelnetCodec::eventHandler, 0, this);
}

TelnetCodec::~TelnetCodec()
{
    if (m_telnet)
        telnet_free(m_telnet);
}

void TelnetCodec::receive(const QByteArray &bytes)
{
    if (!m_telnet || bytes.isEmpty())
        return;
    // Events fire during telnet_recv; each data event appends here, and everything is delivered
    // afterwards as one call.
    m_pending.clear();
    telnet_recv(m_telnet, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!m_pending.isEmpty() && m_cb.data) {
        // Delivered from a local, so a receive() called from inside the callback cannot change the
        // text being handed out.
        const QByteArray text = std::move(m_pending);
        m_pending.clear();
        m_cb.data(text);
    }
}

void TelnetCodec::send(const QByteArray &text)
{
    if (m_telnet && !text.isEmpty())
        telnet_send(m_telnet, text.constData(), static_cast<size_t>(text.size()));
}

void TelnetCodec::requestTerminalType()
{
    if (m_telnet && m_role == Role::Server)
        telnet_negotiate(m_telnet, TELNET_DO, TELNET_TELOPT_TTYPE);
}

void TelnetCodec::eventHandler(telnet_t *, telnet_event_t *event, void *user)
{
    static_cast<TelnetCodec *>(user)->handle(event);
}

void TelnetCodec::handle(telnet_event_t *ev)
{
    switch (ev->type) {
    case TELNET_EV_DATA:
        m_pending.append(ev->data.buffer, static_cast<qsizetype>(ev->data.size));
        break;
    case TELNET_EV_SEND:
        if (m_cb.send)
            m_cb.send(QByteArray(ev->data.buffer, static_cast<qsizetype>(ev->data.size)));
        break;
    case TELNET_EV_WILL:
        // The client agreed to the terminal-type option; the server now sends the request for its
        // name.
        if (m_role == Role::Server && ev->neg.telopt == TELNET_TELOPT_TTYPE)
            telnet_ttype_send(m_telnet);
        break;
    case TELNET_EV_TTYPE:
        if (m_role == Role::Client && ev->ttype.cmd == TELNET_TTYPE_SEND)
            telnet_ttype_is(m_telnet, m_terminalType.constData());
        else if (m_role == Role::Server && ev->ttype.cmd == TELNET_TTYPE_IS && m_cb.terminalType)
            m_cb.terminalType(QByteArray(ev->ttype.name ? ev->ttype.name : ""));
        break;
    case TELNET_EV_ERROR:
        if (m_cb.error)
            m_cb.error(
                QString::fromLatin1(ev->error.msg ? ev->error.msg : "Telnet protocol error"));
        break;
    default:
        break;
    }
}

namespace TelnetText {

namespace {
bool endsWithPrompt(const QByteArray &chunk, const char *prompt)
{
    const qsizetype n = static_cast<qsizetype>(qstrlen(prompt));
    // The tail is upper-cased before it is compared, so the prompt constants must be upper case:
    // "login: " matches, but "Login: x" does not.
    return chunk.size() >= n && chunk.right(n).toUpper() == prompt;
}
} // namespace

bool isLoginPrompt(const QByteArray &chunk)
{
    return endsWithPrompt(chunk, "LOGIN: ");
}

bool isPasswordPrompt(const QByteArray &chunk)
{
    return endsWithPrompt(chunk, "PASSWORD: ");
}

bool appendChunk(QByteArray &answer, const QByteArray &chunk)
{
    answer += chunk;
    // The whole answer is checked, so a pair split across chunks ("abc\r" then "\n") still
    // completes it.
    if (answer.endsWith("\r\n") || answer.endsWith("\n\r")) {
        answer.chop(2);
        return true;
    }
    return false;
}

ModuleModeResult classifyModuleAnswer(const QByteArray &answer)
{
    // Tested first because "Not OK" also contains "OK". Both tests are case-sensitive, and
    // NoAnswer is never returned here.
    if (answer.contains("Not OK"))
        return ModuleModeResult::Refused;
    if (answer.contains("OK"))
        return ModuleModeResult::Ok;
    return ModuleModeResult::Error;
}

QString formatMs(double ms)
{
    // For example, 0.1 + 0.2 prints as "0.3", and 1.5 as "1.5".
    return QString::number(ms, 'g', 15);
}

} // namespace TelnetText
