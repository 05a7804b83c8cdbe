// SPDX-License-Identifier: LicenseRef-Mervak
#include "framework/sessiontable.h"

#include <QRandomGenerator>

#include <algorithm>

namespace Mervak::Server {

SessionTable::SessionTable(int idleMs)
    : m_idleMs(idleMs)
{
    m_clock.start();
}

QString SessionTable::open(int userId, const QString &computerId)
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString token = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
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

void SessionTable::close(const QString &token)
{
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
