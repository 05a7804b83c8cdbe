// SPDX-License-Identifier: LicenseRef-Mervak
#include "support/knownpasswords.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace Mervak::Test {

namespace {

// Guards g_passwords, because knownPassword and rememberPassword may be called from any thread.
QMutex g_mutex;
QHash<QString, QString> g_passwords;

} // namespace

QString knownPassword(const QString &userName)
{
    {
        // The lock covers only the lookup; the fallback below reads nothing shared.
        QMutexLocker lock(&g_mutex);
        if (const auto it = g_passwords.constFind(userName); it != g_passwords.constEnd())
            return *it;
    }
    static const QRegularExpression dealer(QStringLiteral("^B(\\d+)$"));
    // Only a whole name of "B" and digits matches: "B12" gives "S12", while "B" or "B12x" falls
    // through to the name itself.
    if (const QRegularExpressionMatch m = dealer.match(userName); m.hasMatch())
        return u'S' + m.captured(1);
    return userName;
}

void rememberPassword(const QString &userName, const QString &password)
{
    QMutexLocker lock(&g_mutex);
    g_passwords.insert(userName, password);
}

} // namespace Mervak::Test
