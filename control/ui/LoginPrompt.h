#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the login dialog gives back after OK.
struct LoginAnswer
{
    QString user;
    QString password;
};

// Asks the user for a login; empty when the user cancelled.
using LoginPrompt = std::function<std::optional<LoginAnswer>()>;
