#pragma once

#include <QByteArray>

// Answer to the command-mode switch ("@AT+++" / "@AT---"). The numbers are the module
// protocol's own and stay as they are.
enum class CommandModeAnswer : int {
    Unknown = 0,
    Ok = 512,
    Timeout = 514,
    NotOk = 515,
};

// Result of a programming run, numbered as the loader always reported it.
enum class InstallResult : int {
    Success = 256,
    LoadUnknown = 257,
    FileNotFound = 258,
    NotBootMode = 259,
    EraseError = 260,
    Timeout = 261,
    // The port failed under the run (adapter pulled, port closed); the run cannot go on.
    PortError = 262,
};

// The number behind an answer or a result, where one is shown or handed on as a number.
constexpr int codeOf(CommandModeAnswer answer)
{
    return static_cast<int>(answer);
}
constexpr int codeOf(InstallResult result)
{
    return static_cast<int>(result);
}

namespace BootCommand {
inline constexpr char Enter[] = "@AT+++\r";
inline constexpr char Leave[] = "@AT---\r";
inline constexpr char Status[] = "@ATSTAT\r";
inline constexpr char Version[] = "@ATVER\r";
inline constexpr char Erase[] = "@ATErase";
inline constexpr char Program[] = "@ATPrg";
} // namespace BootCommand

// The key the module wants before it erases or programs; shared with the module, so it
// comes from the build settings.
QByteArray armingCode();
// "@ATArmFlash", CR, then the code with no CR after it.
QByteArray armingText();

// The answer line being gathered from the module. Bytes are kept as received; only the end of
// the buffer is looked at, so a line end followed by more bytes in the same chunk does not
// complete the line.
class ReceiveState
{
public:
    void append(const QByteArray &chunk);
    void clear();

    // The bytes gathered so far, without the line end once the line is complete.
    const QByteArray &data() const { return m_data; }
    bool lineReceived() const { return m_lineReceived; }

private:
    QByteArray m_data;
    bool m_lineReceived = false;
};

// The module acknowledged when its answer ends in "OK", and not in its refusal "Not OK".
bool isAcknowledged(const QByteArray &answer);

// NotOk for "Not OK" anywhere (it contains "OK" too, so it is tested first), Ok for "OK", else
// Unknown.
CommandModeAnswer classifyCommandModeAnswer(const QByteArray &answer);
