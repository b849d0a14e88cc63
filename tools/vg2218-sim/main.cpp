// vg2218-sim: the module's bootloader on a pseudo-terminal. Prints the terminal's path, then
// answers "@AT" commands and firmware lines the way the module does, with ordered faults.
#include "HexImage.h"
#include "SimOptions.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// 115200 baud, 10 bits a byte with start and stop bit.
constexpr auto ByteTime = std::chrono::nanoseconds(1'000'000'000LL * 10 / 115200);
const std::string LineEnd = "\r\n";

class Module
{
public:
    explicit Module(SimOptions options) : m_options(std::move(options)) { }

    bool openTerminal();
    int run();

private:
    void received(const char *data, size_t n);
    bool takeCommand(std::string &command);
    void handle(const std::string &command);
    void handleLine(const std::string &line);
    std::string armStep();
    void answer(const std::string &step, const std::string &text);
    void send(const std::string &bytes, bool split);
    void pace(size_t bytes);
    void log(const std::string &command);
    void waitUntilRead();
    [[noreturn]] void closeLine();

    SimOptions m_options;
    int m_master = -1;
    int m_slave = -1;
    std::string m_input;
    HexImage m_image;
    bool m_armed = false;
    bool m_programming = false;
    int m_arms = 0;
    int m_lines = 0;
    Clock::time_point m_wireFree = Clock::now();
};

bool Module::openTerminal()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return false;
    const char *name = ptsname(m_master);
    // Holding the slave open keeps the master readable before the loader opens the port and
    // after it closes it again.
    m_slave = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    if (m_slave < 0)
        return false;
    termios t {};
    tcgetattr(m_slave, &t);
    cfmakeraw(&t);
    tcsetattr(m_slave, TCSANOW, &t);
    std::printf("%s\n", name);
    std::fflush(stdout);
    return true;
}

int Module::run()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = read(m_master, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received(buf, static_cast<size_t>(n));
    }
    if (!m_options.imagePath.empty())
        m_image.writeTo(m_options.imagePath);
    return 0;
}

void Module::received(const char *data, size_t n)
{
    pace(n);
    m_input.append(data, n);
    std::string command;
    while (takeCommand(command))
        handle(command);
}

// Commands end with CR, except the arming text: its code follows the CR, eight digits long.
bool Module::takeCommand(std::string &command)
{
    static const std::string arm = "@ATArmFlash\r";
    size_t end;
    if (m_input.compare(0, arm.size(), arm) == 0) {
        end = arm.size() + m_options.armCode.size();
        if (m_input.size() < end)
            return false;
    } else {
        const size_t cr = m_input.find('\r');
        if (cr == std::string::npos)
            return false;
        end = cr + 1;
    }
    command = m_input.substr(0, end);
    m_input.erase(0, end);
    return true;
}

std::string Module::armStep()
{
    return "arm" + std::to_string(++m_arms);
}

void Module::handle(const std::string &command)
{
    log(command);
    if (command.rfind("@ATArmFlash\r", 0) == 0) {
        m_armed = command.substr(12) == m_options.armCode;
        answer(armStep(), m_armed ? "OK" : "Not OK");
    } else if (command == "@AT+++\r") {
        answer("enter", "OK");
    } else if (command == "@AT---\r") {
        m_programming = false;
        answer("leave", "OK");
    } else if (command == "@ATSTAT\r") {
        const auto it = m_options.faults.find("stat");
        const auto r = m_options.statusRecord(it == m_options.faults.end() ? "" : it->second);
        answer("stat", std::string(r.begin(), r.end()));
    } else if (command == "@ATVER\r") {
        answer("ver", m_options.version);
    } else if (command == "@ATErase\r") {
        if (m_armed)
            m_image.erase();
        answer("erase", m_armed ? "OK" : "Not OK");
        m_armed = false;
    } else if (command == "@ATPrg\r") {
        m_programming = m_armed;
        answer("prg", m_armed ? "OK" : "Not OK");
        m_armed = false;
    } else {
        handleLine(command.substr(0, command.size() - 1));
    }
}

void Module::handleLine(const std::string &line)
{
    const std::string step = "line" + std::to_string(++m_lines);
    // An empty line carries nothing and is taken like any other.
    const bool ok = m_programming && (line.empty() || m_image.applyRecord(line));
    if (ok && m_image.endRecordSeen() && !m_options.imagePath.empty())
        m_image.writeTo(m_options.imagePath);
    answer(step, ok ? "OK" : "Not OK");
}

void Module::answer(const std::string &step, const std::string &text)
{
    const auto it = m_options.faults.find(step);
    const std::string fault = it == m_options.faults.end() ? "" : it->second;
    if (fault == "silent")
        return;
    if (fault == "close")
        closeLine();
    if (fault == "notok")
        send("Not OK" + LineEnd, m_options.splitAll);
    else if (fault == "nak")
        send("ERR 7" + LineEnd, m_options.splitAll);
    else if (fault == "bare")
        send(LineEnd, m_options.splitAll);
    else if (fault == "lfcr")
        send(text + "\n\r", m_options.splitAll);
    else if (fault == "trailing") {
        // The line end arrives inside the chunk, so the loader keeps gathering until the
        // next line end, which ends on the trailing bytes.
        send(text + LineEnd + "ZZ", false);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        send(LineEnd, false);
    } else
        send(text + LineEnd, m_options.splitAll || fault == "split");
    // The line goes once the loader has taken the answer (a hang-up throws away what it has not
    // read yet) and has had a moment to finish with it, so that the loader's next command is
    // what meets the closed line.
    if (fault == "thenclose") {
        waitUntilRead();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        closeLine();
    }
}

void Module::waitUntilRead()
{
    const auto until = Clock::now() + std::chrono::seconds(2);
    int waiting = 0;
    while (ioctl(m_slave, FIONREAD, &waiting) == 0 && waiting > 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void Module::send(const std::string &bytes, bool split)
{
    if (!split) {
        pace(bytes.size());
        (void)!write(m_master, bytes.data(), bytes.size());
        return;
    }
    for (char c : bytes) {
        pace(1);
        (void)!write(m_master, &c, 1);
        // Long enough for the reader to see every byte as a chunk of its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

// With pacing, bytes take the time the real line needs: a transfer cannot end before the
// previous one has left the wire.
void Module::pace(size_t bytes)
{
    if (!m_options.pace)
        return;
    m_wireFree = std::max(m_wireFree, Clock::now()) + ByteTime * static_cast<long long>(bytes);
    std::this_thread::sleep_until(m_wireFree);
}

void Module::log(const std::string &command)
{
    if (m_options.logPath.empty())
        return;
    static FILE *f = std::fopen(m_options.logPath.c_str(), "w");
    if (!f)
        return;
    for (unsigned char c : command) {
        if (c == '\r')
            std::fputs("\\r", f);
        else if (c == '\n')
            std::fputs("\\n", f);
        else if (c < 0x20 || c >= 0x7F || c == '\\')
            std::fprintf(f, "\\x%02X", c);
        else
            std::fputc(c, f);
    }
    std::fputc('\n', f);
    std::fflush(f);
}

void Module::closeLine()
{
    if (!m_options.imagePath.empty())
        m_image.writeTo(m_options.imagePath);
    close(m_slave);
    close(m_master);
    std::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    Module module(parseOptions(argc, argv));
    if (!module.openTerminal()) {
        std::perror("vg2218-sim: pseudo-terminal");
        return 1;
    }
    return module.run();
}
