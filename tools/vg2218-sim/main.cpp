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
    explicit Module(SimOptions options) : o(std::move(options)) { }

    bool Open();
    int Run();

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
    [[noreturn]] void closeLine();

    SimOptions o;
    int master = -1;
    int slave = -1;
    std::string input;
    HexImage image;
    bool armed = false;
    bool programming = false;
    int arms = 0;
    int lines = 0;
    Clock::time_point wireFree = Clock::now();
};

bool Module::Open()
{
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return false;
    const char *name = ptsname(master);
    // Holding the slave open keeps the master readable before the loader opens the port and
    // after it closes it again.
    slave = name ? open(name, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0)
        return false;
    termios t {};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    std::printf("%s\n", name);
    std::fflush(stdout);
    return true;
}

int Module::Run()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received(buf, static_cast<size_t>(n));
    }
    if (!o.ImagePath.empty())
        image.Dump(o.ImagePath);
    return 0;
}

void Module::received(const char *data, size_t n)
{
    pace(n);
    input.append(data, n);
    std::string command;
    while (takeCommand(command))
        handle(command);
}

// Commands end with CR, except the arming text: its code follows the CR, eight digits long.
bool Module::takeCommand(std::string &command)
{
    static const std::string arm = "@ATArmFlash\r";
    size_t end;
    if (input.compare(0, arm.size(), arm) == 0) {
        end = arm.size() + o.ArmCode.size();
        if (input.size() < end)
            return false;
    } else {
        const size_t cr = input.find('\r');
        if (cr == std::string::npos)
            return false;
        end = cr + 1;
    }
    command = input.substr(0, end);
    input.erase(0, end);
    return true;
}

std::string Module::armStep()
{
    return "arm" + std::to_string(++arms);
}

void Module::handle(const std::string &command)
{
    log(command);
    if (command.rfind("@ATArmFlash\r", 0) == 0) {
        armed = command.substr(12) == o.ArmCode;
        answer(armStep(), armed ? "OK" : "Not OK");
    } else if (command == "@AT+++\r") {
        answer("enter", "OK");
    } else if (command == "@AT---\r") {
        programming = false;
        answer("leave", "OK");
    } else if (command == "@ATSTAT\r") {
        const auto it = o.Faults.find("stat");
        const auto r = o.StatusRecord(it == o.Faults.end() ? "" : it->second);
        answer("stat", std::string(r.begin(), r.end()));
    } else if (command == "@ATVER\r") {
        answer("ver", o.Version);
    } else if (command == "@ATErase\r") {
        if (armed)
            image.Erase();
        answer("erase", armed ? "OK" : "Not OK");
        armed = false;
    } else if (command == "@ATPrg\r") {
        programming = armed;
        answer("prg", armed ? "OK" : "Not OK");
        armed = false;
    } else {
        handleLine(command.substr(0, command.size() - 1));
    }
}

void Module::handleLine(const std::string &line)
{
    const std::string step = "line" + std::to_string(++lines);
    // An empty line carries nothing and is taken like any other.
    const bool ok = programming && (line.empty() || image.Apply(line));
    if (ok && image.SawEnd() && !o.ImagePath.empty())
        image.Dump(o.ImagePath);
    answer(step, ok ? "OK" : "Not OK");
}

void Module::answer(const std::string &step, const std::string &text)
{
    const auto it = o.Faults.find(step);
    const std::string fault = it == o.Faults.end() ? "" : it->second;
    if (fault == "silent")
        return;
    if (fault == "close")
        closeLine();
    if (fault == "notok")
        send("Not OK" + LineEnd, o.SplitAll);
    else if (fault == "nak")
        send("ERR 7" + LineEnd, o.SplitAll);
    else if (fault == "bare")
        send(LineEnd, o.SplitAll);
    else if (fault == "lfcr")
        send(text + "\n\r", o.SplitAll);
    else if (fault == "trailing") {
        // The line end arrives inside the chunk, so the loader keeps gathering until the
        // next line end, which ends on the trailing bytes.
        send(text + LineEnd + "ZZ", false);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        send(LineEnd, false);
    } else
        send(text + LineEnd, o.SplitAll || fault == "split");
}

void Module::send(const std::string &bytes, bool split)
{
    if (!split) {
        pace(bytes.size());
        (void)!write(master, bytes.data(), bytes.size());
        return;
    }
    for (char c : bytes) {
        pace(1);
        (void)!write(master, &c, 1);
        // Long enough for the reader to see every byte as a chunk of its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

// With pacing, bytes take the time the real line needs: a transfer cannot end before the
// previous one has left the wire.
void Module::pace(size_t bytes)
{
    if (!o.Pace)
        return;
    wireFree = std::max(wireFree, Clock::now()) + ByteTime * static_cast<long long>(bytes);
    std::this_thread::sleep_until(wireFree);
}

void Module::log(const std::string &command)
{
    if (o.LogPath.empty())
        return;
    static FILE *f = std::fopen(o.LogPath.c_str(), "w");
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
    if (!o.ImagePath.empty())
        image.Dump(o.ImagePath);
    close(slave);
    close(master);
    std::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    Module module(ParseOptions(argc, argv));
    if (!module.Open()) {
        std::perror("vg2218-sim: pseudo-terminal");
        return 1;
    }
    return module.Run();
}
