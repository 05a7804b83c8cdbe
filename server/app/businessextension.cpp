// SPDX-License-Identifier: LicenseRef-Mervak
// The business of mervak-server: the store, the method handlers, the demo data, the web
// side and the administration commands, plugged into the call framework.
#include "admin/admincommands.h"
#include "demo/demogenerator.h"
#include "framework/serverextension.h"
#include "framework/sessiontable.h"
#include "handlers/access.h"
#include "handlers/business.h"
#include "handlers/businesshandlers.h"
#include "mail/maildelivery.h"
#include "store/sqldialect.h"
#include "store/sqlstore.h"
#include "store/store.h"
#ifdef MERVAK_WITH_WEB
#include "web/webserver.h"
#endif

#include <QHash>
#include <QMutex>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

namespace Mervak::Server {

namespace {

// Sign-in sessions in the database, for servers that share it behind a balancer.
class StoreSessions final : public SharedSessions
{
public:
    explicit StoreSessions(Store &store)
        : m_store(store)
    {}

    void insert(const QString &token, const Session &session) override
    {
        m_store.insertSession(token, {session.userId, session.computerId, session.lastUsedMs});
    }
    std::optional<Session> find(const QString &token) override
    {
        const std::optional<StoredSession> stored = m_store.findSession(token);
        if (!stored)
            return std::nullopt;
        return Session{stored->userId, stored->computerId, stored->lastUsedMs};
    }
    void touch(const QString &token, qint64 nowMs) override { m_store.touchSession(token, nowMs); }
    void remove(const QString &token) override { m_store.removeSession(token); }
    void removeUnusedSince(qint64 ms) override { m_store.removeSessionsUnusedSince(ms); }

private:
    Store &m_store;
};

// The sessions of a server on its own database file, kept in this process where both the
// method port and the web side (the card page admits only a signed-in caller) find them.
class MemorySessions final : public SharedSessions
{
public:
    void insert(const QString &token, const Session &session) override
    {
        QMutexLocker lock(&m_mutex);
        m_sessions.insert(token, session);
    }
    std::optional<Session> find(const QString &token) override
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_sessions.constFind(token);
        if (it == m_sessions.cend())
            return std::nullopt;
        return *it;
    }
    void touch(const QString &token, qint64 nowMs) override
    {
        QMutexLocker lock(&m_mutex);
        if (const auto it = m_sessions.find(token); it != m_sessions.end())
            it->lastUsedMs = nowMs;
    }
    void remove(const QString &token) override
    {
        QMutexLocker lock(&m_mutex);
        m_sessions.remove(token);
    }
    void removeUnusedSince(qint64 ms) override
    {
        QMutexLocker lock(&m_mutex);
        m_sessions.removeIf([ms](const auto &it) { return it.value().lastUsedMs < ms; });
    }

private:
    QMutex m_mutex;
    QHash<QString, Session> m_sessions;
};

class BusinessExtension final : public ServerExtension
{
public:
    bool start(const ServerConfig &config, HandlerRegistry &registry, QString *error) override
    {
        if (config.dbFile.isEmpty()) {
            // Without a database only the framework's own methods answer.
            std::fprintf(stderr, "mervak-server: --db verilmedi, iş yöntemleri kapalı\n");
            return true;
        }
        try {
            m_store = std::make_unique<SqlStore>(config.dbFile);
            if (config.demo && !m_store->hasCatalogue()) {
                std::fprintf(stderr, "mervak-server: demo verisi oluşturuluyor...\n");
                DemoGenerator(*m_store).run();
            }
            // The first dealer's search should not wait for it.
            m_store->loadCatalogue();
            BusinessOptions options;
            options.demo = config.demo;
            if (config.clientVersion > 0)
                options.clientVersion = config.clientVersion;
            options.signInRequired = !config.testMethods;
            options.signInAttempts = config.signInAttempts;
            options.signInLockoutMs = config.signInLockoutMs;
            m_business = std::make_unique<Business>(*m_store, options);
            if (config.demo && m_business->demoUserId() == 0)
                std::fprintf(stderr,
                             "mervak-server: demo kullanıcısı %s bulunamadı; bilinmeyen "
                             "bilgisayarlar kaydedilmeyecek\n",
                             DemoUserName);
            for (NamedHandler &h : businessHandlers(*m_business))
                registry.registerHandler(h.method, std::move(h.handler));
            registry.setAccessControl(std::make_shared<BusinessAccess>(*m_business));
            // Several servers may share a PostgreSQL database: any of them must know a
            // session another opened. One server on its own file keeps them in memory.
            if (Sql::isPostgresLocation(config.dbFile))
                registry.setSharedSessions(std::make_shared<StoreSessions>(*m_store));
            else
                registry.setSharedSessions(std::make_shared<MemorySessions>());
            if (!config.smtpUrl.isEmpty() && !startMailDelivery(config, error))
                return false;
        } catch (const StoreError &e) {
            *error = QStringLiteral("Veritabanı açılamadı (%1): %2")
                         .arg(Sql::displayLocation(config.dbFile), e.text());
            return false;
        }
#ifdef MERVAK_WITH_WEB
        m_web = std::make_unique<WebServer>(*m_business, registry.sharedSessions(), config);
        if (!m_web->listen(config.httpAddress, config.httpPort, error,
                           config.tls ? &*config.tls : nullptr))
            return false;
        // The same line with TLS: scripts and tests read the port from it.
        std::fprintf(stderr, "HTTP %s:%u%s\n", qPrintable(config.httpAddress.toString()),
                     unsigned(m_web->port()), config.tls ? " (TLS)" : "");
#endif
        return true;
    }

    void stop() override
    {
        m_mailDelivery.reset();
#ifdef MERVAK_WITH_WEB
        m_web.reset();
#endif
        m_business.reset();
        m_store.reset();
    }

private:
    bool startMailDelivery(const ServerConfig &config, QString *error)
    {
        MailDeliveryOptions options;
        options.smtp.url = config.smtpUrl;
        if (!config.smtpCredentialsFile.isEmpty()
            && !readSmtpCredentials(config.smtpCredentialsFile, &options.smtp, error))
            return false;
        options.from = config.mailFrom;
        options.distributorAddress = config.mailTo;
        options.firstRetryMs = config.smtpRetryMs;
        m_mailDelivery = std::make_unique<MailDelivery>(*m_store, options);
        m_mailDelivery->start();
        // A password written into the address stays out of the log.
        std::fprintf(stderr, "SMTP %s\n",
                     qPrintable(QUrl(config.smtpUrl).toString(QUrl::RemoveUserInfo)));
        return true;
    }

    std::unique_ptr<SqlStore> m_store;
    std::unique_ptr<Business> m_business;
    std::unique_ptr<MailDelivery> m_mailDelivery;
#ifdef MERVAK_WITH_WEB
    std::unique_ptr<WebServer> m_web;
#endif
};

} // namespace

std::unique_ptr<ServerExtension> createServerExtension()
{
    return std::make_unique<BusinessExtension>();
}

QString serverCommandsHelp()
{
    return adminCommandsHelp();
}

std::optional<int> runServerCommand(const QStringList &arguments)
{
    // mervak-server --db FILE COMMAND ...: the database option comes before the command;
    // --config FILE takes the database of the service's configuration file.
    QString dbFile;
    QString configFile;
    int i = 1;
    for (; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--db") && i + 1 < arguments.size()) {
            dbFile = arguments[++i];
        } else if (a.startsWith(QLatin1String("--db="))) {
            dbFile = a.mid(5);
        } else if (a == QLatin1String("--config") && i + 1 < arguments.size()) {
            configFile = arguments[++i];
        } else if (a.startsWith(QLatin1String("--config="))) {
            configFile = a.mid(9);
        } else {
            break;
        }
    }
    const QStringList command = arguments.mid(i);
    if (!isAdminCommand(command))
        return std::nullopt;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (dbFile.isEmpty() && !configFile.isEmpty()) {
        ServerConfig config;
        QString message;
        int exitCode = 0;
        // A command only reads the database the file names; it listens nowhere, so the
        // file's plain listening address is no reason to refuse it.
        if (!parseServerArguments({arguments.constFirst(), QStringLiteral("--config"), configFile,
                                   QStringLiteral("--allow-plain")},
                                  &config, &message, &exitCode)) {
            err << message << "\n";
            return exitCode;
        }
        dbFile = config.dbFile;
    }
    if (dbFile.isEmpty()) {
        err << "Komut için --db ile veritabanı (ya da --config ile ayar dosyası) "
               "verilmelidir.\n";
        return 2;
    }
    try {
        SqlStore store(dbFile);
        return runAdminCommand(store, command, out, err);
    } catch (const StoreError &e) {
        err << "Veritabanı açılamadı (" << Sql::displayLocation(dbFile) << "): " << e.text()
            << "\n";
        return 1;
    }
}

} // namespace Mervak::Server
