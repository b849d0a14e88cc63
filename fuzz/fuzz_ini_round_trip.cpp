// Zentrol.INI may have been edited by hand or written by an older program. Whatever it holds,
// what the program reads from it must read the same after a save and a reload, and what the
// program writes must read back as written.
#include "FuzzCheck.h"
#include "Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using namespace Settings;

constexpr IntegerKey integerKeys[] = {MainLeft, MainTop, DebugX, DebugY, DebugWidth, DebugHeight};
constexpr BoolKey boolKeys[] = {ExtendedInfo, ReadOnly, Remember, DebugStayOnTop};
constexpr StringKey stringKeys[] = {Name, Pass};

struct Values
{
    std::vector<int> integers;
    std::vector<bool> bools;
    std::vector<QString> strings;
    bool operator==(const Values &) const = default;
};

Values readAll(const IniFile &ini)
{
    Values v;
    for (const auto &key : integerKeys)
        v.integers.push_back(ini.readInteger(key));
    for (const auto &key : boolKeys)
        v.bools.push_back(ini.readBool(key));
    for (const auto &key : stringKeys)
        v.strings.push_back(ini.readString(key));
    return v;
}

void writeAll(IniFile &ini, const Values &v)
{
    for (size_t i = 0; i < std::size(integerKeys); ++i)
        ini.writeInteger(integerKeys[i], v.integers[i]);
    for (size_t i = 0; i < std::size(boolKeys); ++i)
        ini.writeBool(boolKeys[i], v.bools[i]);
    for (size_t i = 0; i < std::size(stringKeys); ++i)
        ini.writeString(stringKeys[i], v.strings[i]);
}

// What a written string reads back as: one line, up to a NUL, in UTF-8.
QString storable(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\0') {
            bytes.truncate(i);
            break;
        }
    }
    return QString::fromUtf8(bytes);
}

const QString &scratchFile()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("Zentrol.INI"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    const QString &path = scratchFile();
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size))
                   == static_cast<qint64>(size));
    }

    // Read, write back what was read, save, reload: nothing changes.
    Values loaded;
    {
        IniFile ini(path);
        loaded = readAll(ini);
        writeAll(ini, loaded);
        FUZZ_CHECK(readAll(ini) == loaded);
        FUZZ_CHECK(ini.save());
    }
    {
        IniFile ini(path);
        FUZZ_CHECK(readAll(ini) == loaded);
    }

    // New values from the input, written over the saved file: they read back as written.
    FuzzedDataProvider in(data, size);
    Values written;
    for (size_t i = 0; i < std::size(integerKeys); ++i)
        written.integers.push_back(in.ConsumeIntegral<int>());
    for (size_t i = 0; i < std::size(boolKeys); ++i)
        written.bools.push_back(in.ConsumeBool());
    for (size_t i = 0; i < std::size(stringKeys); ++i)
        written.strings.push_back(
            QString::fromUtf8(QByteArray::fromStdString(in.ConsumeRandomLengthString(64))));
    Values expected = written;
    for (QString &s : expected.strings)
        s = storable(s);
    {
        IniFile ini(path);
        writeAll(ini, written);
        FUZZ_CHECK(ini.save());
    }
    {
        IniFile ini(path);
        FUZZ_CHECK(readAll(ini) == expected);
    }

    // The integer format on its own: what parses prints back to the same number.
    const QByteArray text(reinterpret_cast<const char *>(data),
                          static_cast<qsizetype>(std::min<size_t>(size, 24)));
    if (const auto value = parseInteger(text))
        FUZZ_CHECK(parseInteger(QByteArray::number(*value)) == value);
    const QByteArray quoted = quoteValue(text);
    FUZZ_CHECK(unquoteValue(quoted) == text);
    return 0;
}
