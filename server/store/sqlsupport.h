// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/dataset.h"
#include "store/store.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace Mervak::Server::Sql {

// Parameters: dates travel as ISO text, null dates as NULL.
QVariant dateParam(const QDate &date);
// A value as both databases take it the same: a null text as an empty one (never NULL),
// dates and moments as ISO text.
QVariant parameter(const QVariant &value);
QVariant stampParam(const QDateTime &stamp);
QDate toDate(const QVariant &value);
// A stored date ("2026-03-01", or a moment whose first ten characters are one).
QDate isoDate(QByteArrayView text);
QDateTime toStamp(const QVariant &value);

/*!
    One prepared statement with positional parameters. Every failure becomes a StoreError
    with a general text; the database's own message goes to the log only.
*/
class Query
{
public:
    Query(const QSqlDatabase &db, const QString &statement);

    Query &bind(const QVariant &value);
    // A null QString is stored as an empty text, never as NULL.
    Query &bind(const QString &value)
    {
        return bind(QVariant(value.isNull() ? QString::fromLatin1("") : value));
    }
    Query &bind(int value) { return bind(QVariant(value)); }
    Query &bind(qint64 value) { return bind(QVariant(value)); }
    Query &bind(double value) { return bind(QVariant(value)); }
    Query &bind(bool value) { return bind(QVariant(value ? 1 : 0)); }
    Query &bind(const QDate &value) { return bind(dateParam(value)); }
    Query &bind(const QDateTime &value) { return bind(stampParam(value)); }
    Query &bind(const QByteArray &value) { return bind(QVariant(value)); }

    Query &exec();
    // Ready for the next run of the same prepared statement.
    Query &reset()
    {
        m_bound = 0;
        return *this;
    }
    bool next() { return m_query.next(); }
    // Ends the reading: a statement left open holds its snapshot, and a later write on the
    // same connection would then fail at once instead of waiting for the lock.
    void finish() { m_query.finish(); }

    QVariant value(int column) const { return m_query.value(column); }
    int toInt(int column) const { return m_query.value(column).toInt(); }
    qint64 toInt64(int column) const { return m_query.value(column).toLongLong(); }
    double toDouble(int column) const { return m_query.value(column).toDouble(); }
    QString toString(int column) const { return m_query.value(column).toString(); }
    QDate toDate(int column) const { return Sql::toDate(m_query.value(column)); }
    QDateTime toStamp(int column) const { return Sql::toStamp(m_query.value(column)); }
    QByteArray toBytes(int column) const { return m_query.value(column).toByteArray(); }
    bool isNull(int column) const { return m_query.value(column).isNull(); }

    int rowsAffected() const { return m_query.numRowsAffected(); }

    // The first column of the first row, or fallback when there is no row (also the key an
    // INSERT ... RETURNING gives back).
    QVariant scalar(const QVariant &fallback = {});

private:
    QSqlQuery m_query;
    QString m_statement;
    bool m_postgres = false;
    int m_bound = 0;
};

/*!
    A reading statement for long lists. On SQLite it is stepped on SQLite itself: each cell is
    read straight from the statement, without the row of QVariants the Qt driver builds for
    every step. On PostgreSQL it is the driver's forward-only query: no other statement may run
    on the connection while the rows are read. Parameters and failures as Query.
*/
class Rows
{
public:
    Rows(const QSqlDatabase &db, const QString &statement);
    ~Rows();
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    // Null, integers, numbers and texts (dates as Query takes them).
    Rows &bind(const QVariant &value);
    bool next();

    int toInt(int column) const;
    qint64 toInt64(int column) const;
    double toDouble(int column) const;
    QString toString(int column) const;
    QDate toDate(int column) const;
    // The text as stored, valid until the next step; empty for NULL.
    QByteArrayView utf8(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt *m_statement = nullptr;
    std::optional<QSqlQuery> m_query;
    mutable std::vector<QByteArray> m_texts; // the current row's texts read through m_query
    bool m_started = false;
    QString m_text;
    int m_bound = 0;
};

// Values asked for with IN go in batches of at most this many parameters: a statement takes
// only so many (SQLite 32,766), and a list may name more items than that.
inline constexpr qsizetype InListBatch = 500;
// "?,?,?": the parameters of an IN list of count values.
inline QString parameterList(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(u',');
}

// Runs a statement without parameters (schema, pragmas).
void execute(const QSqlDatabase &db, const QString &statement);

/*!
    A write transaction: it is the database's only writer from its start (across every server
    on the database), so two writers never deadlock on a lock upgrade and a step that reads
    and then writes sees no other writer in between. The destructor rolls back unless
    commit() ran.
*/
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

struct Column
{
    const char16_t *name;
    FieldType type;
    int size = 0;
};

/*!
    Builds a result table: the columns are declared once, cells are set by field name.
*/
class Table
{
public:
    explicit Table(std::initializer_list<Column> columns);
    Table(const Column *columns, int count);

    int column(QStringView name) const;
    int addRow() { return m_data->appendRow(); }
    int rowCount() const { return m_data->rowCount(); }

    void set(int row, QStringView name, const QString &value);
    void set(int row, QStringView name, const char16_t *value)
    {
        set(row, name, QString::fromUtf16(value));
    }
    void set(int row, QStringView name, int value);
    void set(int row, QStringView name, qint64 value);
    void set(int row, QStringView name, double value);
    void set(int row, QStringView name, bool value);
    void set(int row, QStringView name, const QDate &value);
    void set(int row, QStringView name, const QDateTime &value);
    void set(int row, QStringView name, const QByteArray &value);
    void setNull(int row, QStringView name);

    DataSet &data() { return *m_data; }
    DataSetPtr take();

private:
    DataSetPtr m_data;
    QHash<QString, int> m_index;
    mutable QHash<const QChar *, std::pair<int, qsizetype>> m_byAddress; // index, length
};

} // namespace Mervak::Server::Sql
