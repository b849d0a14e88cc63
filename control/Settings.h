#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The settings file "Zentrol.INI": its keys with their defaults, the value formats, and the
// one place where both the main window and the debug window find it.
namespace Settings {

struct TIntegerKey
{
    const char *Section;
    const char *Name;
    int Default;
};

struct TBoolKey
{
    const char *Section;
    const char *Name;
    bool Default;
};

struct TStringKey
{
    const char *Section;
    const char *Name;
    const char *Default;
};

// Every key, in the order in which it is read and written.
inline constexpr TIntegerKey MainLeft {"MainWindow", "Left", 10};
inline constexpr TIntegerKey MainTop {"MainWindow", "Top", 10};
inline constexpr TBoolKey ExtendedInfo {"Netfinder", "ExtendedInfo", true};
inline constexpr TBoolKey ReadOnly {"Netfinder", "ReadOnly", false};
inline constexpr TBoolKey Remember {"LastUser", "Remember", true};
inline constexpr TStringKey Name {"LastUser", "Name", "admin"};
// Older files may hold the password here in plain text; it is only ever written empty.
inline constexpr TStringKey Pass {"LastUser", "Pass", ""};
inline constexpr TIntegerKey DebugX {"DebugWindow", "X", 10};
inline constexpr TIntegerKey DebugY {"DebugWindow", "Y", 10};
inline constexpr TIntegerKey DebugWidth {"DebugWindow", "Width", 640};
inline constexpr TIntegerKey DebugHeight {"DebugWindow", "Height", 480};
inline constexpr TBoolKey DebugStayOnTop {"DebugWindow", "StayOnTop", false};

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
class TIniFile
{
public:
    explicit TIniFile(const QString &path = FilePath());
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    int ReadInteger(const TIntegerKey &key) const;
    bool ReadBool(const TBoolKey &key) const;
    QString ReadString(const TStringKey &key) const;

    void WriteInteger(const TIntegerKey &key, int value);
    void WriteBool(const TBoolKey &key, bool value);
    void WriteString(const TStringKey &key, const QString &value);

    // Replaces the file in one step, so that a failed write never leaves half a file.
    bool Save() const;

private:
    std::optional<QByteArray> raw(const char *section, const char *name) const;
    void writeRaw(const char *section, const char *name, const QByteArray &value);

    QString m_path;
    struct TData;
    std::unique_ptr<TData> m_data;
};

// What the main window keeps: its position, the list options and the login.
struct TLogin
{
    bool Remember = Settings::Remember.Default;
    QString Name;
    QString Password;
};

struct TMainSettings
{
    int Left = MainLeft.Default;
    int Top = MainTop.Default;
    bool ExtendedInfo = Settings::ExtendedInfo.Default;
    bool ReadOnly = Settings::ReadOnly.Default;
    TLogin Login;
};

struct TDebugPlacement
{
    int X = DebugX.Default;
    int Y = DebugY.Default;
    int Width = DebugWidth.Default;
    int Height = DebugHeight.Default;
    bool StayOnTop = DebugStayOnTop.Default;
};

// The login section together with the password in the credential store. One object lives for
// the whole run, so that a missing store is reported to the user only once.
class TRememberedLogin
{
public:
    // Name and password only when Remember is set; the password from the store, else from an
    // older file's plain Pass value.
    TLogin Load(const TIniFile &ini);
    // Pass is always written empty; the password goes to the store, or is not kept at all.
    void Save(TIniFile &ini, const TLogin &login);

    static const QString NoStoreText;

private:
    void tellNoStore();
    bool m_told = false;
};

// Each call opens the file anew.
TMainSettings LoadMain(TRememberedLogin &login);
bool SaveMain(TRememberedLogin &login, const TMainSettings &settings);
TDebugPlacement LoadDebugPlacement();
bool SaveDebugPlacement(const TDebugPlacement &placement);

} // namespace Settings
