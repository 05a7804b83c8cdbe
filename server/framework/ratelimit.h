// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <initializer_list>
#include <utility>

namespace Mervak::Server {

/*!
    At most `limit` uses of one key (an address, a computer ID, a customer, a user) within a
    sliding window of `windowMs`. Each key keeps only its last `limit` times, and at most
    `maxKeys` keys are kept: when full, keys whose uses have all left the window go first,
    then the least recently used. Times come from a monotonic clock. Safe from every thread.

        RateLimiter perUser(3, 24 * 3600 * 1000);
        if (const qint64 wait = perUser.acquire(userName))
            refuse(wait);   // nothing counted
*/
class RateLimiter
{
public:
    RateLimiter(int limit, qint64 windowMs, int maxKeys = 10000);
    RateLimiter(const RateLimiter &) = delete;
    RateLimiter &operator=(const RateLimiter &) = delete;

    int limit() const { return m_limit; }
    qint64 windowMs() const { return m_windowMs; }

    // Counts one use of the key and returns 0 when it has one left in the window; otherwise
    // counts nothing and returns the milliseconds until it has one again.
    qint64 acquire(const QString &key);
    // The milliseconds until the key may be used again; 0 when it may now. Counts nothing.
    qint64 waitMs(const QString &key);
    // The keys kept at present.
    int keyCount();

    // One use of each (limiter, key) pair, or none when any has none left: 0, or the
    // longest wait. The limiters are locked together, so two threads cannot both take the
    // last use of one key.
    static qint64 acquireAll(std::initializer_list<std::pair<RateLimiter *, QString>> uses);

private:
    struct Uses
    {
        QList<qint64> times; // oldest first, at most m_limit
        qint64 lastMs = 0;
    };

    qint64 waitLocked(const QString &key, qint64 now);
    void addLocked(const QString &key, qint64 now);
    void makeRoomLocked(qint64 now);
    qint64 now() const { return m_clock.elapsed(); }

    const int m_limit;
    const qint64 m_windowMs;
    const int m_maxKeys;
    QElapsedTimer m_clock;
    QMutex m_mutex;
    QHash<QString, Uses> m_uses;
};

} // namespace Mervak::Server
