// SPDX-License-Identifier: LicenseRef-Mervak
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

namespace Mervak::Test {

namespace {

// g_mutex guards g_byFile, g_created and g_serial, which tests on different threads can reach.
QMutex g_mutex;
QHash<QString, QString> g_byFile;
QStringList g_created;
int g_serial = 0;

QString clusterUrl()
{
    // The URL is read once per process. When the variable is set, the file must be readable or the
    // program stops; without the variable the URL stays empty.
    static const QString url = [] {
        const QString file = qEnvironmentVariable("MERVAK_TEST_POSTGRES_URL_FILE");
        if (file.isEmpty())
            return QString();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("the PostgreSQL test cluster's URL file %s cannot be read", qPrintable(file));
        return QString::fromUtf8(f.readAll()).trimmed();
    }();
    return url;
}

// Runs statements on the cluster's own database.
bool onCluster(const QStringList &statements)
{
    // The connection under this fixed name is opened and closed within each call. removeDatabase
    // runs after the inner scope, so no QSqlDatabase handle is still alive when it is removed.
    const QString name = QStringLiteral("mervak-test-admin");
    bool ok = true;
    {
        const QUrl url(clusterUrl());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(url.host());
        db.setPort(url.port());
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
        ok = db.open();
        if (!ok)
            qWarning("test cluster: %s", qPrintable(db.lastError().text()));
        // Stops at the first failing statement, so later statements run only when every earlier
        // one succeeded.
        for (const QString &statement : statements) {
            if (!ok)
                break;
            QSqlQuery q(db);
            ok = q.exec(statement);
            if (!ok)
                qWarning("test cluster: %s", qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

void dropCreated()
{
    QStringList statements;
    for (const QString &name : std::as_const(g_created))
        statements << QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name);
    g_created.clear();
    if (!statements.isEmpty())
        onCluster(statements);
}

} // namespace

bool testingOnPostgres()
{
    return !clusterUrl().isEmpty();
}

QString newPostgresDatabase()
{
    if (!testingOnPostgres())
        return {};
    QMutexLocker lock(&g_mutex);
    // The name joins the process id with a counter, for example mervak_test_4242_3, so concurrent
    // test programs and repeated calls get distinct names.
    const QString name = QStringLiteral("mervak_test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++g_serial);
    // A leftover database with the same name, for example from an earlier process with the same
    // id, is dropped before creating. The lowered message level hides the notice that DROP IF
    // EXISTS gives.
    if (!onCluster({QStringLiteral("SET client_min_messages = warning"),
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name),
                    QStringLiteral("CREATE DATABASE %1").arg(name)}))
        qFatal("no test database could be made on %s", qPrintable(clusterUrl()));
    // The clean-up routine is registered once, with the first database, and drops every created
    // database when the application object is destroyed.
    if (g_created.isEmpty())
        qAddPostRoutine(dropCreated);
    g_created << name;
    QUrl url(clusterUrl());
    url.setPath(u'/' + name);
    return url.toString();
}

QString testDatabase(const QString &file)
{
    if (!testingOnPostgres())
        return file;
    {
        QMutexLocker lock(&g_mutex);
        const auto known = g_byFile.constFind(file);
        if (known != g_byFile.constEnd())
            return *known;
    }
    // Created outside the lock, because newPostgresDatabase takes the same non-recursive mutex
    // itself.
    const QString url = newPostgresDatabase();
    QMutexLocker lock(&g_mutex);
    g_byFile.insert(file, url);
    return url;
}

} // namespace Mervak::Test
