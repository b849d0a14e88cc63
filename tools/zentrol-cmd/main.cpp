// zentrol-cmd: drives a running Zentrol from scripts through its remote-control socket.
#include "RemoteClient.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

// Exit statuses as listed in HelpText; Unreachable also covers a reply that never came or was not
// understood.
enum Exit { Ok = 0, Failed = 1, Usage = 2, Unreachable = 3 };

const char *const HelpText = R"(Usage: zentrol-cmd [--timeout SECONDS] COMMAND [ARGUMENTS]

Drives a running Zentrol of the same user through its remote-control socket.

Commands:
  connect ADDRESS --user NAME [--password-stdin]
      Zentrol searches the network (about 4 seconds), selects the instrument that
      answered from ADDRESS (dotted decimal as Zentrol lists it, no leading zeros),
      logs in as NAME and reads the instrument's settings back. The password is
      asked for on the terminal without echo, or read as the first line of standard
      input with --password-stdin. It is never taken from the command line, where
      other users could read it.
  cmd COMMAND
      Sends an instrument command, e.g. 'DISP:CONT 7'. A command that contains "?"
      is a query: its answer is printed on one line (empty when none came in time).
  answer
      Prints the answer of the last query again.
  disconnect
      Closes the connection to the instrument.
  raw TEXT
      Sends TEXT unchanged, e.g. 'CMD|*IDN?' or 'ATOM', and prints the result code;
      when the reply carries an answer, it follows on a second line.

Options:
  --timeout SECONDS   how long to wait for Zentrol's reply (default 120)
  -h, --help          shows this text

Result codes:
  200  connect: connected, settings read back
  201  connect: no instrument found has that address
  202  connect: a connection is already open (the instrument was searched and
       selected, nothing else was done); disconnect first
  203  connect: the instrument closed the connection at the login (wrong name or
       password)
  204  connect: the connection could not be opened (for example refused)
  205  disconnect: the connection was closed; cmd: there is no connection, nothing
       was sent
  206  disconnect: there was no connection
  207  cmd: the command was sent
  208  cmd: the query was sent; its answer is kept for "answer"
  400  the text is none of CONNECT, DISCONNECT, CMD|, ATOM
  413  the text is longer than 254 characters; it was refused, not cut
  0xC000 and up: "answer" (ATOM): the kept answer follows; 0: no answer is kept

Exit status:
  0  success
  1  Zentrol carried the command out with a failure code (see above)
  2  wrong usage
  3  Zentrol is not running, or could not be reached or trusted

The socket is $XDG_RUNTIME_DIR/ORV_VG7100_CMD_Line_Util, or, without
XDG_RUNTIME_DIR, /tmp/zentrol-UID/ORV_VG7100_CMD_Line_Util.
)";

struct Options
{
    QString command;
    QStringList arguments;
    QString user;
    bool hasUser = false;
    bool passwordStdin = false;
    // 120000 ms, the 120 s default of --timeout.
    int timeoutMs = 120000;
};

// Returns the status it is given, so callers can write return say(...).
int say(int status, const QString &message)
{
    std::fprintf(stderr, "zentrol-cmd: %s\n", qPrintable(message));
    return status;
}

// Parses the arguments; returns an exit status when there is nothing more to do.
std::optional<int> parse(const QStringList &args, Options &o)
{
    // Options may appear anywhere; the first other word becomes the command, the rest its
    // arguments.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option that needs a value but has none falls to the unknown-option branch, so a
        // trailing "--user" is reported as unknown.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(HelpText, stdout);
            return Ok;
        } else if (a == QLatin1String("--user") && hasValue) {
            o.user = args[++i];
            o.hasUser = true;
        } else if (a == QLatin1String("--password-stdin")) {
            o.passwordStdin = true;
        } else if (a == QLatin1String("--timeout") && hasValue) {
            bool ok = false;
            // A word that is not a number, or zero or fewer seconds, is a usage error; "--timeout
            // 5" gives 5000 ms.
            o.timeoutMs = args[++i].toInt(&ok) * 1000;
            if (!ok || o.timeoutMs <= 0)
                return say(Usage, QStringLiteral("--timeout wants a number of seconds"));
        } else if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password="))) {
            return say(Usage,
                       QStringLiteral("the password is not taken from the command line; "
                                      "use the prompt or --password-stdin"));
        } else if (a.startsWith(QLatin1String("--")) && a != QLatin1String("--")) {
            return say(Usage, QStringLiteral("unknown option %1 (see --help)").arg(a));
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            // After the command, "--" followed by a word takes that word literally, so "raw --
            // --x" sends "--x"; a final "--" becomes an argument itself.
            o.arguments << (a == QLatin1String("--") && hasValue ? args[++i] : a);
        }
    }
    // Only --help ends the parsing without a command.
    if (o.command.isEmpty())
        return say(Usage, QStringLiteral("no command given (see --help)"));
    return std::nullopt;
}

// One line of standard input, without its line end; echo is off while a terminal types it.
std::optional<QByteArray> readPassword(bool fromStdin)
{
    const bool terminal = ::isatty(STDIN_FILENO);
    // Without --password-stdin a terminal is required; nullopt lets buildRequest report the usage
    // error.
    if (!fromStdin && !terminal)
        return std::nullopt;
    termios saved {};
    if (terminal) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        // Echo is off while the password is typed; TCSAFLUSH also discards input typed before the
        // prompt.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char buffer[1024];
    // Reads at most 1023 bytes; end of input gives an empty password, not a failure.
    const bool got = std::fgets(buffer, sizeof buffer, stdin) != nullptr;
    if (terminal) {
        // The old settings come back, and a newline is printed because the typed Enter was not
        // echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    QByteArray line = got ? QByteArray(buffer) : QByteArray();
    // Strips every trailing CR and LF, so "pw\r\n" becomes "pw".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Builds the text of a request; an exit status when the arguments do not make one.
std::optional<int> buildRequest(const Options &o, QByteArray &text)
{
    // Each command takes an exact number of arguments; too many or too few ends in the usage
    // error.
    const auto want = [&](int n) { return o.arguments.size() == n; };
    if (o.command == QLatin1String("connect")) {
        if (!want(1) || !o.hasUser)
            return say(Usage, QStringLiteral("connect wants ADDRESS and --user NAME"));
        // '|' separates the request's fields, so the address and the user name may not contain it.
        if (o.arguments[0].contains(QLatin1Char('|')) || o.user.contains(QLatin1Char('|')))
            return say(Usage, QStringLiteral("the address and the user name cannot contain \"|\""));
        // The password is asked for only after the arguments are checked, so a usage error never
        // prompts.
        const auto password = readPassword(o.passwordStdin);
        if (!password)
            return say(Usage,
                       QStringLiteral("no terminal to ask for the password; use --password-stdin"));
        // Connect with address A, user U and password P builds "CONNECT|A|U|P".
        text = "CONNECT|" + o.arguments[0].toLocal8Bit() + '|' + o.user.toLocal8Bit() + '|'
            + *password;
    } else if (o.command == QLatin1String("cmd") && want(1)) {
        text = "CMD|" + o.arguments[0].toLocal8Bit();
    } else if (o.command == QLatin1String("answer") && want(0)) {
        text = "ATOM";
    } else if (o.command == QLatin1String("disconnect") && want(0)) {
        text = "DISCONNECT";
    } else if (o.command == QLatin1String("raw") && want(1)) {
        // raw sends the text as given; Zentrol itself answers 400 or 413 when it is no request.
        text = o.arguments[0].toLocal8Bit();
    } else {
        return say(Usage, QStringLiteral("wrong use of %1 (see --help)").arg(o.command));
    }
    return std::nullopt;
}

bool succeeded(Remote::Command command, uint32_t code)
{
    // Connect succeeds only with Connected and Disconnect only with Closed, so "there was no
    // connection" counts as failure; Cmd succeeds with either sent code.
    switch (command) {
    case Remote::Command::Connect:
        return code == Remote::codeOf(Remote::Result::Connected);
    case Remote::Command::Disconnect:
        return code == Remote::codeOf(Remote::Result::Closed);
    case Remote::Command::Cmd:
        return code == Remote::codeOf(Remote::Result::CommandSent)
            || code == Remote::codeOf(Remote::Result::QuerySent);
    case Remote::Command::Atom:
        // The kept answer's code starts at FirstAtom; 0 means nothing is kept, which is still
        // success.
        return code == 0 || code >= Remote::FirstAtom;
    // A text that is no command always counts as failure.
    case Remote::Command::None:
        break;
    }
    return false;
}

void printLine(const QByteArray &text)
{
    // fwrite writes the bytes as they are, including any zero bytes, then the line end.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
}

int failure(const Options &o, Remote::Command command, uint32_t code)
{
    // For example "cmd: <description> (code 205)" on standard error, with exit status 1.
    return say(Failed,
               QStringLiteral("%1: %2 (code %3)")
                   .arg(o.command, Remote::describe(command, code))
                   .arg(code));
}

int run(const Options &o, const QByteArray &text)
{
    RemoteClient client;
    // Each run opens one connection and asks one request on it, or two for a query.
    if (!client.open())
        return say(Unreachable, client.errorString());
    // recognise works on the text itself, so a raw request is judged by the command it holds.
    const Remote::Command command = Remote::recognise(text);
    auto reply = client.ask(text, o.timeoutMs);
    if (!reply)
        return say(Unreachable, client.errorString());
    // raw prints the code and any answer on standard output; the exit status still comes from
    // succeeded.
    if (o.command == QLatin1String("raw")) {
        printLine(QByteArray::number(reply->code));
        if (!reply->text.isEmpty())
            printLine(reply->text);
    } else if (command == Remote::Command::Cmd
               && reply->code == Remote::codeOf(Remote::Result::QuerySent)) {
        // Fetched on the same connection, so it is this query's own answer.
        reply = client.ask("ATOM", o.timeoutMs);
        if (!reply)
            return say(Unreachable, client.errorString());
        // The answer is printed even when empty, as an empty line, and Ok is returned whatever
        // code the ATOM reply carried.
        printLine(reply->text);
        return Ok;
    } else if (command == Remote::Command::Atom) {
        printLine(reply->text);
    }
    return succeeded(command, reply->code) ? Ok : failure(o, command, reply->code);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options o;
    // mid(1) leaves out the program's own name.
    if (const auto status = parse(app.arguments().mid(1), o))
        return *status;
    QByteArray text;
    // The request is built and the password asked for before any connection to Zentrol is made.
    if (const auto status = buildRequest(o, text))
        return *status;
    return run(o, text);
}
