// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/sqlsupport.h"

#include "store/sqldialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QtGlobal>

#include <sqlite3.h>

namespace Mervak::Server::Sql {

namespace {

const QString kDatabaseError = QStringLiteral("Veritabanı hatası oluştu, lütfen tekrar deneyiniz.");
const QString kDatabaseBusy = QStringLiteral("Sunucu şu anda meşgul, lütfen tekrar deneyiniz.");
const QString kDatabaseUnwritable = QStringLiteral(
    "Veritabanına yazılamıyor (disk dolu ya da dosya yazmaya kapalı); "
    "değişiklik kaydedilmedi. Lütfen sistem yöneticinize bildiriniz.");

[[noreturn]] void failWith(int nativeCode)
{
    // The primary result code; extended codes keep it in their low byte.
    switch (nativeCode & 0xff) {
    case 5: // SQLITE_BUSY, SQLITE_LOCKED: another writer held the lock past the timeout
    case 6:
        throw StoreError(kDatabaseBusy);
    case 8:  // SQLITE_READONLY
    case 10: // SQLITE_IOERR: a write or sync failed
    case 13: // SQLITE_FULL
        throw StoreError(kDatabaseUnwritable);
    default:
        throw StoreError(kDatabaseError);
    }
}

// PostgreSQL reports a SQLSTATE: its class tells the kind of failure.
[[noreturn]] void failWithState(const QString &state)
{
    if (state == QLatin1String("40001") || state == QLatin1String("40P01")
        || state == QLatin1String("55P03") || state == QLatin1String("57014"))
        throw StoreError(kDatabaseBusy); // serialisation, deadlock, lock or statement timeout
    if (state.startsWith(QLatin1String("53")) || state == QLatin1String("25006"))
        throw StoreError(kDatabaseUnwritable); // out of disk or memory, read-only
    throw StoreError(kDatabaseError);
}

[[noreturn]] void fail(const QSqlError &error, const QString &statement, Engine engine)
{
    qWarning("store: %s [%s]", qPrintable(error.text()), qPrintable(statement.simplified()));
    if (engine == Engine::PostgreSQL) {
        const QString state = error.nativeErrorCode();
        // No state: the client library's own failure, the connection is gone. Class 08 and
        // 57P: connection failures and the server shutting down.
        if (state.isEmpty() || state.startsWith(QLatin1String("08"))
            || state.startsWith(QLatin1String("57P")))
            noteConnectionLost();
        failWithState(state);
    }
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        throw StoreError(kDatabaseError);
    failWith(code);
}

[[noreturn]] void failRows(sqlite3 *db, int code, const QString &statement)
{
    qWarning("store: %s [%s]", db ? sqlite3_errmsg(db) : sqlite3_errstr(code),
             qPrintable(statement.simplified()));
    failWith(code);
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

QVariant parameter(const QVariant &value)
{
    // The two drivers disagree on a null text or date inside a QVariant (NULL on SQLite, an
    // empty text or a literal on PostgreSQL): texts go as texts, dates as ISO text or NULL.
    // A value read as NULL stays NULL.
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull() ? QVariant(QString::fromLatin1("")) : value;
    case QMetaType::QDate:
        return dateParam(value.toDate());
    case QMetaType::QDateTime:
        return stampParam(value.toDateTime());
    default:
        return value;
    }
}

QVariant dateParam(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

QVariant stampParam(const QDateTime &stamp)
{
    return stamp.isValid() ? QVariant(stamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                           : QVariant();
}

QDate toDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    return isoDate(value.toString().toUtf8());
}

QDate isoDate(QByteArrayView text)
{
    // Long lists read a date per row: the common form is read without a QString.
    auto digits = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        const int year = digits(0, 4);
        const int month = digits(5, 2);
        const int day = digits(8, 2);
        if (year >= 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(QString::fromUtf8(text).left(10), Qt::ISODate);
}

QDateTime toStamp(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString();
    if (text.size() == 10)
        return QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    return QDateTime::fromString(text, Qt::ISODate);
}

Query::Query(const QSqlDatabase &db, const QString &statement)
    : m_query(db)
    , m_statement(statement)
    , m_postgres(engineOf(db) == Engine::PostgreSQL)
{
    // PostgreSQL's driver reads a forward-only result row by row off the connection, and any
    // other statement on the connection meanwhile cuts it short without an error: a Query
    // takes its whole result at once there, so the store may run statements while it reads.
    m_query.setForwardOnly(!m_postgres);
    if (!m_query.prepare(statement))
        fail(m_query.lastError(), statement, engineOf(db));
}

Query &Query::bind(const QVariant &value)
{
    m_query.bindValue(m_bound++, parameter(value));
    return *this;
}

Query &Query::exec()
{
    if (!m_query.exec())
        fail(m_query.lastError(), m_statement, m_postgres ? Engine::PostgreSQL : Engine::SQLite);
    return *this;
}

QVariant Query::scalar(const QVariant &fallback)
{
    exec();
    const QVariant value = m_query.next() ? m_query.value(0) : fallback;
    // Read to its end: an INSERT ... RETURNING is done, and no open statement holds a snapshot.
    m_query.finish();
    return value;
}

void execute(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        fail(query.lastError(), statement, engineOf(db));
}

Rows::Rows(const QSqlDatabase &db, const QString &statement)
    : m_text(statement)
{
    if (engineOf(db) == Engine::PostgreSQL) {
        // The driver's own forward-only query: rows come as they are read. Nothing else may
        // run on the connection until the last row is read (it would cut the rows short).
        m_query.emplace(db);
        m_query->setForwardOnly(true);
        if (!m_query->prepare(statement))
            fail(m_query->lastError(), statement, Engine::PostgreSQL);
        return;
    }
    sqlite3 *handle = handleOf(db);
    if (!handle) {
        qWarning("store: no SQLite connection for [%s]", qPrintable(statement.simplified()));
        throw StoreError(kDatabaseError);
    }
    const QByteArray text = statement.toUtf8();
    const int code = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_statement,
                                        nullptr);
    if (code != SQLITE_OK)
        failRows(handle, code, m_text);
}

Rows::~Rows()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

Rows &Rows::bind(const QVariant &given)
{
    const QVariant value = parameter(given);
    if (m_query) {
        m_query->bindValue(m_bound++, value);
        return *this;
    }
    const int index = ++m_bound;
    int code = SQLITE_OK;
    if (value.isNull()) {
        code = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            code = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            code = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            code = sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (code != SQLITE_OK)
        failRows(sqlite3_db_handle(m_statement), code, m_text);
    return *this;
}

bool Rows::next()
{
    if (m_query) {
        if (!m_started) {
            m_started = true;
            if (!m_query->exec())
                fail(m_query->lastError(), m_text, Engine::PostgreSQL);
        }
        return m_query->next();
    }
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    failRows(sqlite3_db_handle(m_statement), code, m_text);
}

int Rows::toInt(int column) const
{
    if (m_query)
        return m_query->value(column).toInt();
    return sqlite3_column_int(m_statement, column);
}

qint64 Rows::toInt64(int column) const
{
    if (m_query)
        return m_query->value(column).toLongLong();
    return sqlite3_column_int64(m_statement, column);
}

double Rows::toDouble(int column) const
{
    if (m_query)
        return m_query->value(column).toDouble();
    return sqlite3_column_double(m_statement, column);
}

QString Rows::toString(int column) const
{
    if (m_query)
        return m_query->value(column).toString();
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

QDate Rows::toDate(int column) const
{
    if (m_query)
        return Sql::toDate(m_query->value(column));
    if (isNull(column))
        return {};
    return isoDate(utf8(column));
}

QByteArrayView Rows::utf8(int column) const
{
    if (m_query) {
        // Kept until the next row, as SQLite keeps its own.
        if (std::size_t(column) >= m_texts.size())
            m_texts.resize(std::size_t(column) + 1);
        QByteArray &text = m_texts[std::size_t(column)];
        text = m_query->value(column).toString().toUtf8();
        return text;
    }
    // Read as a blob: a text's bytes as stored, without the copy SQLite makes to end it
    // with a zero for sqlite3_column_text.
    const auto *text = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column))
                : QByteArrayView();
}

bool Rows::isNull(int column) const
{
    if (m_query)
        return m_query->value(column).isNull();
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
{
    beginWrite(m_db);
}

Transaction::~Transaction()
{
    if (!m_done) {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("ROLLBACK")))
            qWarning("store: rollback failed: %s", qPrintable(query.lastError().text()));
    }
}

void Transaction::commit()
{
    execute(m_db, QStringLiteral("COMMIT"));
    m_done = true;
}

Table::Table(std::initializer_list<Column> columns)
    : Table(columns.begin(), int(columns.size()))
{}

Table::Table(const Column *columns, int count)
    : m_data(std::make_unique<DataSet>())
{
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf16(columns[i].name);
        m_index.insert(name, m_data->addField(name, columns[i].type, columns[i].size));
    }
    m_data->open();
}

int Table::column(QStringView name) const
{
    // Names are string literals: their address finds them again without building a QString.
    const auto cached = m_byAddress.constFind(name.data());
    if (cached != m_byAddress.constEnd() && cached->second == name.size())
        return cached->first;
    const int index = m_index.value(name.toString(), -1);
    Q_ASSERT_X(index >= 0, "Table::column", qPrintable(name.toString()));
    m_byAddress.insert(name.data(), {index, name.size()});
    return index;
}

void Table::set(int row, QStringView name, const QString &value)
{
    m_data->setString(row, column(name), value);
}

void Table::set(int row, QStringView name, int value)
{
    set(row, name, qint64(value));
}

void Table::set(int row, QStringView name, qint64 value)
{
    const int c = column(name);
    switch (m_data->field(c).type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        m_data->setDouble(row, c, double(value));
        break;
    case FieldType::String:
        m_data->setString(row, c, QString::number(value));
        break;
    default:
        m_data->setInt(row, c, value);
        break;
    }
}

void Table::set(int row, QStringView name, double value)
{
    m_data->setDouble(row, column(name), value);
}

void Table::set(int row, QStringView name, bool value)
{
    m_data->setBool(row, column(name), value);
}

void Table::set(int row, QStringView name, const QDate &value)
{
    const int c = column(name);
    if (value.isValid())
        m_data->setValue(row, c, value);
    else
        m_data->setNull(row, c);
}

void Table::set(int row, QStringView name, const QDateTime &value)
{
    const int c = column(name);
    if (value.isValid())
        m_data->setValue(row, c, value);
    else
        m_data->setNull(row, c);
}

void Table::set(int row, QStringView name, const QByteArray &value)
{
    m_data->setBlob(row, column(name), value);
}

void Table::setNull(int row, QStringView name)
{
    m_data->setNull(row, column(name));
}

DataSetPtr Table::take()
{
    m_data->first();
    return std::move(m_data);
}

} // namespace Mervak::Server::Sql
