// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/sharedsettings.h"

#include <QMutex>
#include <QMutexLocker>

namespace Mervak {

namespace {
// One mutex guards both strings; each getter copies its value under the lock, so a reader on
// another thread never sees a half-written value.
QMutex mutex;
QString currentServerHost;
QString currentWebBase;
} // namespace

QString serverHost()
{
    QMutexLocker lock(&mutex);
    return currentServerHost;
}

void setServerHost(const QString &host)
{
    QMutexLocker lock(&mutex);
    currentServerHost = host;
}

QString webBase()
{
    QMutexLocker lock(&mutex);
    return currentWebBase;
}

void setWebBase(const QString &base)
{
    QMutexLocker lock(&mutex);
    currentWebBase = base;
}

} // namespace Mervak
