#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

// Facts about the computer the program runs on, from the system's own sources.
namespace HostInfo {

// "Uptime: D Days H Hours M Minutes ", seconds dropped.
QString uptimeText(std::uint64_t msSinceBoot);
// Milliseconds since the system started, suspended time included.
std::uint64_t msSinceBoot();

struct MemoryFigures
{
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};
MemoryFigures memory();
// Whole megabytes, as the window shows them.
inline std::uint64_t megabytes(std::uint64_t bytes)
{
    return bytes >> 20;
}

// PRETTY_NAME (else NAME) of an os-release text, quotes and escapes removed; empty when absent.
QString prettyName(const QByteArray &osRelease);
// The distribution's name and the kernel's release, "Unknown" when neither can be read.
QString operatingSystemName();

// The computer's host name, at most 15 characters.
QString computerName();
QString currentUser();
// True when an interface other than loopback is up.
bool networkAttached();
// The first up, non-loopback IPv4 address; empty when there is none.
QString currentIPv4();

// Time-stamp counter ticks over the elapsed wall time, in MHz; nothing where the processor
// has no counter the program can read.
std::optional<double> tscMegahertz(std::uint64_t ticks, std::uint64_t elapsedNs);
// The kernel's own figure for the processor's clock, where it reports one.
std::optional<double> kernelMegahertz();

} // namespace HostInfo

// Measures the processor's clock off the GUI thread: the counter is read twice about 500 ms
// apart, at normal priority, and the result is delivered back on the owner's thread.
class CpuSpeedMeter : public QObject
{
    Q_OBJECT
public:
    explicit CpuSpeedMeter(QObject *parent = nullptr);
    ~CpuSpeedMeter() override;

    // Starts a measurement unless one is running.
    void start();
    bool running() const { return m_running; }

    static constexpr int IntervalMs = 500;

signals:
    void measured(double megahertz);

private:
    std::optional<double> measure();

    bool m_running = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};
