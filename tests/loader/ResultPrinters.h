#pragma once

#include "BootProtocol.h"

#include <ostream>

// Failure messages show results by their numbers rather than as bytes.
inline void PrintTo(InstallResult result, std::ostream *os)
{
    *os << codeOf(result);
}

inline void PrintTo(CommandModeAnswer answer, std::ostream *os)
{
    *os << codeOf(answer);
}
