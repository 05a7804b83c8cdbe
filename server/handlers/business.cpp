// SPDX-License-Identifier: LicenseRef-Mervak
#include "handlers/business.h"

#include "store/demoaccount.h"
#include "store/store.h"

#include <QMutexLocker>

namespace Mervak::Server {

// The failed-attempt limiter takes its count and lockout from the options. The per-address mail
// limiter has fixed values in the header.
Business::Business(Store &store, const BusinessOptions &options)
    : m_store(store)
    , m_options(options)
    , m_failedAttempts(options.signInAttempts, options.signInLockoutMs)
{}

int Business::clientVersion()
{
    // The option wins outright. Otherwise the stored setting is read on every call, so a changed
    // setting takes effect without a restart.
    if (m_options.clientVersion)
        return *m_options.clientVersion;
    bool ok = false;
    const int stored = m_store.setting(QString::fromLatin1(ClientVersionSetting)).toInt(&ok);
    // A missing or non-numeric setting fails toInt and falls back to the built-in client version.
    return ok ? stored : DefaultClientVersion;
}

int Business::demoUserId()
{
    if (!m_options.demo)
        return 0;
    // Resolved once under the mutex and cached, since several worker threads may ask at once. The
    // value -1 means not yet looked up.
    QMutexLocker lock(&m_mutex);
    if (m_demoUserId < 0) {
        const std::optional<UserInfo> user = m_store.userByName(QString::fromLatin1(DemoUserName));
        // A missing or inactive demo user is cached as 0, so a demo user created later is not
        // picked up during this run.
        m_demoUserId = user && user->active ? user->id : 0;
    }
    return m_demoUserId;
}

QString Business::company()
{
    const QString name = m_store.setting(QString::fromLatin1(CompanySetting));
    // An empty or missing setting prints "Mervak B2B" on documents.
    return name.isEmpty() ? QStringLiteral("Mervak B2B") : name;
}

QByteArray demoInstaller()
{
    return QByteArrayLiteral(
        "#!/bin/sh\n"
        "# Mervak B2B kurulum programi (demo)\n"
        "# Gercek bir kurulumda bu dosya istemcinin yeni surumunu kurar.\n"
        "# MERVAK_DEMO_INSTALLER_LOG verilmisse her calisma oraya bir satir\n"
        "# yazar: dosyanin yolu ve argumanlar, aralarinda sekme.\n"
        "if [ -n \"$MERVAK_DEMO_INSTALLER_LOG\" ]; then\n"
        "  { printf '%s' \"$0\"; for a in \"$@\"; do printf '\\t%s' \"$a\"; done;\n"
        "    printf '\\n'; } >> \"$MERVAK_DEMO_INSTALLER_LOG\"\n"
        "fi\n"
        "echo \"Mervak B2B demo kurulumu: yapilacak bir islem yok.\"\n"
        "exit 0\n");
}

} // namespace Mervak::Server
