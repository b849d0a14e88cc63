#pragma once

// What the control program's benchmarks share: a bare blocking Telnet client used as the
// reference, the clock, medians and the process's peak memory.

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace BenchKit {

inline int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * double(v.size())));
    return v[i];
}

// A field of /proc/self/status in kB (VmHWM is the peak resident size), -1 when absent.
inline long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// A short run for ctest, which only checks that the figures come out right.
inline bool smoke()
{
    return qEnvironmentVariableIsSet("ZENTROL_BENCH_SMOKE");
}

// The reference: what a plain blocking program does to talk to an instrument, nothing more.
// It refuses every Telnet option the instrument asks for and skips negotiation bytes, so that
// only the text reaches the caller.
class BareTelnet
{
public:
    ~BareTelnet() { close(); }

    bool connect(const char *ip, int port)
    {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return false;
        // A lost instrument must end the run, never hang it.
        timeval timeout {5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (::inet_pton(AF_INET, ip, &address.sin_addr) != 1
            || ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            close();
            return false;
        }
        m_state = State::Data;
        m_text.clear();
        return true;
    }

    void setNoDelay(bool on)
    {
        const int flag = on ? 1 : 0;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag);
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Answers the two prompts of the login dialogue.
    bool login(const QByteArray &user, const QByteArray &password)
    {
        return readUntil("LOGIN: ") && write(user + "\r\n") && readUntil("PASSWORD: ")
            && write(password + "\r\n");
    }

    bool write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.constData() + done,
                                     static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // The next answer line, without its CR LF.
    bool readLine(QByteArray &line)
    {
        if (!readUntil("\r\n"))
            return false;
        line = m_taken.chopped(2);
        return true;
    }

    // Reads until the text received so far ends a piece with marker; what came up to and
    // including it is taken.
    bool readUntil(const QByteArray &marker)
    {
        for (;;) {
            const qsizetype at = m_text.indexOf(marker);
            if (at >= 0) {
                m_taken = m_text.left(at + marker.size());
                m_text.remove(0, at + marker.size());
                return true;
            }
            if (!fill())
                return false;
        }
    }

private:
    enum class State { Data, Iac, Option, Sub, SubIac };

    bool fill()
    {
        char buffer[4096];
        ssize_t n;
        do
            n = ::recv(m_fd, buffer, sizeof buffer, 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        QByteArray reply;
        for (ssize_t i = 0; i < n; ++i) {
            const auto c = static_cast<uint8_t>(buffer[i]);
            switch (m_state) {
            case State::Data:
                if (c == Iac)
                    m_state = State::Iac;
                else
                    m_text += char(c);
                break;
            case State::Iac:
                if (c == Iac) {
                    m_text += char(c);
                    m_state = State::Data;
                } else if (c >= Will && c <= Dont) {
                    m_verb = c;
                    m_state = State::Option;
                } else {
                    m_state = c == Sb ? State::Sub : State::Data;
                }
                break;
            case State::Option:
                // Refuse what is asked; acknowledgements of refusals get no answer, so the
                // dialogue cannot loop.
                if (m_verb == Do)
                    reply.append(char(Iac)).append(char(Wont)).append(char(c));
                else if (m_verb == Will)
                    reply.append(char(Iac)).append(char(Dont)).append(char(c));
                m_state = State::Data;
                break;
            case State::Sub:
                if (c == Iac)
                    m_state = State::SubIac;
                break;
            case State::SubIac:
                m_state = c == Se ? State::Data : State::Sub;
                break;
            }
        }
        return reply.isEmpty() || write(reply);
    }

    static constexpr uint8_t Se = 240, Sb = 250, Will = 251, Wont = 252, Do = 253, Dont = 254,
                             Iac = 255;
    int m_fd = -1;
    State m_state = State::Data;
    uint8_t m_verb = 0;
    QByteArray m_text;
    QByteArray m_taken;
};

} // namespace BenchKit
