#include "SimConfig.h"

#include <SimpleIni.h>

namespace {

SimInstrument defaults(int n)
{
    SimInstrument s;
    InstrumentEntry &r = s.Identity;
    r.Kind = Discovery::ReplyType;
    r.MAC = {0x00, 0x0A, 0x1B, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
             static_cast<uint8_t>(n)};
    r.SubnetMask = {255, 255, 255, 0};
    r.Heading = "VG7100";
    r.Detail = "Video Test Generator";
    r.Name = "VG7100-" + QByteArray::number(n);
    r.SerialNumber = static_cast<uint16_t>(1000 + n);
    r.State = 1;
    r.TelnetPort = 23;
    return s;
}

} // namespace

bool LoadSimConfig(const QString &path, SimConfig &config, QString &error)
{
    CSimpleIniA ini;
    ini.SetUnicode(false);
    ini.SetMultiKey(true);
    if (ini.LoadFile(path.toLocal8Bit().constData()) < 0) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    config.UnicastReplies = QByteArray(ini.GetValue("sim", "reply", "broadcast")) == "unicast";
    config.LogPath = QString::fromLocal8Bit(ini.GetValue("sim", "log", ""));
    config.ReinitMs = static_cast<int>(ini.GetLongValue("sim", "reinit_ms", config.ReinitMs));
    config.TakeAddresses = ini.GetBoolValue("sim", "take_addresses", config.TakeAddresses);

    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    int n = static_cast<int>(config.Instruments.size());
    for (const auto &sec : sections) {
        const QByteArray name(sec.pItem);
        if (!name.startsWith("instrument"))
            continue;
        SimInstrument s = defaults(++n);
        s.Section = QString::fromLatin1(name);
        InstrumentEntry &r = s.Identity;
        auto get = [&](const char *key, const char *def = nullptr) -> QByteArray {
            const char *v = ini.GetValue(sec.pItem, key, def);
            return v ? QByteArray(v) : QByteArray();
        };
        auto bad = [&](const char *key) {
            error = QStringLiteral("[%1] %2: bad value").arg(s.Section, QLatin1String(key));
            return false;
        };
        if (!get("mac").isEmpty() && !Discovery::ParseMac(QString::fromLatin1(get("mac")), r.MAC))
            return bad("mac");
        if (!get("ip").isEmpty() && !Discovery::ParseQuad(QString::fromLatin1(get("ip")), r.IP))
            return bad("ip");
        if (!get("mask").isEmpty() && !Discovery::ParseQuad(QString::fromLatin1(get("mask")), r.SubnetMask))
            return bad("mask");
        if (!get("gateway").isEmpty() && !Discovery::ParseQuad(QString::fromLatin1(get("gateway")), r.Gateway))
            return bad("gateway");
        if (ini.GetValue(sec.pItem, "heading"))
            r.Heading = get("heading");
        if (ini.GetValue(sec.pItem, "detail"))
            r.Detail = get("detail");
        if (ini.GetValue(sec.pItem, "name"))
            r.Name = get("name");
        r.SerialNumber = static_cast<uint16_t>(ini.GetLongValue(sec.pItem, "serial", r.SerialNumber));
        r.State = static_cast<uint8_t>(ini.GetLongValue(sec.pItem, "state", r.State));
        r.DHCP = static_cast<uint8_t>(ini.GetLongValue(sec.pItem, "dhcp", r.DHCP));
        r.TelnetPort = static_cast<int32_t>(ini.GetLongValue(sec.pItem, "telnet", r.TelnetPort));
        if (ini.GetValue(sec.pItem, "user"))
            s.User = get("user");
        if (ini.GetValue(sec.pItem, "password"))
            s.Password = get("password");
        s.Interface = QString::fromLatin1(get("iface"));
        s.DelayMs = static_cast<int>(ini.GetLongValue(sec.pItem, "delay_ms", 0));
        SimDiscoveryFaults &f = s.Discovery;
        f.Silent = ini.GetBoolValue(sec.pItem, "silent", false);
        f.Repeat = static_cast<int>(ini.GetLongValue(sec.pItem, "repeat", 1));
        f.Stale = ini.GetBoolValue(sec.pItem, "stale", false);
        f.TruncateAt = static_cast<int>(ini.GetLongValue(sec.pItem, "truncate", 0));
        f.Garbage = static_cast<int>(ini.GetLongValue(sec.pItem, "garbage", 0));
        s.ReinitMs = static_cast<int>(ini.GetLongValue(sec.pItem, "reinit_ms", config.ReinitMs));
        s.Config.Result = static_cast<int>(ini.GetLongValue(sec.pItem, "config_result", -1));
        CSimpleIniA::TNamesDepend configFaults;
        ini.GetAllValues(sec.pItem, "config_fault", configFaults);
        for (const auto &v : configFaults) {
            const QByteArray fault(v.pItem);
            if (fault == "silent")
                s.Config.Silent = true;
            else if (fault == "wrong-id")
                s.Config.WrongId = true;
            else if (fault == "wrong-mac")
                s.Config.WrongMac = true;
            else if (fault == "short")
                s.Config.Short = true;
            else
                return bad("config_fault");
        }
        CSimpleIniA::TNamesDepend faults;
        ini.GetAllValues(sec.pItem, "fault", faults);
        faults.sort(CSimpleIniA::Entry::LoadOrder());
        for (const auto &v : faults)
            s.TelnetFaults << QString::fromLatin1(v.pItem);
        config.Instruments.push_back(s);
    }
    return true;
}

void GenerateInstruments(SimConfig &config, int count, const QString &ipPrefix, int first,
                         const QString &interfaceName)
{
    int n = static_cast<int>(config.Instruments.size());
    for (int i = 0; i < count; ++i) {
        SimInstrument s = defaults(++n);
        s.Section = QStringLiteral("generated.%1").arg(i + 1);
        const int host = first + i;
        Discovery::ParseQuad(QStringLiteral("%1.%2.%3").arg(ipPrefix).arg(host / 256).arg(host % 256),
                  s.Identity.IP);
        s.Interface = interfaceName;
        config.Instruments.push_back(s);
    }
}
