// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <vector>

namespace Mervak::Server::Sql {
enum class Engine;
}

namespace Mervak::Server {

// One step of the schema: the statements that take the database from version - 1 to version,
// then, where SQL alone cannot do it, code run in the same transaction.
struct Migration
{
    int version;
    QStringList statements;
    std::function<void(QSqlDatabase &)> then = {};
};

// Every migration in order, in the engine's SQL; both engines have the same versions. A released
// migration is never edited: changes come as a new one.
const std::vector<Migration> &schemaMigrations(Sql::Engine engine);

} // namespace Mervak::Server
