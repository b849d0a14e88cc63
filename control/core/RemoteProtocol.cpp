#include "RemoteProtocol.h"

#include <QFile>
#include <sys/stat.h>

#include <QtEndian>

namespace Remote {

Command Recognise(const QByteArray &text)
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

ConnectFields CutConnect(const QByteArray &text)
{
    // "CONNECT" and its separator take the first eight characters.
    constexpr qsizetype AddressStart = 8;
    const qsizetype c = separator(text, AddressStart);
    const qsizetype d = separator(text, c + 1);
    ConnectFields f;
    f.Address = field(text, AddressStart, c - AddressStart);
    f.User = field(text, c + 1, d - c - 1);
    f.Password = field(text, d + 1, text.size() - d - 1);
    return f;
}

uint32_t NextAtom(uint32_t previous)
{
    if (previous < FirstAtom || previous >= LastAtom)
        return FirstAtom;
    return previous + 1;
}

QByteArray EncodeRequest(const QByteArray &text)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<uint32_t>(static_cast<uint32_t>(text.size()), out.data());
    return out + text;
}

QByteArray EncodeReply(uint32_t code, const QByteArray &text)
{
    QByteArray out(8, Qt::Uninitialized);
    qToBigEndian<uint32_t>(code, out.data());
    qToBigEndian<uint32_t>(static_cast<uint32_t>(text.size()), out.data() + 4);
    return out + text;
}

RequestReader::Status RequestReader::Next(QByteArray &text)
{
    if (m_buffer.size() < 4)
        return Status::NeedMore;
    const uint32_t length = qFromBigEndian<uint32_t>(m_buffer.constData());
    if (length > MaxRequestBody)
        return Status::Oversized;
    if (static_cast<uint64_t>(m_buffer.size()) < 4u + length)
        return Status::NeedMore;
    text = m_buffer.mid(4, length);
    m_buffer.remove(0, 4 + length);
    return Status::Request;
}

std::optional<Reply> ReplyReader::Next()
{
    if (m_broken || m_buffer.size() < 8)
        return std::nullopt;
    const uint32_t length = qFromBigEndian<uint32_t>(m_buffer.constData() + 4);
    if (length > MaxReplyText) {
        m_broken = true;
        return std::nullopt;
    }
    if (static_cast<uint64_t>(m_buffer.size()) < 8u + length)
        return std::nullopt;
    Reply r;
    r.Code = qFromBigEndian<uint32_t>(m_buffer.constData());
    r.Text = m_buffer.mid(8, length);
    m_buffer.remove(0, 8 + length);
    return r;
}

QString SocketDirectory(const QByteArray &xdgRuntimeDir, uint32_t uid)
{
    if (xdgRuntimeDir.startsWith('/'))
        return QString::fromLocal8Bit(xdgRuntimeDir);
    return QStringLiteral("/tmp/zentrol-%1").arg(uid);
}

QString SocketPath(const QByteArray &xdgRuntimeDir, uint32_t uid)
{
    return SocketDirectory(xdgRuntimeDir, uid) + QLatin1Char('/') + QLatin1String(ServerName);
}

QString CheckPrivateDirectory(const DirectoryFacts &facts, uint32_t uid)
{
    if (!facts.Exists)
        return QStringLiteral("does not exist");
    if (!facts.IsDirectory)
        return QStringLiteral("is not a directory");
    if (facts.Owner != uid)
        return QStringLiteral("belongs to another user (uid %1)").arg(facts.Owner);
    if (facts.Mode & 077)
        return QStringLiteral("is open to other users (mode %1)")
            .arg(facts.Mode & 0777, 4, 8, QLatin1Char('0'));
    return {};
}

QString Describe(Command command, uint32_t code)
{
    switch (code) {
    case Connected:
        return QStringLiteral("connected");
    case NoSuchInstrument:
        return QStringLiteral("no instrument found has that address");
    case AlreadyConnected:
        return QStringLiteral("a connection is already open; disconnect first");
    case LoginFailed:
        return QStringLiteral("the instrument refused the login");
    case ConnectError:
        return QStringLiteral("the connection could not be opened");
    case Closed:
        return command == Command::Disconnect ? QStringLiteral("disconnected")
                                              : QStringLiteral("not connected; nothing was sent");
    case NotConnected:
        return QStringLiteral("there was no connection");
    case CommandSent:
        return QStringLiteral("command sent");
    case QuerySent:
        return QStringLiteral("query sent");
    case NotACommand:
        return QStringLiteral("not a command Zentrol knows");
    case TooLong:
        return QStringLiteral("the command text is longer than %1 characters").arg(MaxCommandText);
    default:
        break;
    }
    if (command == Command::Atom)
        return code == 0 ? QStringLiteral("no answer is kept") : QStringLiteral("answer");
    return QStringLiteral("unexpected result code %1").arg(code);
}

DirectoryFacts ReadDirectoryFacts(const QString &dir)
{
    DirectoryFacts f;
    struct stat st;
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return f;
    f.Exists = true;
    f.IsDirectory = S_ISDIR(st.st_mode);
    f.Owner = st.st_uid;
    f.Mode = st.st_mode & 07777;
    return f;
}

} // namespace Remote
