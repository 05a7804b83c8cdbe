// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace Mervak::Server {

class SqlStore;

struct ImportSummary
{
    qint64 added = 0;
    qint64 changed = 0;
    qint64 unchanged = 0;
    qint64 refused = 0;
};

// The kinds of import files, in the order of the help.
QStringList importKinds();

// A number as the distributor writes it: "1234.56", "1234,56", "1.234,56" or "1,234.56".
std::optional<double> parseImportNumber(QString text);

/*!
    Imports one file of a kind into the store, upserting by the distributor's key (item code,
    customer code). The file is one transaction: a refused row leaves the database as it was.
    A dry run writes the same rows in a transaction it rolls back and reports each row. Rows
    refused (and on a dry run every row) are written to out; progress goes to a terminal's
    standard error. Returns the process exit code: 0 imported (or a dry run without refusals),
    1 rows refused or the file unreadable, 2 a wrong kind.
*/
int runImport(SqlStore &store, const QString &kind, const QString &file, bool dryRun,
              QTextStream &out, QTextStream &err, ImportSummary *summary = nullptr);

} // namespace Mervak::Server
