// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

namespace Mervak {

class DataSet;

/*!
    Writes the running balance of a statement into BAKIYE and its marker into D, row by row
    in the data set's order: the balance so far plus BORC less ALACAK, rounded to cents at
    every step so that a balance that is zero in cents is exactly zero. "B" when the
    customer owes, "A" when in credit, a single blank at zero. A null amount counts as 0.
    A data set without these fields is left alone.
*/
void computeRunningBalance(DataSet &statement);

// What a statement line's document type opens.
enum class DocumentKind {
    None = 0,       // no detail
    Collection = 1, // exactly "Tahsilat" or "Tediye"
    Invoice = 2     // "Fatura" anywhere in the name
};
// Case-sensitive, as the server writes the names.
DocumentKind documentKindOf(const QString &typeName);

} // namespace Mervak
