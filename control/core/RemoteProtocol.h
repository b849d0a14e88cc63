#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The remote-control contract without the socket: which command a text is, how a CONNECT text
// is cut into its fields, how requests and replies are framed, and the result codes.
namespace Remote {

// The socket's name, the same for the program and its command-line client.
inline constexpr char ServerName[] = "ORV_VG7100_CMD_Line_Util";

// Result codes. The codes 200 to 208 keep their historic meaning; the two codes from 400 up are
// ours, for texts the program will not carry out.
enum class Result : uint32_t {
    Connected = 200, // CONNECT: logged in, read back
    NoSuchInstrument = 201, // CONNECT: no instrument found has that address
    AlreadyConnected = 202, // CONNECT: searched and selected, but a connection was open
    LoginFailed = 203, // CONNECT: the instrument closed the connection at the login
    ConnectError = 204, // CONNECT: the connection could not be opened
    Closed = 205, // DISCONNECT: closed; CMD: there is no connection
    NotConnected = 206, // DISCONNECT: there was no connection
    CommandSent = 207, // CMD: sent, not a query
    QuerySent = 208, // CMD: query sent, its answer kept for ATOM
    NotACommand = 400, // none of the four commands
    TooLong = 413, // longer than MaxCommandText; refused, never cut
};

// The number a result code travels as.
constexpr uint32_t codeOf(Result result)
{
    return static_cast<uint32_t>(result);
}

// The longest command text the historic contract could carry (an atom name).
inline constexpr int MaxCommandText = 254;
// Credentials are kept in fields of this size; longer ones are cut.
inline constexpr int MaxCredential = 16;
// ATOM numbers start here, far above any result code; 0 stands for an empty answer.
inline constexpr uint32_t FirstAtom = 0xC000;
inline constexpr uint32_t LastAtom = 0xFFFF;

enum class Command { Connect, Disconnect, Cmd, Atom, None };

// Decides by the first characters, case-sensitive, tested in the order CONNECT, DISCONNECT,
// CMD|, ATOM: any text that begins with "CONNECT" is a CONNECT.
Command recognise(const QByteArray &text);

struct ConnectFields
{
    QByteArray address;
    QByteArray user;
    QByteArray password;
};

// Cuts "CONNECT|address|user|password". The eighth character is taken as the separator
// without looking at it; the address ends at the first "|" after it, the user name at the
// next one, and the password is everything after that, "|" included. A missing separator
// ends its field at the end of the text.
ConnectFields cutConnect(const QByteArray &text);

// The ATOM number that follows `previous` (0 before the first), wrapping within the atom range.
uint32_t nextAtom(uint32_t previous);

// --- Framing ---------------------------------------------------------------------------------
// Request: a 4-byte big-endian length, then that many bytes of command text.
// Reply:   a 4-byte big-endian code, a 4-byte big-endian length, then that many bytes of text
//          (the kept answer for ATOM; empty for every other reply).

// A request body above this size is not read at all: the connection is closed after a TooLong
// reply, because the stream cannot be trusted to be ours.
inline constexpr uint32_t MaxRequestBody = 64 * 1024;
// A reply text above this size is taken as a broken stream by the client.
inline constexpr uint32_t MaxReplyText = 16 * 1024 * 1024;

QByteArray encodeRequest(const QByteArray &text);
QByteArray encodeReply(uint32_t code, const QByteArray &text = {});

struct Reply
{
    uint32_t code = 0;
    QByteArray text;
};

// Gathers a byte stream and cuts whole frames out of it, as they complete.
class RequestReader
{
public:
    enum class Status { NeedMore, Request, Oversized };
    // Appends bytes; call Next() until it returns NeedMore.
    void feed(const QByteArray &bytes) { m_buffer += bytes; }
    // Request: `text` holds the next request. Oversized: the stream is no longer usable.
    Status next(QByteArray &text);

private:
    QByteArray m_buffer;
};

class ReplyReader
{
public:
    void feed(const QByteArray &bytes) { m_buffer += bytes; }
    // The next whole reply, or nothing yet. Broken() tells a stream that can never complete.
    std::optional<Reply> next();
    bool broken() const { return m_broken; }

private:
    QByteArray m_buffer;
    bool m_broken = false;
};

// --- Where the socket lives ------------------------------------------------------------------

// The directory for the socket: $XDG_RUNTIME_DIR when set to an absolute path, otherwise a
// private directory of the user's under /tmp.
QString socketDirectory(const QByteArray &xdgRuntimeDir, uint32_t uid);
QString socketPath(const QByteArray &xdgRuntimeDir, uint32_t uid);

// Facts about the socket directory as lstat() reports them.
struct DirectoryFacts
{
    bool exists = false;
    bool isDirectory = false; // a real directory, not a symbolic link to one
    uint32_t owner = 0;
    uint32_t mode = 0; // permission bits
};

// Empty when the directory is fit to hold the socket for uid, else the reason it is not:
// another user's directory, or one that others may enter, could hand the socket (and the
// passwords sent through it) to someone else.
QString checkPrivateDirectory(const DirectoryFacts &facts, uint32_t uid);

// What the file system says of dir itself (a link is not followed).
DirectoryFacts readDirectoryFacts(const QString &dir);

// Only the program's own user may drive it.
inline bool peerAllowed(uint32_t peerUid, uint32_t ownUid)
{
    return peerUid == ownUid;
}

// One line describing a code, for the client's messages and its help.
QString describe(Command command, uint32_t code);

} // namespace Remote
