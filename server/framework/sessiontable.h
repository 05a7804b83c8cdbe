// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/wirecodec.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

namespace Mervak::Server {

/*!
    The open sessions: a random token for each successful sign-in, bound to the computer
    and the user, forgotten after the idle time without a call. Safe from every thread.
*/
class SessionTable
{
public:
    explicit SessionTable(int idleMs);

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

    const int m_idleMs;
    QElapsedTimer m_clock;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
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
