#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The settings file "Zentrol.INI": its keys with their defaults, the value formats, and the
// one place where both the main window and the debug window find it.
namespace Settings {

struct IntegerKey
{
    const char *Section;
    const char *Name;
    int Default;
};

struct BoolKey
{
    const char *Section;
    const char *Name;
    bool Default;
};

struct StringKey
{
    const char *Section;
    const char *Name;
    const char *Default;
};

// Every key, in the order in which it is read and written.
inline constexpr IntegerKey MainLeft {"MainWindow", "Left", 10};
inline constexpr IntegerKey MainTop {"MainWindow", "Top", 10};
inline constexpr BoolKey ExtendedInfo {"Netfinder", "ExtendedInfo", true};
inline constexpr BoolKey ReadOnly {"Netfinder", "ReadOnly", false};
inline constexpr BoolKey Remember {"LastUser", "Remember", true};
inline constexpr StringKey Name {"LastUser", "Name", "admin"};
// Older files may hold the password here in plain text; it is only ever written empty.
inline constexpr StringKey Pass {"LastUser", "Pass", ""};
inline constexpr IntegerKey DebugX {"DebugWindow", "X", 10};
inline constexpr IntegerKey DebugY {"DebugWindow", "Y", 10};
inline constexpr IntegerKey DebugWidth {"DebugWindow", "Width", 640};
inline constexpr IntegerKey DebugHeight {"DebugWindow", "Height", 480};
inline constexpr BoolKey DebugStayOnTop {"DebugWindow", "StayOnTop", false};

inline constexpr char FileName[] = "Zentrol.INI";

// $XDG_CONFIG_HOME/Zentrol.INI, or ~/.config/Zentrol.INI when the variable is unset or empty.
QString FilePath();

// Decimal with an optional sign, or hexadecimal after "0x"; nothing when the text is neither
// or does not fit an int.
std::optional<int> ParseInteger(const QByteArray &text);

// A value keeps its leading and trailing blanks, and its own outer quotes, only inside quotes.
QByteArray QuoteValue(const QByteArray &value);
QByteArray UnquoteValue(const QByteArray &stored);

// One load of the file, edited in memory; Save() writes it back whole. Keys are matched
// regardless of case, and keys this program does not know are kept.
class IniFile
{
public:
    explicit IniFile(const QString &path = FilePath());
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    int ReadInteger(const IntegerKey &key) const;
    bool ReadBool(const BoolKey &key) const;
    QString ReadString(const StringKey &key) const;

    void WriteInteger(const IntegerKey &key, int value);
    void WriteBool(const BoolKey &key, bool value);
    void WriteString(const StringKey &key, const QString &value);

    // Replaces the file in one step, so that a failed write never leaves half a file.
    bool Save() const;

private:
    std::optional<QByteArray> raw(const char *section, const char *name) const;
    void writeRaw(const char *section, const char *name, const QByteArray &value);

    QString m_path;
    struct Data;
    std::unique_ptr<Data> m_data;
};

// What the main window keeps: its position, the list options and the login.
struct LoginSettings
{
    bool Remember = Settings::Remember.Default;
    QString Name;
    QString Password;
};

struct MainSettings
{
    int Left = MainLeft.Default;
    int Top = MainTop.Default;
    bool ExtendedInfo = Settings::ExtendedInfo.Default;
    bool ReadOnly = Settings::ReadOnly.Default;
    LoginSettings Login;
};

struct DebugPlacement
{
    int X = DebugX.Default;
    int Y = DebugY.Default;
    int Width = DebugWidth.Default;
    int Height = DebugHeight.Default;
    bool StayOnTop = DebugStayOnTop.Default;
};

// The login section together with the password in the credential store. One object lives for
// the whole run, so that a missing store is reported to the user only once.
class RememberedLogin
{
public:
    // Name and password only when Remember is set; the password from the store, else from an
    // older file's plain Pass value.
    LoginSettings Load(const IniFile &ini);
    // Pass is always written empty; the password goes to the store, or is not kept at all.
    void Save(IniFile &ini, const LoginSettings &login);

    static const QString NoStoreText;

private:
    void tellNoStore();
    bool m_told = false;
};

// Each call opens the file anew.
MainSettings LoadMain(RememberedLogin &login);
bool SaveMain(RememberedLogin &login, const MainSettings &settings);
DebugPlacement LoadDebugPlacement();
bool SaveDebugPlacement(const DebugPlacement &placement);

} // namespace Settings
