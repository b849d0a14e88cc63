#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

struct telnet_t;
union telnet_event_t;

// The Telnet protocol around an instrument session, without the socket: bytes from the wire go
// in through Receive(), the instrument's own text comes out through the data callback, and
// everything for the wire comes out through the send callback.
class TelnetCodec
{
public:
    enum class Role { Client, Server };

    struct Callbacks
    {
        std::function<void(const QByteArray &)> data; // text, Telnet commands removed
        std::function<void(const QByteArray &)> send; // bytes for the wire
        std::function<void(const QString &)> error; // a broken protocol stream
        std::function<void(const QByteArray &)> terminalType; // server: what the client reported
    };

    TelnetCodec(Role role, Callbacks callbacks, QByteArray terminalType = "dumb");
    ~TelnetCodec();
    TelnetCodec(const TelnetCodec &) = delete;
    TelnetCodec &operator=(const TelnetCodec &) = delete;

    // Feeds received bytes; all text they carry is delivered as one Data call.
    void receive(const QByteArray &bytes);
    // Sends text, doubling any IAC byte.
    void send(const QByteArray &text);
    // Server: asks the client for its terminal type.
    void requestTerminalType();

private:
    static void eventHandler(telnet_t *telnet, telnet_event_t *event, void *user);
    void handle(telnet_event_t *event);

    Role m_role;
    Callbacks m_cb;
    QByteArray m_terminalType;
    telnet_t *m_telnet = nullptr;
    QByteArray m_pending; // text gathered from one Receive()
};

// The text rules of an instrument session.
// The module command-mode codes.
enum class ModuleModeResult : int {
    Ok = 512,
    NoAnswer = 514,
    Refused = 515,
    Error = 0,
};

namespace TelnetText {

// The instrument's prompts, recognised only at the very end of a chunk, in any letter case.
bool isLoginPrompt(const QByteArray &chunk);
bool isPasswordPrompt(const QByteArray &chunk);

// Appends a chunk to the collected answer. When the answer then ends with CR LF or LF CR,
// removes that pair and returns true: the answer is complete.
bool appendChunk(QByteArray &answer, const QByteArray &chunk);

// The answer to "@AT+++" / "@AT---": 515 refused ("Not OK"), 512 accepted ("OK"), else 0.
ModuleModeResult classifyModuleAnswer(const QByteArray &answer);

// Milliseconds in the shortest general form with up to 15 significant digits.
QString formatMs(double ms);

} // namespace TelnetText
