/*
 * Gathers facts about the running Linux host from system calls, /proc, /sys and the os-release
 * files, and formats some of them as text. The lookups fall back to an empty, zero or "Unknown"
 * result when their source cannot be read. CpuSpeedMeter estimates the CPU clock on its own
 * thread, on x86 by counting time-stamp-counter ticks over IntervalMs. It hands the figure back to
 * the meter's thread through a queued call that emits measured. start runs one measurement at a
 * time, and the destructor wakes and joins a running one.
 */
#include "HostInfo.h"

#include <QFile>
#include <QNetworkInterface>

#include <chrono>
#include <ctime>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
// Defined only on x86, where __rdtsc exists; measure chooses its method by it.
#define HOSTINFO_HAS_TSC 1
#endif

namespace HostInfo {

namespace {
constexpr std::uint64_t MsPerMinute = 60'000;
constexpr std::uint64_t MsPerHour = 60 * MsPerMinute;
constexpr std::uint64_t MsPerDay = 24 * MsPerHour;
constexpr int ComputerNameLength = 15;

// Reads at most 64 KiB, and gives an empty result when the file cannot be opened.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc and /sys report no size; read what there is.
    return file.read(64 * 1024);
}

QString shellValue(const QByteArray &value)
{
    // Single quotes are stripped and the inside kept as is. Double quotes are stripped and a
    // backslash makes the next byte literal, so "a\"b" in double quotes gives a"b. Anything not
    // wrapped in a matching pair is returned unchanged.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return QString::fromUtf8(value.mid(1, value.size() - 2));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return QString::fromUtf8(value);
    QByteArray out;
    const QByteArray inner = value.mid(1, value.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size())
            ++i;
        out += inner[i];
    }
    return QString::fromUtf8(out);
}

// A "Key: value" or "KEY value" number from a text such as /proc/meminfo.
std::optional<double> numberAfter(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        // A line is picked by its start alone, and the first whose number parses wins.
        // "MemAvailable:    8123456 kB" gives 8123456, and "cpu MHz\t\t: 2400.000" gives 2400
        // after trimming and dropping the colon.
        if (!line.startsWith(key))
            continue;
        QByteArray rest = line.mid(key.size()).trimmed();
        if (rest.startsWith(':'))
            rest = rest.mid(1).trimmed();
        bool ok = false;
        const double value = rest.split(' ').value(0).toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}
} // namespace

QString uptimeText(std::uint64_t ms)
{
    // Example: 90,061,000 ms is 1 day with 3,661,000 left, then 1 hour with 61,000 left, then 1
    // minute; leftover seconds are dropped.
    const std::uint64_t days = ms / MsPerDay;
    ms -= days * MsPerDay;
    const std::uint64_t hours = ms / MsPerHour;
    ms -= hours * MsPerHour;
    const std::uint64_t minutes = ms / MsPerMinute;
    return QStringLiteral("Uptime: %1 Days %2 Hours %3 Minutes ").arg(days).arg(hours).arg(minutes);
}

std::uint64_t msSinceBoot()
{
    timespec ts {};
    // CLOCK_BOOTTIME also counts time spent suspended; the function returns 0 when the call fails.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        return 0;
    return std::uint64_t(ts.tv_sec) * 1000 + std::uint64_t(ts.tv_nsec) / 1'000'000;
}

MemoryFigures memory()
{
    MemoryFigures memory;
    struct sysinfo info
    {
    };
    if (sysinfo(&info) == 0) {
        // sysinfo counts in units of mem_unit bytes, so both figures are multiplied by it.
        memory.totalBytes = std::uint64_t(info.totalram) * info.mem_unit;
        memory.availableBytes = std::uint64_t(info.freeram) * info.mem_unit;
    }
    // Free memory leaves out the caches the kernel hands back at once; the kernel's own
    // estimate of what is available counts them.
    if (const auto kb = numberAfter(readSmallFile(QStringLiteral("/proc/meminfo")), "MemAvailable"))
        memory.availableBytes = std::uint64_t(*kb) * 1024;
    return memory;
}

QString prettyName(const QByteArray &osRelease)
{
    QString name;
    for (const QByteArray &line : osRelease.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // PRETTY_NAME returns at once. NAME is used only when no PRETTY_NAME line exists, and then
        // the last NAME line wins; 12 and 5 are the lengths of the keys.
        if (trimmed.startsWith("PRETTY_NAME="))
            return shellValue(trimmed.mid(12));
        if (trimmed.startsWith("NAME="))
            name = shellValue(trimmed.mid(5));
    }
    return name;
}

QString operatingSystemName()
{
    QByteArray osRelease = readSmallFile(QStringLiteral("/etc/os-release"));
    if (osRelease.isEmpty())
        osRelease = readSmallFile(QStringLiteral("/usr/lib/os-release"));
    QString name = prettyName(osRelease);
    utsname uts {};
    const QString kernel = uname(&uts) == 0 ? QString::fromUtf8(uts.release) : QString();
    // With no os-release name, the kernel's system name is used, but only when uname succeeded.
    if (name.isEmpty())
        name = kernel.isEmpty() ? QString() : QString::fromUtf8(uts.sysname);
    if (name.isEmpty())
        return QStringLiteral("Unknown");
    // The result is the name, then ", kernel " and the release, or just the name when no release
    // is known.
    return kernel.isEmpty() ? name : name + QStringLiteral(", kernel ") + kernel;
}

QString computerName()
{
    char buffer[256] = {};
    // One byte is held back and the buffer is zero-filled, so the text ends in a NUL even if
    // gethostname truncates without one.
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    // Cut to 15 bytes before decoding.
    return QString::fromUtf8(QByteArray(buffer).left(ComputerNameLength));
}

QString currentUser()
{
    if (const passwd *pw = getpwuid(getuid()))
        return QString::fromUtf8(pw->pw_name);
    // Without a passwd entry for the uid, the number itself is returned.
    return QString::number(getuid());
}

static bool upAndNotLoopback(const QNetworkInterface &iface)
{
    const auto flags = iface.flags();
    return flags.testFlag(QNetworkInterface::IsUp)
        && !flags.testFlag(QNetworkInterface::IsLoopBack);
}

bool networkAttached()
{
    const auto all = QNetworkInterface::allInterfaces();
    // An interface only needs to be up and not loopback; it need not have an address.
    return std::any_of(all.begin(), all.end(), upAndNotLoopback);
}

QString currentIPv4()
{
    // Returns the first IPv4 address of the first such interface in allInterfaces' order, or empty
    // when there is none.
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!upAndNotLoopback(iface))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
    }
    return {};
}

std::optional<double> tscMegahertz(std::uint64_t ticks, std::uint64_t elapsedNs)
{
    if (elapsedNs == 0)
        return std::nullopt;
    // Ticks per microsecond are megahertz: 2,400,000,000 ticks over 1,000,000,000 ns give 2400.
    return double(ticks) * 1000.0 / double(elapsedNs);
}

std::optional<double> kernelMegahertz()
{
    // scaling_cur_freq is in kHz, so 2400000 gives 2400. When it is missing or not positive, the
    // first "cpu MHz" line of /proc/cpuinfo is used instead.
    const QByteArray khz
        = readSmallFile(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq"));
    bool ok = false;
    const double value = khz.trimmed().toDouble(&ok);
    if (ok && value > 0)
        return value / 1000.0;
    return numberAfter(readSmallFile(QStringLiteral("/proc/cpuinfo")), "cpu MHz");
}

} // namespace HostInfo

CpuSpeedMeter::CpuSpeedMeter(QObject *parent) : QObject(parent) { }

CpuSpeedMeter::~CpuSpeedMeter()
{
    {
        // m_stop is set under the mutex that measure waits with, so the wake-up cannot slip
        // between its check and its wait.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // This wakes a measurement mid-interval, so the join does not wait out IntervalMs.
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CpuSpeedMeter::start()
{
    // m_running is cleared only in the queued call, so a second start before the result has
    // arrived does nothing.
    if (m_running)
        return;
    // The previous run has already delivered its result, so this join does not wait.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this] {
        const std::optional<double> mhz = measure();
        // Queued to this object's thread; dropped if the object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, mhz] {
                // Cleared even when no figure came back, so start can run again.
                m_running = false;
                if (mhz)
                    emit measured(*mhz);
            },
            Qt::QueuedConnection);
    });
}

std::optional<double> CpuSpeedMeter::measure()
{
#ifdef HOSTINFO_HAS_TSC
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const std::uint64_t tsc0 = __rdtsc();
    {
        std::unique_lock lock(m_mutex);
        // The predicate is true only when the destructor has set m_stop; a plain timeout after
        // IntervalMs falls through to the second reading.
        if (m_wake.wait_for(lock, std::chrono::milliseconds(IntervalMs), [this] { return m_stop; }))
            return std::nullopt;
    }
    const std::uint64_t tsc1 = __rdtsc();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
    // The elapsed time is measured rather than taken as IntervalMs, since the wait can run longer.
    return HostInfo::tscMegahertz(tsc1 - tsc0, std::uint64_t(ns));
#else
    return HostInfo::KernelMegahertz();
#endif
}
