// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/sqldialect.h"

#include "store/sqlsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Mervak::Server::Sql {

namespace {

// Every write transaction of every server on one PostgreSQL database takes this lock: writers
// run one at a time as they do on SQLite, so the store's read-then-write steps stay sound.
constexpr qint64 WriterLock = 0x4d65727661; // "Merva"

QSqlDatabase openSqlite(const QString &path, const QString &name)
{
#ifdef Q_OS_UNIX
    // The database holds every dealer's data and the password hashes: its owner reads and
    // writes it, nobody else but the service's group, and that only when someone gave it
    // the read deliberately (the package's 0640; SQLite's own 0644 gives everyone the read,
    // so nobody chose it). No bit is added: a file made read-only stays so. SQLite creates
    // the file 0644; its -wal, -shm and journal files take the database's mode when it
    // creates them, and ones an older server left 0644 are set here too.
    const QByteArray file = QFile::encodeName(path);
    // A new database is made here as SQLite would make it, but for the mode: an empty file
    // is an empty database.
    if (const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        fd >= 0)
        ::close(fd);
    struct stat database;
    if (::stat(file.constData(), &database) == 0 && S_ISREG(database.st_mode)) {
        const mode_t groupRead = (database.st_mode & S_IRWXO) == 0 ? database.st_mode & S_IRGRP : 0;
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            const QByteArray sibling = file + suffix;
            struct stat st;
            if (::stat(sibling.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            const mode_t wanted = (st.st_mode & (S_IRUSR | S_IWUSR)) | groupRead;
            if ((st.st_mode & 07777) != wanted && ::chmod(sibling.constData(), wanted) != 0)
                qWarning("UYARI: %s dosyasının izinleri %o yapılamadı: %s", sibling.constData(),
                         unsigned(wanted), std::strerror(errno));
        }
    }
#endif
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // Writers queue on the lock instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    return db;
}

QSqlDatabase openPostgres(const QString &location, const QString &name)
{
    const QUrl url(location);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(url.host());
    if (url.port() > 0)
        db.setPort(url.port());
    db.setUserName(url.userName());
    db.setPassword(url.password());
    db.setDatabaseName(url.path().mid(1));
    QStringList options{QStringLiteral("connect_timeout=15")};
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("sslmode")))
        options << QStringLiteral("sslmode=") + query.queryItemValue(QStringLiteral("sslmode"));
    db.setConnectOptions(options.join(u';'));
    return db;
}

thread_local bool t_connectionLost = false;

} // namespace

void noteConnectionLost()
{
    t_connectionLost = true;
}

bool takeConnectionLost()
{
    return std::exchange(t_connectionLost, false);
}

bool isPostgresLocation(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"))
           || location.startsWith(QLatin1String("postgres://"));
}

QString displayLocation(const QString &location)
{
    if (!isPostgresLocation(location))
        return location;
    QUrl url(location);
    url.setPassword(QString());
    return url.toString();
}

Engine engineOf(const QSqlDatabase &db)
{
    return db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL ? Engine::PostgreSQL
                                                                            : Engine::SQLite;
}

QSqlDatabase openConnection(const QString &location, const QString &name)
{
    const bool postgres = isPostgresLocation(location);
    QSqlDatabase db = postgres ? openPostgres(location, name) : openSqlite(location, name);
    if (!db.isValid() || !db.open()) {
        qWarning("store: cannot open %s: %s", qPrintable(displayLocation(location)),
                 qPrintable(db.lastError().text()));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StoreError(QStringLiteral("Veritabanı açılamadı."));
    }
    try {
        if (postgres) {
            // Notices (an extension already there) are no news for the log.
            execute(db, QStringLiteral("SET client_min_messages = warning"));
        } else {
            execute(db, QStringLiteral("PRAGMA foreign_keys = ON"));
            execute(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
            // Reads map the file instead of copying each page: a long stock list touches
            // thousands of pages, and the mapping is shared by every connection through the
            // system's cache.
            execute(db, QStringLiteral("PRAGMA mmap_size = 1073741824"));
        }
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    return db;
}

void prepareDatabase(const QSqlDatabase &db)
{
    // Readers never wait for the writer (PostgreSQL's readers never do).
    if (engineOf(db) == Engine::SQLite)
        execute(db, QStringLiteral("PRAGMA journal_mode = WAL"));
}

QString schemaStatement(Engine engine, const QString &statement)
{
    if (engine == Engine::SQLite)
        return statement;
    static const QRegularExpression key(QStringLiteral("\\bINTEGER PRIMARY KEY( AUTOINCREMENT)?"));
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
    static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"));
    QString s = statement;
    // SQLite's integers are 64 bits wide and an INTEGER PRIMARY KEY takes the next key when
    // none is given.
    s.replace(key, QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    s.replace(integer, QStringLiteral("BIGINT"));
    s.replace(real, QStringLiteral("DOUBLE PRECISION"));
    s.replace(blob, QStringLiteral("BYTEA"));
    return s;
}

void beginWrite(const QSqlDatabase &db)
{
    if (engineOf(db) == Engine::SQLite) {
        // Takes the write lock at once, so two writers never deadlock on a lock upgrade.
        execute(db, QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    execute(db, QStringLiteral("BEGIN"));
    execute(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(WriterLock));
}

QString greatestFunction(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("MAX") : QStringLiteral("GREATEST");
}

QString keyOrGenerated(Engine engine, const QString &table, const QString &column)
{
    if (engine == Engine::SQLite)
        return QStringLiteral("?");
    return QStringLiteral(
               "COALESCE(CAST(? AS BIGINT), nextval(pg_get_serial_sequence('%1', '%2')))")
        .arg(table, column);
}

void continueKeysAfter(const QSqlDatabase &db, const QString &table, const QString &column)
{
    if (engineOf(db) == Engine::SQLite)
        return;
    // Never moved back: another server may just have taken a key.
    execute(db, QStringLiteral("SELECT setval(s, GREATEST(COALESCE(pg_sequence_last_value(s), 0), "
                               "(SELECT COALESCE(MAX(%2), 0) FROM %1), 1)) "
                               "FROM (SELECT CAST(pg_get_serial_sequence('%1', '%2') AS regclass) "
                               "AS s) q")
                    .arg(table, column));
}

} // namespace Mervak::Server::Sql
