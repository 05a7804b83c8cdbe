// SPDX-License-Identifier: LicenseRef-Mervak
#include "account/runningbalance.h"

#include "account/accountcolumns.h"
#include "account/accounttexts.h"
#include "common/money.h"
#include "common/textrules.h"
#include "remote/dataset.h"

namespace Mervak {

void computeRunningBalance(DataSet &statement, double opening)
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
    // The writes are bracketed by disableControls and enableControls; each early return above
    // comes before the pair, which keeps the two calls matched.
    statement.disableControls();
    // Example: opening 100.00, a row with BORC 30.10 and ALACAK 130.10 gives 0.00 and a blank
    // marker, then a row with BORC 5 gives 5.00 and "B".
    double running = roundToCents(opening);
    for (int row = 0; row < statement.rowCount(); ++row) {
        const double d = statement.isNull(row, debit) ? 0.0 : statement.doubleAt(row, debit);
        const double c = statement.isNull(row, credit) ? 0.0 : statement.doubleAt(row, credit);
        // Summing binary fractions drifts; cents keep a settled account at exactly zero.
        running = roundToCents(running + (d - c));
        // A negative zero compares equal to 0, so this assignment turns it into positive zero.
        if (running == 0)
            running = 0; // no "-0,00"
        statement.setDouble(row, balance, running);
        statement.setString(row, marker, running > 0 ? owes : (running < 0 ? inCredit : even));
    }
    // The current record goes back to the first row after the pass, or to -1 when there are no
    // rows.
    statement.setRecNo(statement.rowCount() > 0 ? 0 : -1);
    statement.enableControls();
}

PeriodBalances addBalanceLines(DataSet &statement, const QDate &from, const QDate &to)
{
    using namespace StatementField;
    PeriodBalances balances;
    const int date = statement.fieldIndex(Date);
    const int type = statement.fieldIndex(TypeName);
    const int debit = statement.fieldIndex(Debit);
    const int credit = statement.fieldIndex(Credit);
    if (date < 0 || type < 0 || debit < 0 || credit < 0)
        return balances;
    statement.disableControls();
    // With no rows, a blank row is appended to serve as the opening line, and the opening stays 0.
    if (statement.rowCount() == 0) {
        statement.appendRow();
    } else {
        // Row 0 is the server's carried balance: BORC 250.00 gives an opening of 250.00, and
        // ALACAK 80.00 gives -80.00.
        balances.opening = roundToCents(statement.doubleAt(0, debit)
                                        - statement.doubleAt(0, credit));
    }
    // Summing starts at row 1 so that the carried balance is not counted as a movement. The
    // closing row is appended only after this loop.
    for (int row = 1; row < statement.rowCount(); ++row) {
        balances.debits = roundToCents(balances.debits + statement.doubleAt(row, debit));
        balances.credits = roundToCents(balances.credits + statement.doubleAt(row, credit));
    }
    // The opening line keeps the customer and the server's description of the carried
    // balance; everything else of both lines is the client's.
    const int last = statement.appendRow();
    const int customer = statement.fieldIndex(CustomerNo);
    const int description = statement.fieldIndex(Description);
    for (int column = 0; column < statement.fieldCount(); ++column) {
        if (column != customer && column != description)
            statement.setNull(0, column);
    }
    // The closing line gets the same customer number as the opening line, unless the opening line
    // has none.
    if (customer >= 0 && !statement.isNull(0, customer))
        statement.setInt(last, customer, statement.intAt(0, customer));
    // Dates are stored as day counts: the opening line gets the first day and the closing line the
    // last.
    statement.setDouble(0, date, toDayCount(from));
    statement.setDouble(last, date, toDayCount(to));
    statement.setString(0, type, uiText(AccountTexts::OpeningBalanceLine));
    statement.setString(last, type, uiText(AccountTexts::ClosingBalanceLine));
    statement.enableControls();
    // Both balance lines now have null amounts, which count as 0. Row 0 therefore shows the
    // opening, and the last row repeats the balance after the last movement: 250 opening, then
    // +100 and -30, ends at 320.
    computeRunningBalance(statement, balances.opening);
    const int balance = statement.fieldIndex(Balance);
    // Without BAKIYE, computeRunningBalance wrote nothing, so the closing is added up from the
    // parts instead.
    balances.closing = balance >= 0
                           ? statement.doubleAt(last, balance)
                           : roundToCents(balances.opening + balances.debits - balances.credits);
    return balances;
}

bool isBalanceLine(const DataSet &statement, int row)
{
    using namespace StatementField;
    const int type = statement.fieldIndex(TypeName);
    const int document = statement.fieldIndex(DocumentId);
    // A row with a document id is never a balance line, whatever its type text says. Without an id
    // column, the type text alone decides.
    if (row < 0 || row >= statement.rowCount() || type < 0
        || (document >= 0 && !statement.isNull(row, document)))
        return false;
    const QString name = statement.stringAt(row, type);
    return name == uiText(AccountTexts::OpeningBalanceLine)
           || name == uiText(AccountTexts::ClosingBalanceLine);
}

DocumentKind documentKindOf(const QString &typeName)
{
    // Only the exact names match here. "Tahsilat Faturası" fails this test and falls through to
    // the Invoice test below.
    if (typeName == QLatin1String("Tediye") || typeName == QLatin1String("Tahsilat"))
        return DocumentKind::Collection;
    if (typeName.contains(QLatin1String("Fatura")))
        return DocumentKind::Invoice;
    return DocumentKind::None;
}

} // namespace Mervak
