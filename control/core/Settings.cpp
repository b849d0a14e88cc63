/*
 * Keeps the settings file in memory through SimpleIni. IniFile loads the whole file once; a typed
 * read falls back to the key's default when the value is missing or does not parse, and a write
 * changes only the in-memory copy until save() replaces the file. String values pass through
 * storableText and quoteValue on the way in and through unquoteValue on the way out.
 * RememberedLogin keeps the login name in the file, sends the password to the credential store and
 * blanks the plain Pass value. Each load and save function opens a fresh IniFile, so saving one
 * window's keys leaves the other window's keys, and unknown keys, as they are in the file.
 */
#include "Settings.h"

#include "Credentials.h"
#include "MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <SimpleIni.h>

#include <cctype>
#include <limits>
#include <string>

namespace Settings {

QString filePath()
{
    // qEnvironmentVariable gives an empty string both when the variable is unset and when it is
    // set empty, so one test covers both cases.
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QLatin1Char('/') + QLatin1String(FileName);
}

// Examples: "42" gives 42, "-0x1F" gives -31, "+7" gives 7, while " 5", "0x", "1e3" and "-" give
// nothing.
std::optional<int> parseInteger(const QByteArray &text)
{
    QByteArray digits = text;
    bool negative = false;
    if (digits.startsWith('-') || digits.startsWith('+')) {
        negative = digits.startsWith('-');
        digits.remove(0, 1);
    }
    int base = 10;
    // The size must exceed 2, so a bare "0x" stays decimal and then fails on its 'x'.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove(0, 2);
    }
    // toLongLong accepts blanks and its own prefixes; only plain digits are a number here.
    for (char c : digits) {
        if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(c)))
            return std::nullopt;
    }
    bool ok = false;
    // ok is false for an empty digit string (a lone sign) and for a magnitude beyond qlonglong.
    const qlonglong magnitude = digits.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    // The range is checked after the sign is applied, so "-2147483648" fits while "2147483648"
    // does not.
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

static bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A value is one line: a line break would end it and start a line, even a key, of its own. The
// library keeps a value as a C string, so a NUL ends it too; quoting is decided on what is left,
// or the closing quote would be cut off with the rest.
static QByteArray storableText(const QByteArray &bytes)
{
    // The text is cut at the first CR, LF or NUL: "ab\ncd" is stored as "ab".
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\0')
            return bytes.left(i);
    }
    return bytes;
}

QByteArray quoteValue(const QByteArray &value)
{
    if (value.isEmpty())
        return value;
    // " x" becomes "\" x\"", and "\"a\"" becomes "\"\"a\"\"", so that unquoteValue gives back
    // "\"a\"" rather than "a". A single quote character is left alone.
    const bool outerBlank = isBlank(value.front()) || isBlank(value.back());
    const bool outerQuotes = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return outerBlank || outerQuotes ? '"' + value + '"' : value;
}

QByteArray unquoteValue(const QByteArray &stored)
{
    // Only one outer pair is removed, matching the one pair quoteValue adds.
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"')
        return stored.mid(1, stored.size() - 2);
    return stored;
}

struct IniFile::Data
{
    CSimpleIniA ini;
};

// When the file cannot be opened, the ini stays empty and every read gives its key's default.
IniFile::IniFile(const QString &path) : m_path(path), m_data(std::make_unique<Data>())
{
    // Plain "key=value" lines; quoting and line breaks are handled here, not by the library.
    m_data->ini.SetSpaces(false);
    m_data->ini.SetMultiLine(false);
    m_data->ini.SetQuotes(false);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        // A file that does not parse gives the defaults, like a missing one.
        if (m_data->ini.LoadData(text.constData(), static_cast<size_t>(text.size())) < 0)
            m_data->ini.Reset();
    }
}

IniFile::~IniFile() = default;

std::optional<QByteArray> IniFile::raw(const char *section, const char *name) const
{
    // A null default lets a missing key be told apart from a key that is present with an empty
    // value.
    const char *value = m_data->ini.GetValue(section, name, nullptr);
    if (!value)
        return std::nullopt;
    return QByteArray(value);
}

void IniFile::writeRaw(const char *section, const char *name, const QByteArray &value)
{
    m_data->ini.SetValue(section, name, value.constData());
}

int IniFile::readInteger(const IntegerKey &key) const
{
    const auto text = raw(key.section, key.name);
    const auto value = text ? parseInteger(*text) : std::nullopt;
    // A missing key and a value that does not parse both fall back to key.Default.
    return value.value_or(key.Default);
}

bool IniFile::readBool(const BoolKey &key) const
{
    // Any integer other than 0 is true; anything else is the default.
    const auto text = raw(key.section, key.name);
    const auto value = text ? parseInteger(*text) : std::nullopt;
    // So "true" or "yes" give the default, while "0x0" is false and "-1" is true.
    return value ? *value != 0 : key.Default;
}

QString IniFile::readString(const StringKey &key) const
{
    const auto text = raw(key.section, key.name);
    // A key that is present but empty reads as an empty string, not as the default.
    return QString::fromUtf8(text ? unquoteValue(*text) : QByteArray(key.Default));
}

void IniFile::writeInteger(const IntegerKey &key, int value)
{
    writeRaw(key.section, key.name, QByteArray::number(value));
}

void IniFile::writeBool(const BoolKey &key, bool value)
{
    writeRaw(key.section, key.name, value ? "1" : "0");
}

void IniFile::writeString(const StringKey &key, const QString &value)
{
    // Line breaks are cut before quoting, or the quotes would wrap text that is later lost.
    writeRaw(key.section, key.name, quoteValue(storableText(value.toUtf8())));
}

bool IniFile::save() const
{
    std::string text;
    if (m_data->ini.Save(text) < 0)
        return false;
    // Creates the configuration directory on the first save. Its result is not checked; a failure
    // shows up when the file is opened.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.data(), static_cast<qint64>(text.size()));
    // QSaveFile writes to a temporary file and renames it only on commit; a failed write makes
    // commit() return false and leaves the old file in place.
    return file.commit();
}

const QString RememberedLogin::NoStoreText = QStringLiteral(
    "Zentrol cannot reach a password store on this computer, so your password will not be "
    "remembered. Your other settings are kept. The password is never written to the settings "
    "file.");

void RememberedLogin::tellNoStore()
{
    // m_told lives as long as the object, so the warning appears at most once per RememberedLogin.
    if (m_told)
        return;
    m_told = true;
    MessageBox::show(MessageBox::Kind::Warning, QStringLiteral("Zentrol"), NoStoreText);
}

LoginSettings RememberedLogin::load(const IniFile &ini)
{
    LoginSettings login;
    login.remember = ini.readBool(Remember);
    // With Remember off, name and password stay empty and neither the file's login nor the store
    // is read.
    if (!login.remember)
        return login;
    login.name = ini.readString(Name);
    const Credentials::ReadResult stored = Credentials::readPassword();
    // Any store status other than Ok falls back to the plain Pass value, which is empty unless an
    // older file holds one.
    login.password
        = stored.status == Credentials::StoreStatus::Ok ? stored.password : ini.readString(Pass);
    return login;
}

void RememberedLogin::save(IniFile &ini, const LoginSettings &login)
{
    ini.writeBool(Remember, login.remember);
    ini.writeString(Name, login.remember ? login.name : QString());
    // Written empty even when the store write then fails, so the password never reaches the file.
    ini.writeString(Pass, QString());
    if (!login.remember || login.password.isEmpty()) {
        // Nothing to keep; an entry left from an earlier run must not outlive the choice.
        Credentials::deletePassword();
        return;
    }
    // Only a store failure is reported; the result of deletePassword above is not checked.
    if (Credentials::writePassword(login.password) != Credentials::StoreStatus::Ok)
        tellNoStore();
}

MainSettings loadMain(RememberedLogin &login)
{
    // Loads from filePath(); a missing or broken file gives a MainSettings made entirely of
    // defaults.
    const IniFile ini;
    MainSettings s;
    s.left = ini.readInteger(MainLeft);
    s.top = ini.readInteger(MainTop);
    s.extendedInfo = ini.readBool(ExtendedInfo);
    s.readOnly = ini.readBool(ReadOnly);
    s.login = login.load(ini);
    return s;
}

bool saveMain(RememberedLogin &login, const MainSettings &settings)
{
    // The existing file is loaded first, so the debug window's keys and unknown keys survive this
    // save.
    IniFile ini;
    ini.writeInteger(MainLeft, settings.left);
    ini.writeInteger(MainTop, settings.top);
    ini.writeBool(ExtendedInfo, settings.extendedInfo);
    ini.writeBool(ReadOnly, settings.readOnly);
    login.save(ini, settings.login);
    return ini.save();
}

DebugPlacement loadDebugPlacement()
{
    const IniFile ini;
    DebugPlacement p;
    p.x = ini.readInteger(DebugX);
    p.y = ini.readInteger(DebugY);
    p.width = ini.readInteger(DebugWidth);
    p.height = ini.readInteger(DebugHeight);
    p.stayOnTop = ini.readBool(DebugStayOnTop);
    return p;
}

bool saveDebugPlacement(const DebugPlacement &placement)
{
    IniFile ini;
    ini.writeInteger(DebugX, placement.x);
    ini.writeInteger(DebugY, placement.y);
    ini.writeInteger(DebugWidth, placement.width);
    ini.writeInteger(DebugHeight, placement.height);
    ini.writeBool(DebugStayOnTop, placement.stayOnTop);
    return ini.save();
}

} // namespace Settings
