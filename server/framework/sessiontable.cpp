// SPDX-License-Identifier: LicenseRef-Mervak
#include "framework/sessiontable.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

namespace Mervak::Server {

SessionTable::SessionTable(int idleMs, SharedSessions *shared)
    : m_idleMs(idleMs)
    , m_shared(shared)
{
    m_clock.start();
}

QString SessionTable::open(int userId, const QString &computerId)
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString token = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
    if (m_shared) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Sessions left behind by clients that never signed out go now and then.
        bool sweep = false;
        {
            QMutexLocker lock(&m_mutex);
            sweep = now - m_lastSweepMs > qMax(m_idleMs, 60 * 1000);
            if (sweep)
                m_lastSweepMs = now;
        }
        if (sweep)
            m_shared->removeUnusedSince(now - m_idleMs);
        m_shared->insert(token, {userId, computerId, now});
        return token;
    }
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.elapsed();
    // Sessions left behind by clients that never signed out go when new ones come.
    m_entries.removeIf([&](const auto &it) { return expired(it.value(), now); });
    m_entries.insert(token, Entry{userId, computerId, now});
    return token;
}

bool SessionTable::use(const QString &token, Wire::Caller *caller)
{
    if (token.isEmpty())
        return false;
    if (m_shared)
        return useShared(token, caller);
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(token);
    if (it == m_entries.end())
        return false;
    const qint64 now = m_clock.elapsed();
    if (expired(*it, now)) {
        m_entries.erase(it);
        return false;
    }
    it->lastUsedMs = now;
    caller->userId = it->userId;
    caller->computerId = it->computerId;
    return true;
}

bool SessionTable::useShared(const QString &token, Wire::Caller *caller)
{
    const std::optional<SharedSessions::Session> session = m_shared->find(token);
    if (!session)
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - session->lastUsedMs > m_idleMs) {
        m_shared->remove(token);
        return false;
    }
    // The time of use is written only once it has moved on a tenth of the idle time (at
    // most a minute): a write for every call would queue the calls of every server. The
    // idle time so ends at most that much early.
    if (now - session->lastUsedMs > qMin(m_idleMs / 10, 60 * 1000))
        m_shared->touch(token, now);
    caller->userId = session->userId;
    caller->computerId = session->computerId;
    return true;
}

void SessionTable::close(const QString &token)
{
    if (m_shared) {
        m_shared->remove(token);
        return;
    }
    QMutexLocker lock(&m_mutex);
    m_entries.remove(token);
}

int SessionTable::count()
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

AttemptLimiter::AttemptLimiter(int limit, int windowMs)
    : m_limit(limit)
    , m_windowMs(windowMs)
{
    m_clock.start();
}

void AttemptLimiter::dropOld(QList<qint64> &times, qint64 now) const
{
    times.removeIf([&](qint64 t) { return now - t >= m_windowMs; });
}

int AttemptLimiter::blockedSeconds(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_failures.find(address);
    if (it == m_failures.end())
        return 0;
    const qint64 now = m_clock.elapsed();
    dropOld(*it, now);
    if (it->isEmpty()) {
        m_failures.erase(it);
        return 0;
    }
    if (it->size() < m_limit)
        return 0;
    const qint64 waitMs = it->constFirst() + m_windowMs - now;
    return int(std::max<qint64>(1, (waitMs + 999) / 1000));
}

void AttemptLimiter::noteFailure(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.elapsed();
    if (m_failures.size() > 4096) {
        m_failures.removeIf([&](auto it) {
            dropOld(it.value(), now);
            return it.value().isEmpty();
        });
    }
    QList<qint64> &times = m_failures[address];
    dropOld(times, now);
    times.append(now);
    // Only the newest failures count; an address cannot grow the table without end.
    if (times.size() > m_limit)
        times.remove(0, times.size() - m_limit);
}

} // namespace Mervak::Server
