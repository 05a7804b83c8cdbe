// SPDX-License-Identifier: LicenseRef-Mervak
#include "framework/ratelimit.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace Mervak::Server {

RateLimiter::RateLimiter(int limit, qint64 windowMs, int maxKeys)
    : m_limit(std::max(1, limit))
    , m_windowMs(std::max<qint64>(1, windowMs))
    , m_maxKeys(std::max(1, maxKeys))
{
    m_clock.start();
}

qint64 RateLimiter::waitLocked(const QString &key, qint64 now)
{
    const auto it = m_uses.find(key);
    if (it == m_uses.end())
        return 0;
    it->times.removeIf([&](qint64 t) { return now - t >= m_windowMs; });
    if (it->times.isEmpty()) {
        m_uses.erase(it);
        return 0;
    }
    if (it->times.size() < m_limit)
        return 0;
    return std::max<qint64>(1, it->times.constFirst() + m_windowMs - now);
}

void RateLimiter::addLocked(const QString &key, qint64 now)
{
    if (!m_uses.contains(key) && m_uses.size() >= m_maxKeys)
        makeRoomLocked(now);
    Uses &uses = m_uses[key];
    uses.times.append(now);
    uses.lastMs = now;
    if (uses.times.size() > m_limit)
        uses.times.remove(0, uses.times.size() - m_limit);
}

void RateLimiter::makeRoomLocked(qint64 now)
{
    m_uses.removeIf([&](const auto &it) { return now - it.value().lastMs >= m_windowMs; });
    if (m_uses.size() < m_maxKeys)
        return;
    // Still full of live keys: the least recently used eighth goes at once, so that a flood
    // of new keys pays for this sort only now and then.
    std::vector<qint64> last;
    last.reserve(size_t(m_uses.size()));
    for (const Uses &uses : std::as_const(m_uses))
        last.push_back(uses.lastMs);
    const size_t drop = std::max<size_t>(1, last.size() / 8);
    std::nth_element(last.begin(), last.begin() + qsizetype(drop - 1), last.end());
    const qint64 cutoff = last[drop - 1];
    size_t dropped = 0;
    m_uses.removeIf([&](const auto &it) {
        if (dropped < drop && it.value().lastMs <= cutoff) {
            ++dropped;
            return true;
        }
        return false;
    });
}

qint64 RateLimiter::acquire(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const qint64 t = now();
    if (const qint64 wait = waitLocked(key, t))
        return wait;
    addLocked(key, t);
    return 0;
}

qint64 RateLimiter::waitMs(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    return waitLocked(key, now());
}

int RateLimiter::keyCount()
{
    QMutexLocker lock(&m_mutex);
    return int(m_uses.size());
}

qint64 RateLimiter::acquireAll(std::initializer_list<std::pair<RateLimiter *, QString>> uses)
{
    // Locked in one order (by address) whoever calls: no two callers wait on each other.
    std::vector<RateLimiter *> limiters;
    for (const auto &use : uses) {
        if (std::find(limiters.begin(), limiters.end(), use.first) == limiters.end())
            limiters.push_back(use.first);
    }
    std::sort(limiters.begin(), limiters.end(), std::less<RateLimiter *>());
    std::vector<std::unique_lock<QMutex>> locks;
    locks.reserve(limiters.size());
    for (RateLimiter *limiter : limiters)
        locks.emplace_back(limiter->m_mutex);
    qint64 wait = 0;
    for (const auto &[limiter, key] : uses)
        wait = std::max(wait, limiter->waitLocked(key, limiter->now()));
    if (wait > 0)
        return wait;
    for (const auto &[limiter, key] : uses)
        limiter->addLocked(key, limiter->now());
    return 0;
}

} // namespace Mervak::Server
