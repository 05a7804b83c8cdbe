// SPDX-License-Identifier: LicenseRef-Mervak
#include "framework/calllog.h"

#include <QDateTime>
#include <QMutex>

#include <atomic>
#include <cstdio>

namespace Mervak::Server {

namespace {

// Starts on, so every call is logged until setCallLogEnabled(false); atomic, so any thread may
// switch it while others log.
std::atomic<bool> g_enabled{true};

// A function-local static is built once on first use, with thread-safe initialisation.
QMutex &logMutex()
{
    static QMutex m;
    return m;
}

} // namespace

QString escapedForLog(QStringView text)
{
    QString escaped;
    // The result is never shorter than the input, since each character becomes itself or an
    // escape.
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\':
            escaped += QLatin1String("\\\\");
            // Skips the generic range test below, so these characters are not escaped twice.
            continue;
        case u'\r':
            escaped += QLatin1String("\\r");
            continue;
        case u'\n':
            escaped += QLatin1String("\\n");
            continue;
        case u'\t':
            escaped += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        // Tab, CR and LF were handled above; for example U+0007 becomes \x07 and U+0085 becomes
        // \x85.
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            escaped += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            escaped += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

void setCallLogEnabled(bool enabled)
{
    g_enabled = enabled;
}

void logCall(const QString &peer, const QString &method, double milliseconds, const QString &error)
{
    if (!g_enabled)
        return;
    QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' '
                   + escapedForLog(peer) + u' '
                   + (method.isEmpty() ? QStringLiteral("-") : escapedForLog(method)) + u' '
                   + QString::number(milliseconds, 'f', 1) + QStringLiteral(" ms");
    if (!error.isEmpty())
        line += QStringLiteral(" HATA: ") + escapedForLog(error);
    line += u'\n';
    // Encoded before taking the lock, so the lock covers only the write.
    const QByteArray bytes = line.toUtf8();
    // Keeps lines written by different threads from interleaving.
    QMutexLocker lock(&logMutex());
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace Mervak::Server
