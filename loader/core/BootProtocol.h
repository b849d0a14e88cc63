#pragma once

#include <QByteArray>

// Result of the command-mode switch ("@AT+++" / "@AT---").
enum : int {
    ATMODE_UNKNOWN = 0,
    ATMODE_OK = 512,
    ATMODE_ERROR_TIMEOUT = 514,
    ATMODE_NOT_OK = 515,
};

// Result of a programming run.
enum : int {
    IOFW_OK = 256,
    IOFW_LOAD_UNKNOWN = 257,
    IOFW_LOAD_FILE_NOT_FOUND = 258,
    IOFW_NOT_BOOTMODE = 259,
    IOFW_FLASH_ERASE_ERROR = 260,
    IOFW_ERROR_TIMEOUT = 261,
    // The port failed under the run (adapter pulled, port closed); the run cannot go on.
    IOFW_PORT_ERROR = 262,
};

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
struct ReceiveState
{
    QByteArray rxData;
    bool lineReceived = false;

    void append(const QByteArray &chunk);
    void clear();
};

// The module acknowledged when its answer ends in "OK", and not in its refusal "Not OK".
bool isAcknowledged(const QByteArray &answer);

// 515 for "Not OK" anywhere (it contains "OK" too, so it is tested first), 512 for "OK", else 0.
int classifyCommandModeAnswer(const QByteArray &answer);
