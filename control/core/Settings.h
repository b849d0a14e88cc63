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
    const char *section;
    const char *name;
    int Default;
};

struct BoolKey
{
    const char *section;
    const char *name;
    bool Default;
};

struct StringKey
{
    const char *section;
    const char *name;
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
QString filePath();

// Decimal with an optional sign, or hexadecimal after "0x"; nothing when the text is neither
// or does not fit an int.
std::optional<int> parseInteger(const QByteArray &text);

// A value keeps its leading and trailing blanks, and its own outer quotes, only inside quotes.
QByteArray quoteValue(const QByteArray &value);
QByteArray unquoteValue(const QByteArray &stored);

// One load of the file, edited in memory; Save() writes it back whole. Keys are matched
// regardless of case, and keys this program does not know are kept.
class IniFile
{
public:
    explicit IniFile(const QString &path = filePath());
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    int readInteger(const IntegerKey &key) const;
    bool readBool(const BoolKey &key) const;
    QString readString(const StringKey &key) const;

    void writeInteger(const IntegerKey &key, int value);
    void writeBool(const BoolKey &key, bool value);
    void writeString(const StringKey &key, const QString &value);

    // Replaces the file in one step, so that a failed write never leaves half a file.
    bool save() const;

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
    bool remember = Settings::Remember.Default;
    QString name;
    QString password;
};

struct MainSettings
{
    int left = MainLeft.Default;
    int top = MainTop.Default;
    bool extendedInfo = Settings::ExtendedInfo.Default;
    bool readOnly = Settings::ReadOnly.Default;
    LoginSettings login;
};

struct DebugPlacement
{
    int x = DebugX.Default;
    int y = DebugY.Default;
    int width = DebugWidth.Default;
    int height = DebugHeight.Default;
    bool stayOnTop = DebugStayOnTop.Default;
};

// The login section together with the password in the credential store. One object lives for
// the whole run, so that a missing store is reported to the user only once.
class RememberedLogin
{
public:
    // Name and password only when Remember is set; the password from the store, else from an
    // older file's plain Pass value.
    LoginSettings load(const IniFile &ini);
    // Pass is always written empty; the password goes to the store, or is not kept at all.
    void save(IniFile &ini, const LoginSettings &login);

    static const QString NoStoreText;

private:
    void tellNoStore();
    bool m_told = false;
};

// Each call opens the file anew.
MainSettings loadMain(RememberedLogin &login);
bool saveMain(RememberedLogin &login, const MainSettings &settings);
DebugPlacement loadDebugPlacement();
bool saveDebugPlacement(const DebugPlacement &placement);

} // namespace Settings
