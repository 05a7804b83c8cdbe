// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "common/version.h"
#include "framework/ratelimit.h"
#include "framework/sessiontable.h"

#include <QMutex>
#include <QString>

#include <optional>

namespace Mervak::Server {

class Store;

struct BusinessOptions
{
    bool demo = false;                // unknown computers become the demo dealer
    std::optional<int> clientVersion; // overrides the stored setting for this run
    // false: calls come without a session and are taken as they claim (the protocol's
    // test methods only)
    bool signInRequired = true;
    int signInAttempts = 5;               // failed attempts of an address ...
    int signInLockoutMs = 15 * 60 * 1000; // ... within this time, then it waits
};

/*!
    What the method handlers share: the store and the server's settings. Safe to use from
    every worker thread.
*/
class Business
{
public:
    Business(Store &store, const BusinessOptions &options);

    Store &store() const { return m_store; }
    bool demo() const { return m_options.demo; }
    bool signInRequired() const { return m_options.signInRequired; }
    // Failed sign-ins and look-ups of unknown computers, by address.
    AttemptLimiter &failedAttempts() { return m_failedAttempts; }
    // Forgotten-password mails asked for by one address: the per-user limit of the store
    // alone would let one caller mail every user it knows a computer of.
    RateLimiter &passwordMailsByAddress() { return m_passwordMailsByAddress; }

    // The client version the server expects: the option, else the setting, else 2.
    int clientVersion();
    // The user that unknown computers are registered for in demo mode; 0 when none.
    int demoUserId();
    // The distributor's name as documents print it.
    QString company();

private:
    Store &m_store;
    BusinessOptions m_options;
    QMutex m_mutex;
    int m_demoUserId = -1;
    AttemptLimiter m_failedAttempts;
    RateLimiter m_passwordMailsByAddress{10, 3600 * 1000};
};

// The settings keys of the store that the server reads.
inline constexpr char ClientVersionSetting[] = "istemci_surumu";
inline constexpr char CompanySetting[] = "firma_adi";
// Without a stored setting the server ships the client built from the same sources.
inline constexpr int DefaultClientVersion = ClientVersion;

// The demo installer served for the self-update (a shell script standing in for it).
QByteArray demoInstaller();

} // namespace Mervak::Server
