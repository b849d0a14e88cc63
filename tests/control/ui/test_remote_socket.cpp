// The remote-control socket of a running program: who may reach it, how it starts and ends,
// and what it answers without an instrument.
#include "MainWindow.h"
#include "MessageBox.h"
#include "ProgramUnderTest.h"
#include "RemoteControlServer.h"
#include "RemoteTestClient.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Fixture whose tests share one running program, created once for the suite and destroyed after
// it, so a test that stops the program must start it again before it ends.
class RemoteSocket : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The environment is redirected before createProgram so the program starts with its
        // runtime, config and home directories inside the temporary directory, and home is deleted
        // only after destroyProgram has run.
        home = new QTemporaryDir;
        qputenv("XDG_RUNTIME_DIR", home->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home->path().toLocal8Bit());
        qputenv("HOME", home->path().toLocal8Bit());
        // Every message box is answered Ok without showing it, and its text is kept in boxes so
        // TearDown can fail the test that caused it.
        MessageBox::setHandler([](MessageBox::Kind, const QString &, const QString &text) {
            boxes << text;
            return MessageBox::Answer::Ok;
        });
        createProgram();
    }
    static void TearDownTestSuite()
    {
        destroyProgram();
        delete home;
    }
    // Runs after each test; any collected box text fails it, with all texts joined by " / " in the
    // failure message.
    void TearDown() override { EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString(); }

    // Runs the probe as nobody, with or without the right to pass file permissions.
    static QString probeAsNobody(bool overridePermissions, const char *text)
    {
        // setpriv switches real and effective uid and gid to 65534 and drops supplementary groups;
        // the dac_override capability is added as inheritable and ambient so it survives the exec
        // of the probe and lets it ignore the socket file's mode bits.
        QStringList args {"--reuid=65534", "--regid=65534", "--clear-groups"};
        if (overridePermissions)
            args << "--inh-caps=+dac_override"
                 << "--ambient-caps=+dac_override";
        // The probe gets the socket path and the text to send, and its printed output is the
        // result compared by the tests.
        args << REMOTE_PROBE_PATH << RemoteControlServer::socketPath() << text;
        return Run("setpriv", args);
    }
    // Returns stdout followed by stderr, trimmed; a process still running at the wait limit is
    // killed first, and when nothing was printed the exit code, exit status and process error are
    // returned instead so a failed expectation still shows why.
    static QString Run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        Wait::until([&] { return p.state() == QProcess::NotRunning; }, 1000);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(1000);
        }
        const QString out
            = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())
                  .trimmed();
        if (out.isEmpty())
            return QStringLiteral("no output: exit %1, status %2, error %3")
                .arg(p.exitCode())
                .arg(p.exitStatus())
                .arg(p.error());
        return out;
    }

    static inline QTemporaryDir *home = nullptr;
    static inline QStringList boxes;
};

TEST_F(RemoteSocket, OnlyTheSameUserReachesIt)
{
    struct stat st;
    // stat follows the path: it must be a socket with no group or other bits, so mode 0140700
    // passes and 0140755 fails, and owned by the effective uid.
    ASSERT_EQ(::stat(QFile::encodeName(RemoteControlServer::socketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
    EXPECT_EQ(st.st_uid, ::geteuid());

    // As the same user, the probe's DISCONNECT is answered with code 206.
    EXPECT_EQ(
        Run(REMOTE_PROBE_PATH, {RemoteControlServer::socketPath(), "DISCONNECT"}).toStdString(),
        "code 206");
    // The file permissions stop another user ...
    EXPECT_EQ(probeAsNobody(false, "DISCONNECT").toStdString(), "denied");
    // ... and one who gets past them is hung up on by the uid check.
    const QString past = probeAsNobody(true, "DISCONNECT");
    // Output naming setpriv means setpriv itself could not switch user, so the uid check cannot be
    // exercised and the test is skipped rather than failed.
    if (past.contains("setpriv"))
        GTEST_SKIP() << "cannot run a process as another user here: " << past.toStdString();
    EXPECT_EQ(past.toStdString(), "closed");
}

TEST_F(RemoteSocket, AnswersEveryTextWithoutAConnectionAndNeverCutsOne)
{
    const QByteArray tooLong = "CMD|" + QByteArray(251, 'x');
    const QByteArray longest = QByteArray(254, 'x');
    const QByteArray longConnect = "CONNECT|192.168.10.21|admin|" + QByteArray(227, 'p');
    const QByteArrayList texts
        = {"DISCONNECT", "CMD|*IDN?", "ATOM",  "connect|1.2.3.4|a|b", "",
           "cmd|*IDN?",  longest,     tooLong, longConnect,           "DISCONNECT"};
    AsyncAsk ask(texts);
    ASSERT_TRUE(ask.wait()) << ask.error.toStdString();
    // Codes pair with texts in order; lower-case verbs and the empty text get 400 like any unknown
    // text.
    EXPECT_EQ(codes(ask.replies),
              (QList<uint32_t> {206, 205, 0, 400, 400, 400, 400, 413, 413, 206}));
    for (const auto &r : ask.replies)
        EXPECT_TRUE(r.text.isEmpty()); // only ATOM ever carries text
    // An enabled main window shows that no request changed the program's own state.
    EXPECT_TRUE(program()->mainWindow()->isEnabled());
}

TEST_F(RemoteSocket, AnOversizedFrameIsAnsweredAndHungUp)
{
    // After 70000 bytes the server answers 413 and hangs up, so the following DISCONNECT gets no
    // reply and ask.error is set.
    AsyncAsk ask({QByteArray(70000, 'x'), "DISCONNECT"});
    ASSERT_TRUE(ask.wait());
    EXPECT_EQ(codes(ask.replies), QList<uint32_t> {413});
    EXPECT_FALSE(ask.error.isEmpty());
    // The program serves the next client as before.
    EXPECT_EQ(askCodes({"DISCONNECT"}), QList<uint32_t> {206});
}

TEST_F(RemoteSocket, ASecondProgramIsToldAndAStaleSocketIsReplaced)
{
    {
        // A second server on the same session fails to start while the first holds the socket; its
        // scope ends before the first is asked again.
        RemoteControlServer second(program()->session());
        QString error;
        EXPECT_FALSE(second.start(&error));
        EXPECT_TRUE(error.contains("Another Zentrol is already running")) << error.toStdString();
    }
    EXPECT_EQ(askCodes({"DISCONNECT"}), QList<uint32_t> {206});

    const QString path = RemoteControlServer::socketPath();
    // Destroying the program removes its socket file.
    destroyProgram();
    EXPECT_FALSE(QFile::exists(path));

    // A socket file left by a run that crashed: bound, never removed, nobody listening.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The {} initialiser zeroes sun_path, and copying at most one byte less than its size keeps
    // the last byte zero, so the path stays terminated.
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path - 1);
    // bind creates the socket file; closing without listen or unlink leaves a file nobody accepts
    // on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    // The new program must take over the stale path and give it owner-only permissions again.
    createProgram();
    EXPECT_EQ(askCodes({"DISCONNECT"}), QList<uint32_t> {206});
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

} // namespace
