// SPDX-License-Identifier: LicenseRef-Mervak
#include "account/runningbalance.h"

#include "account/accountcolumns.h"
#include "common/money.h"
#include "remote/dataset.h"

namespace Mervak {

void computeRunningBalance(DataSet &statement)
{
    const int debit = statement.fieldIndex(StatementField::Debit);
    const int credit = statement.fieldIndex(StatementField::Credit);
    const int balance = statement.fieldIndex(StatementField::Balance);
    const int marker = statement.fieldIndex(StatementField::Marker);
    if (debit < 0 || credit < 0 || balance < 0 || marker < 0)
        return;
    const QString owes = QStringLiteral("B");
    const QString inCredit = QStringLiteral("A");
    const QString even = QStringLiteral(" ");
    statement.disableControls();
    double running = 0;
    for (int row = 0; row < statement.rowCount(); ++row) {
        const double d = statement.isNull(row, debit) ? 0.0 : statement.doubleAt(row, debit);
        const double c = statement.isNull(row, credit) ? 0.0 : statement.doubleAt(row, credit);
        // Summing binary fractions drifts; cents keep a settled account at exactly zero.
        running = roundToCents(running + (d - c));
        if (running == 0)
            running = 0; // no "-0,00"
        statement.setDouble(row, balance, running);
        statement.setString(row, marker, running > 0 ? owes : (running < 0 ? inCredit : even));
    }
    statement.setRecNo(statement.rowCount() > 0 ? 0 : -1);
    statement.enableControls();
}

DocumentKind documentKindOf(const QString &typeName)
{
    if (typeName == QLatin1String("Tediye") || typeName == QLatin1String("Tahsilat"))
        return DocumentKind::Collection;
    if (typeName.contains(QLatin1String("Fatura")))
        return DocumentKind::Invoice;
    return DocumentKind::None;
}

} // namespace Mervak
