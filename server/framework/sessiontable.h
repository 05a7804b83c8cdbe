// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/wirecodec.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace Mervak::Server {

/*!
    Sessions kept where every server of one database sees them, so that any of several
    servers behind a balancer can answer a call. Times are milliseconds since the epoch:
    the servers' clocks must agree (as NTP keeps them). Safe from every thread.
*/
class SharedSessions
{
public:
    virtual ~SharedSessions() = default;

    struct Session
    {
        int userId = 0;
        QString computerId;
        qint64 lastUsedMs = 0;
    };

    virtual void insert(const QString &token, const Session &session) = 0;
    virtual std::optional<Session> find(const QString &token) = 0;
    virtual void touch(const QString &token, qint64 nowMs) = 0;
    virtual void remove(const QString &token) = 0;
    virtual void removeUnusedSince(qint64 ms) = 0;
};

/*!
    The open sessions: a random token for each successful sign-in, bound to the computer
    and the user, forgotten after the idle time without a call. Kept in this process, or in
    shared sessions when given. Safe from every thread.
*/
class SessionTable
{
public:
    explicit SessionTable(int idleMs, SharedSessions *shared = nullptr);

    int idleMs() const { return m_idleMs; }

    QString open(int userId, const QString &computerId);
    // Fills caller's user and computer and restarts the idle time; false for a token that
    // is unknown or whose idle time ran out.
    bool use(const QString &token, Wire::Caller *caller);
    void close(const QString &token);
    int count();

private:
    struct Entry
    {
        int userId = 0;
        QString computerId;
        qint64 lastUsedMs = 0;
    };

    bool expired(const Entry &entry, qint64 now) const { return now - entry.lastUsedMs > m_idleMs; }

    bool useShared(const QString &token, Wire::Caller *caller);

    const int m_idleMs;
    SharedSessions *const m_shared;
    QElapsedTimer m_clock;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_lastSweepMs = 0; // shared sessions: when idle ones were last removed
};

/*!
    Failed attempts by address: after `limit` failures within `windowMs` the address is
    refused until the oldest of them is older than that. Safe from every thread.
*/
class AttemptLimiter
{
public:
    AttemptLimiter(int limit, int windowMs);

    // The seconds the address still has to wait; 0 when it may try.
    int blockedSeconds(const QString &address);
    void noteFailure(const QString &address);

private:
    void dropOld(QList<qint64> &times, qint64 now) const;

    const int m_limit;
    const int m_windowMs;
    QElapsedTimer m_clock;
    QMutex m_mutex;
    QHash<QString, QList<qint64>> m_failures;
};

} // namespace Mervak::Server
