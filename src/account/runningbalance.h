// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDate>
#include <QString>

namespace Mervak {

class DataSet;

/*!
    Writes the running balance of a statement into BAKIYE and its marker into D, row by row
    in the data set's order: the balance so far plus BORC less ALACAK, rounded to cents at
    every step so that a balance that is zero in cents is exactly zero. "B" when the
    customer owes, "A" when in credit, a single blank at zero. A null amount counts as 0.
    The balance starts from \a opening. A data set without these fields is left alone.
*/
void computeRunningBalance(DataSet &statement, double opening = 0);

// The balances around a period of the statement.
struct PeriodBalances
{
    double opening = 0; // carried from before the period's first day
    double debits = 0;  // the period's movements
    double credits = 0;
    double closing = 0; // opening + debits - credits, in cents
};

/*!
    Frames the period the server answered (CariEkstreVer2) with its balance lines. The server
    sends the balance carried from before the period as its first line, in BORC when owed and
    in ALACAK when in credit; that line becomes "Devreden Bakiye" and a last line
    "Kapanış Bakiyesi" dated \a to is added. The two lines hold their balance in BAKIYE only,
    so that the sums of BORC and ALACAK are the movements of the period; then the running
    balance is computed from the opening. An answer without any line opens at zero.
*/
PeriodBalances addBalanceLines(DataSet &statement, const QDate &from, const QDate &to);

// An opening or closing line added by addBalanceLines: no document behind it.
bool isBalanceLine(const DataSet &statement, int row);

// What a statement line's document type opens.
enum class DocumentKind {
    None = 0,       // no detail
    Collection = 1, // exactly "Tahsilat" or "Tediye"
    Invoice = 2     // "Fatura" anywhere in the name
};
// Case-sensitive, as the server writes the names.
DocumentKind documentKindOf(const QString &typeName);

} // namespace Mervak
