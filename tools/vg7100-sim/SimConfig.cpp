/*
 * Builds the simulator's instrument list, either from an INI file or generated in bulk. Both paths
 * start each instrument from defaults(n), and n continues from the number of instruments already
 * in the list, so names, serials and MACs keep counting across several loads and generations.
 * loadSimConfig reads the [sim] keys first because the per-instrument reinit_ms falls back to the
 * sim-wide value. It then fills one instrument per section whose name starts with "instrument".
 */
#include "SimConfig.h"

#include <SimpleIni.h>

namespace {

SimInstrument defaults(int n)
{
    SimInstrument s;
    InstrumentEntry &r = s.identity;
    r.kind = Discovery::ReplyType;
    // The last three MAC bytes hold the low 24 bits of n: n = 3 gives 00:0A:1B:00:00:03, name
    // VG7100-3 and serial 1003.
    r.mac = {0x00,
             0x0A,
             0x1B,
             static_cast<uint8_t>(n >> 16),
             static_cast<uint8_t>(n >> 8),
             static_cast<uint8_t>(n)};
    r.subnetMask = {255, 255, 255, 0};
    r.heading = "VG7100";
    r.detail = "Video Test Generator";
    r.name = "VG7100-" + QByteArray::number(n);
    r.serialNumber = static_cast<uint16_t>(1000 + n);
    r.state = 1;
    r.telnetPort = 23;
    return s;
}

} // namespace

bool loadSimConfig(const QString &path, SimConfig &config, QString &error)
{
    CSimpleIniA ini;
    ini.SetUnicode(false);
    // Multi-key mode lets a section repeat config_fault and fault, and GetAllValues below collects
    // every occurrence.
    ini.SetMultiKey(true);
    if (ini.LoadFile(path.toLocal8Bit().constData()) < 0) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    // Any reply value other than "unicast", including a missing one, keeps broadcast replies.
    config.unicastReplies = QByteArray(ini.GetValue("sim", "reply", "broadcast")) == "unicast";
    config.logPath = QString::fromLocal8Bit(ini.GetValue("sim", "log", ""));
    config.reinitMs = static_cast<int>(ini.GetLongValue("sim", "reinit_ms", config.reinitMs));
    config.takeAddresses = ini.GetBoolValue("sim", "take_addresses", config.takeAddresses);

    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    // Sorting by load order numbers the instruments in the order their sections appear in the
    // file.
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    int n = static_cast<int>(config.instruments.size());
    for (const auto &sec : sections) {
        const QByteArray name(sec.pItem);
        if (!name.startsWith("instrument"))
            continue;
        SimInstrument s = defaults(++n);
        s.section = QString::fromLatin1(name);
        InstrumentEntry &r = s.identity;
        // get returns an empty array for a missing key unless a default is given.
        auto get = [&](const char *key, const char *def = nullptr) -> QByteArray {
            const char *v = ini.GetValue(sec.pItem, key, def);
            return v ? QByteArray(v) : QByteArray();
        };
        auto bad = [&](const char *key) {
            error = QStringLiteral("[%1] %2: bad value").arg(s.section, QLatin1String(key));
            return false;
        };
        // An empty or missing address key keeps the default. A value that fails to parse ends
        // loading with false and an error naming the section and key, and instruments from earlier
        // sections stay in config.
        if (!get("mac").isEmpty() && !Discovery::parseMac(QString::fromLatin1(get("mac")), r.mac))
            return bad("mac");
        if (!get("ip").isEmpty() && !Discovery::parseQuad(QString::fromLatin1(get("ip")), r.ip))
            return bad("ip");
        if (!get("mask").isEmpty()
            && !Discovery::parseQuad(QString::fromLatin1(get("mask")), r.subnetMask))
            return bad("mask");
        if (!get("gateway").isEmpty()
            && !Discovery::parseQuad(QString::fromLatin1(get("gateway")), r.gateway))
            return bad("gateway");
        // Text fields are replaced whenever the key exists, so a key with an empty value clears
        // the default, unlike the address keys above.
        if (ini.GetValue(sec.pItem, "heading"))
            r.heading = get("heading");
        if (ini.GetValue(sec.pItem, "detail"))
            r.detail = get("detail");
        if (ini.GetValue(sec.pItem, "name"))
            r.name = get("name");
        r.serialNumber
            = static_cast<uint16_t>(ini.GetLongValue(sec.pItem, "serial", r.serialNumber));
        r.state = static_cast<uint8_t>(ini.GetLongValue(sec.pItem, "state", r.state));
        r.dhcp = static_cast<uint8_t>(ini.GetLongValue(sec.pItem, "dhcp", r.dhcp));
        r.telnetPort = static_cast<int32_t>(ini.GetLongValue(sec.pItem, "telnet", r.telnetPort));
        if (ini.GetValue(sec.pItem, "user"))
            s.user = get("user");
        if (ini.GetValue(sec.pItem, "password"))
            s.password = get("password");
        s.interface = QString::fromLatin1(get("iface"));
        s.delayMs = static_cast<int>(ini.GetLongValue(sec.pItem, "delay_ms", 0));
        SimDiscoveryFaults &f = s.discovery;
        f.silent = ini.GetBoolValue(sec.pItem, "silent", false);
        f.repeat = static_cast<int>(ini.GetLongValue(sec.pItem, "repeat", 1));
        f.stale = ini.GetBoolValue(sec.pItem, "stale", false);
        f.truncateAt = static_cast<int>(ini.GetLongValue(sec.pItem, "truncate", 0));
        f.garbage = static_cast<int>(ini.GetLongValue(sec.pItem, "garbage", 0));
        // Falls back to the [sim] reinit_ms read above, or to 30000 when neither is set.
        s.reinitMs = static_cast<int>(ini.GetLongValue(sec.pItem, "reinit_ms", config.reinitMs));
        // A value of -1 leaves the result to the configurator's checks, and any other number is
        // answered as is.
        s.config.result = static_cast<int>(ini.GetLongValue(sec.pItem, "config_result", -1));
        CSimpleIniA::TNamesDepend configFaults;
        ini.GetAllValues(sec.pItem, "config_fault", configFaults);
        // Each config_fault value switches on one flag, so order and repeats do not matter, and an
        // unknown value fails the load.
        for (const auto &v : configFaults) {
            const QByteArray fault(v.pItem);
            if (fault == "silent")
                s.config.silent = true;
            else if (fault == "wrong-id")
                s.config.wrongId = true;
            else if (fault == "wrong-mac")
                s.config.wrongMac = true;
            else if (fault == "short")
                s.config.Short = true;
            else
                return bad("config_fault");
        }
        CSimpleIniA::TNamesDepend faults;
        ini.GetAllValues(sec.pItem, "fault", faults);
        // Telnet faults are kept in file order because they are passed on as a list.
        faults.sort(CSimpleIniA::Entry::LoadOrder());
        for (const auto &v : faults)
            s.telnetFaults << QString::fromLatin1(v.pItem);
        config.instruments.push_back(s);
    }
    return true;
}

void generateInstruments(SimConfig &config, int count, const QString &ipPrefix, int first,
                         const QString &interfaceName)
{
    int n = static_cast<int>(config.instruments.size());
    for (int i = 0; i < count; ++i) {
        SimInstrument s = defaults(++n);
        s.section = QStringLiteral("generated.%1").arg(i + 1);
        // The host number is split over the last two octets, so with ipPrefix "10.0", first 300
        // and i 0 give 10.0.1.44.
        const int host = first + i;
        Discovery::parseQuad(
            QStringLiteral("%1.%2.%3").arg(ipPrefix).arg(host / 256).arg(host % 256),
            s.identity.ip);
        s.interface = interfaceName;
        config.instruments.push_back(s);
    }
}
