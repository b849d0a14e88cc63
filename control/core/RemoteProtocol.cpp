/*
 * Helpers of the remote-control protocol: command recognition, cutting CONNECT into fields, atom
 * numbering, length-prefixed framing, and the socket path and directory checks. A request is a
 * 4-byte big-endian length followed by its text. A reply is a 4-byte code, a 4-byte length and its
 * text. The two reader classes buffer bytes and hand out whole frames. The path and
 * directory-check helpers work only from their arguments, so the caller supplies the environment
 * value and the uid.
 */
#include "RemoteProtocol.h"

#include <QFile>
#include <sys/stat.h>

#include <QtEndian>

namespace Remote {

Command recognise(const QByteArray &text)
{
    // The order matters: "CONNECT" wins over everything that could follow it.
    if (text.startsWith("CONNECT"))
        return Command::Connect;
    if (text.startsWith("DISCONNECT"))
        return Command::Disconnect;
    if (text.startsWith("CMD|"))
        return Command::Cmd;
    if (text.startsWith("ATOM"))
        return Command::Atom;
    return Command::None;
}

namespace {

// The part of text from `from` with `length` bytes; empty for a negative length or a start
// past the end (QByteArray::mid would take a negative length as "to the end").
QByteArray field(const QByteArray &text, qsizetype from, qsizetype length)
{
    if (length <= 0 || from >= text.size())
        return {};
    return text.mid(from, length);
}

// The index of the first "|" at or after `from`, or the text's end when there is none.
qsizetype separator(const QByteArray &text, qsizetype from)
{
    if (from >= text.size())
        return text.size();
    const qsizetype at = text.indexOf('|', from);
    return at < 0 ? text.size() : at;
}

} // namespace

ConnectFields cutConnect(const QByteArray &text)
{
    // "CONNECT" and its separator take the first eight characters.
    constexpr qsizetype addressStart = 8;
    // Example: "CONNECT|host|user|pw" gives c = 12 and d = 17, so the address is mid(8, 4), the
    // user mid(13, 4) and the password mid(18, 2). With "CONNECT|host", both c and d are 12, which
    // makes the user and password lengths -1, so both are empty.
    const qsizetype c = separator(text, addressStart);
    const qsizetype d = separator(text, c + 1);
    ConnectFields f;
    f.address = field(text, addressStart, c - addressStart);
    f.user = field(text, c + 1, d - c - 1);
    f.password = field(text, d + 1, text.size() - d - 1);
    return f;
}

uint32_t nextAtom(uint32_t previous)
{
    // A previous value outside FirstAtom to LastAtom-1 restarts at FirstAtom; 0 and LastAtom both
    // give FirstAtom.
    if (previous < FirstAtom || previous >= LastAtom)
        return FirstAtom;
    return previous + 1;
}

QByteArray encodeRequest(const QByteArray &text)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<uint32_t>(static_cast<uint32_t>(text.size()), out.data());
    return out + text;
}

QByteArray encodeReply(uint32_t code, const QByteArray &text)
{
    QByteArray out(8, Qt::Uninitialized);
    qToBigEndian<uint32_t>(code, out.data());
    qToBigEndian<uint32_t>(static_cast<uint32_t>(text.size()), out.data() + 4);
    return out + text;
}

RequestReader::Status RequestReader::next(QByteArray &text)
{
    if (m_buffer.size() < 4)
        return Status::NeedMore;
    const uint32_t length = qFromBigEndian<uint32_t>(m_buffer.constData());
    // The length is checked before the body arrives, so an oversized header is reported at once.
    // The buffer is left as it is.
    if (length > MaxRequestBody)
        return Status::Oversized;
    // A 64-bit compare keeps 4 + length from overflowing.
    if (static_cast<uint64_t>(m_buffer.size()) < 4u + length)
        return Status::NeedMore;
    text = m_buffer.mid(4, length);
    // Removing the consumed frame lets the next call read the frame after it.
    m_buffer.remove(0, 4 + length);
    return Status::Request;
}

std::optional<Reply> ReplyReader::next()
{
    if (m_broken || m_buffer.size() < 8)
        return std::nullopt;
    const uint32_t length = qFromBigEndian<uint32_t>(m_buffer.constData() + 4);
    // An oversized reply marks the reader broken, and from then on every call returns nullopt.
    if (length > MaxReplyText) {
        m_broken = true;
        return std::nullopt;
    }
    if (static_cast<uint64_t>(m_buffer.size()) < 8u + length)
        return std::nullopt;
    Reply r;
    r.code = qFromBigEndian<uint32_t>(m_buffer.constData());
    r.text = m_buffer.mid(8, length);
    m_buffer.remove(0, 8 + length);
    return r;
}

QString socketDirectory(const QByteArray &xdgRuntimeDir, uint32_t uid)
{
    if (xdgRuntimeDir.startsWith('/'))
        return QString::fromLocal8Bit(xdgRuntimeDir);
    // Without an absolute runtime directory, the path is a per-uid directory such as
    // /tmp/zentrol-1000.
    return QStringLiteral("/tmp/zentrol-%1").arg(uid);
}

QString socketPath(const QByteArray &xdgRuntimeDir, uint32_t uid)
{
    return socketDirectory(xdgRuntimeDir, uid) + QLatin1Char('/') + QLatin1String(ServerName);
}

QString checkPrivateDirectory(const DirectoryFacts &facts, uint32_t uid)
{
    if (!facts.exists)
        return QStringLiteral("does not exist");
    if (!facts.isDirectory)
        return QStringLiteral("is not a directory");
    if (facts.owner != uid)
        return QStringLiteral("belongs to another user (uid %1)").arg(facts.owner);
    // Any group or other permission bit fails the check. The mode is shown as four octal digits,
    // for example 0755.
    if (facts.mode & 077)
        return QStringLiteral("is open to other users (mode %1)")
            .arg(facts.mode & 0777, 4, 8, QLatin1Char('0'));
    return {};
}

QString describe(Command command, uint32_t code)
{
    // Codes not listed here fall through to the checks below.
    switch (static_cast<Result>(code)) {
    case Result::Connected:
        return QStringLiteral("connected");
    case Result::NoSuchInstrument:
        return QStringLiteral("no instrument found has that address");
    case Result::AlreadyConnected:
        return QStringLiteral("a connection is already open; disconnect first");
    case Result::LoginFailed:
        return QStringLiteral("the instrument refused the login");
    case Result::ConnectError:
        return QStringLiteral("the connection could not be opened");
    case Result::Closed:
        return command == Command::Disconnect ? QStringLiteral("disconnected")
                                              : QStringLiteral("not connected; nothing was sent");
    case Result::NotConnected:
        return QStringLiteral("there was no connection");
    case Result::CommandSent:
        return QStringLiteral("command sent");
    case Result::QuerySent:
        return QStringLiteral("query sent");
    case Result::NotACommand:
        return QStringLiteral("not a command Zentrol knows");
    case Result::TooLong:
        return QStringLiteral("the command text is longer than %1 characters").arg(MaxCommandText);
    default:
        break;
    }
    // For ATOM, code 0 means no answer is kept, and any other code is an atom number carrying an
    // answer.
    if (command == Command::Atom)
        return code == 0 ? QStringLiteral("no answer is kept") : QStringLiteral("answer");
    return QStringLiteral("unexpected result code %1").arg(code);
}

DirectoryFacts readDirectoryFacts(const QString &dir)
{
    DirectoryFacts f;
    struct stat st;
    // lstat does not follow a symlink, so a link at the path is reported as not a directory. When
    // lstat fails, f keeps its default values.
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return f;
    f.exists = true;
    f.isDirectory = S_ISDIR(st.st_mode);
    f.owner = st.st_uid;
    f.mode = st.st_mode & 07777;
    return f;
}

} // namespace Remote
