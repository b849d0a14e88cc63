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

QString FilePath()
{
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QLatin1Char('/') + QLatin1String(FileName);
}

std::optional<int> ParseInteger(const QByteArray &text)
{
    QByteArray digits = text;
    bool negative = false;
    if (digits.startsWith('-') || digits.startsWith('+')) {
        negative = digits.startsWith('-');
        digits.remove(0, 1);
    }
    int base = 10;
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
    const qlonglong magnitude = digits.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

static bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A value is one line: a line break would end it and start a line, even a key, of its own.
static QByteArray firstLine(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n')
            return bytes.left(i);
    }
    return bytes;
}

QByteArray QuoteValue(const QByteArray &value)
{
    if (value.isEmpty())
        return value;
    const bool outerBlank = isBlank(value.front()) || isBlank(value.back());
    const bool outerQuotes = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return outerBlank || outerQuotes ? '"' + value + '"' : value;
}

QByteArray UnquoteValue(const QByteArray &stored)
{
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"')
        return stored.mid(1, stored.size() - 2);
    return stored;
}

struct IniFile::Data
{
    CSimpleIniA ini;
};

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
    const char *value = m_data->ini.GetValue(section, name, nullptr);
    if (!value)
        return std::nullopt;
    return QByteArray(value);
}

void IniFile::writeRaw(const char *section, const char *name, const QByteArray &value)
{
    m_data->ini.SetValue(section, name, value.constData());
}

int IniFile::ReadInteger(const IntegerKey &key) const
{
    const auto text = raw(key.Section, key.Name);
    const auto value = text ? ParseInteger(*text) : std::nullopt;
    return value.value_or(key.Default);
}

bool IniFile::ReadBool(const BoolKey &key) const
{
    // Any integer other than 0 is true; anything else is the default.
    const auto text = raw(key.Section, key.Name);
    const auto value = text ? ParseInteger(*text) : std::nullopt;
    return value ? *value != 0 : key.Default;
}

QString IniFile::ReadString(const StringKey &key) const
{
    const auto text = raw(key.Section, key.Name);
    return QString::fromUtf8(text ? UnquoteValue(*text) : QByteArray(key.Default));
}

void IniFile::WriteInteger(const IntegerKey &key, int value)
{
    writeRaw(key.Section, key.Name, QByteArray::number(value));
}

void IniFile::WriteBool(const BoolKey &key, bool value)
{
    writeRaw(key.Section, key.Name, value ? "1" : "0");
}

void IniFile::WriteString(const StringKey &key, const QString &value)
{
    writeRaw(key.Section, key.Name, QuoteValue(firstLine(value.toUtf8())));
}

bool IniFile::Save() const
{
    std::string text;
    if (m_data->ini.Save(text) < 0)
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.data(), static_cast<qint64>(text.size()));
    return file.commit();
}

const QString RememberedLogin::NoStoreText = QStringLiteral(
    "Zentrol cannot reach a password store on this computer, so your password will not be "
    "remembered. Your other settings are kept. The password is never written to the settings "
    "file.");

void RememberedLogin::tellNoStore()
{
    if (m_told)
        return;
    m_told = true;
    MessageBox::show(MessageBox::Kind::Warning, QStringLiteral("Zentrol"), NoStoreText);
}

LoginSettings RememberedLogin::Load(const IniFile &ini)
{
    LoginSettings login;
    login.Remember = ini.ReadBool(Remember);
    if (!login.Remember)
        return login;
    login.Name = ini.ReadString(Name);
    const Credentials::ReadResult stored = Credentials::ReadPassword();
    login.Password
        = stored.Status == Credentials::StoreStatus::Ok ? stored.Password : ini.ReadString(Pass);
    return login;
}

void RememberedLogin::Save(IniFile &ini, const LoginSettings &login)
{
    ini.WriteBool(Remember, login.Remember);
    ini.WriteString(Name, login.Remember ? login.Name : QString());
    ini.WriteString(Pass, QString());
    if (!login.Remember || login.Password.isEmpty()) {
        // Nothing to keep; an entry left from an earlier run must not outlive the choice.
        Credentials::DeletePassword();
        return;
    }
    if (Credentials::WritePassword(login.Password) != Credentials::StoreStatus::Ok)
        tellNoStore();
}

MainSettings LoadMain(RememberedLogin &login)
{
    const IniFile ini;
    MainSettings s;
    s.Left = ini.ReadInteger(MainLeft);
    s.Top = ini.ReadInteger(MainTop);
    s.ExtendedInfo = ini.ReadBool(ExtendedInfo);
    s.ReadOnly = ini.ReadBool(ReadOnly);
    s.Login = login.Load(ini);
    return s;
}

bool SaveMain(RememberedLogin &login, const MainSettings &settings)
{
    IniFile ini;
    ini.WriteInteger(MainLeft, settings.Left);
    ini.WriteInteger(MainTop, settings.Top);
    ini.WriteBool(ExtendedInfo, settings.ExtendedInfo);
    ini.WriteBool(ReadOnly, settings.ReadOnly);
    login.Save(ini, settings.Login);
    return ini.Save();
}

DebugPlacement LoadDebugPlacement()
{
    const IniFile ini;
    DebugPlacement p;
    p.X = ini.ReadInteger(DebugX);
    p.Y = ini.ReadInteger(DebugY);
    p.Width = ini.ReadInteger(DebugWidth);
    p.Height = ini.ReadInteger(DebugHeight);
    p.StayOnTop = ini.ReadBool(DebugStayOnTop);
    return p;
}

bool SaveDebugPlacement(const DebugPlacement &placement)
{
    IniFile ini;
    ini.WriteInteger(DebugX, placement.X);
    ini.WriteInteger(DebugY, placement.Y);
    ini.WriteInteger(DebugWidth, placement.Width);
    ini.WriteInteger(DebugHeight, placement.Height);
    ini.WriteBool(DebugStayOnTop, placement.StayOnTop);
    return ini.Save();
}

} // namespace Settings
