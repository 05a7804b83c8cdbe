// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/sqlsupport.h"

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

[[noreturn]] void fail(const QSqlError &error, const QString &statement)
{
    qWarning("store: %s [%s]", qPrintable(error.text()), qPrintable(statement.simplified()));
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
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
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
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(statement))
        fail(m_query.lastError(), statement);
}

Query &Query::bind(const QVariant &value)
{
    m_query.bindValue(m_bound++, value);
    return *this;
}

Query &Query::exec()
{
    if (!m_query.exec())
        fail(m_query.lastError(), m_statement);
    return *this;
}

qint64 Query::lastInsertId() const
{
    return m_query.lastInsertId().toLongLong();
}

QVariant Query::scalar(const QVariant &fallback)
{
    exec();
    if (!m_query.next())
        return fallback;
    return m_query.value(0);
}

void execute(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        fail(query.lastError(), statement);
}

Rows::Rows(const QSqlDatabase &db, const QString &statement)
    : m_text(statement)
{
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
    sqlite3_finalize(m_statement);
}

Rows &Rows::bind(const QVariant &value)
{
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
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    failRows(sqlite3_db_handle(m_statement), code, m_text);
}

int Rows::toInt(int column) const
{
    return sqlite3_column_int(m_statement, column);
}

qint64 Rows::toInt64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double Rows::toDouble(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString Rows::toString(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

QDate Rows::toDate(int column) const
{
    if (isNull(column))
        return {};
    return isoDate(utf8(column));
}

QByteArrayView Rows::utf8(int column) const
{
    // Read as a blob: a text's bytes as stored, without the copy SQLite makes to end it
    // with a zero for sqlite3_column_text.
    const auto *text = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column))
                : QByteArrayView();
}

bool Rows::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
{
    execute(m_db, QStringLiteral("BEGIN IMMEDIATE"));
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
