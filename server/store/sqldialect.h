// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace Mervak::Server::Sql {

/*!
    Where SQLite and PostgreSQL part ways. The store's statements are written in SQL both
    accept; what cannot be is said here once.
*/
enum class Engine { SQLite, PostgreSQL };

// "postgresql://user:password@host:port/name" (or "postgres://"); anything else is a SQLite file.
bool isPostgresLocation(const QString &location);
// The location with the password left out, for logs and messages.
QString displayLocation(const QString &location);

Engine engineOf(const QSqlDatabase &db);

// Opens a new connection named name on location; an unusable connection is removed again
// and StoreError thrown.
QSqlDatabase openConnection(const QString &location, const QString &name);

// Once per database, before the schema is brought up to date.
void prepareDatabase(const QSqlDatabase &db);

// A statement found its PostgreSQL connection broken (the server restarted, the network
// failed): the calling thread opens its connection anew on its next use. Taking the note
// clears it.
void noteConnectionLost();
bool takeConnectionLost();

// A schema statement written for SQLite, in the engine's own types: generated keys,
// floating point and binary columns.
QString schemaStatement(Engine engine, const QString &statement);

// The statement that starts a write transaction and what then makes it the only writer.
void beginWrite(const QSqlDatabase &db);

// The larger of two values in a row (SQLite's MAX(a, b)).
QString greatestFunction(Engine engine);

// A key parameter that takes the next generated key when bound NULL (SQLite does so itself).
QString keyOrGenerated(Engine engine, const QString &table, const QString &column);
// After keys were given explicitly: generated keys continue above the largest one.
void continueKeysAfter(const QSqlDatabase &db, const QString &table, const QString &column);

} // namespace Mervak::Server::Sql
