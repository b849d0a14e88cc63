#pragma once

#include <QString>

// The remembered login password, kept in the desktop's credential store under one entry for
// the program. There is no fallback: without a store the password is simply not kept.
namespace Credentials {

enum class StoreStatus {
    Ok,
    NotFound,
    // No store answered (none running, no session bus, locked and not unlocked in time).
    NotAvailable,
};

struct ReadResult
{
    StoreStatus status = StoreStatus::NotAvailable;
    QString password;
};

inline constexpr char Service[] = "Zentrol";
inline constexpr char Key[] = "LastUser";

// Each call waits for the store's answer with the event loop running, for at most the given
// number of 10 ms passes; no answer within it counts as no store.
constexpr int DefaultPasses = 3000;

ReadResult readPassword(int passes = DefaultPasses);
StoreStatus writePassword(const QString &password, int passes = DefaultPasses);
// Removing an entry that does not exist is Ok.
StoreStatus deletePassword(int passes = DefaultPasses);

} // namespace Credentials
