// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

namespace Mervak::Test {

/*
    The database a test works on, given the SQLite file it would use. When the tests run on
    PostgreSQL (the environment variable MERVAK_TEST_POSTGRES_URL_FILE names a file holding the
    URL of a test cluster), each file stands for a fresh database of its own, created on first
    use (the same file gives the same database) and dropped when the test program ends.
*/
QString testDatabase(const QString &file);

// Whether the tests run on PostgreSQL.
bool testingOnPostgres();

// A new empty PostgreSQL database on the test cluster and its URL; empty when not on PostgreSQL.
QString newPostgresDatabase();

} // namespace Mervak::Test
