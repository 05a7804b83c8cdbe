// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "widgets/gridcolumn.h"

#include <QList>

namespace Mervak {

// The fields of a statement line as the server names them.
namespace StatementField {
inline constexpr char CustomerNo[] = "CARINO";
inline constexpr char Date[] = "TARIH";
inline constexpr char TypeName[] = "TURADI";
inline constexpr char DocumentNo[] = "EVRAK";
inline constexpr char Debit[] = "BORC";
inline constexpr char Credit[] = "ALACAK";
inline constexpr char Balance[] = "BAKIYE";
inline constexpr char Marker[] = "D";
inline constexpr char DocumentId[] = "IDNO";
inline constexpr char Description[] = "ACIKLAMA";
} // namespace StatementField

// The account statement, one row per movement, in the server's order.
QList<GridColumn> statementColumns();
// The lines of one invoice in the invoice detail.
QList<GridColumn> invoiceLineColumns();
// The entries of one collection or payment; the headers show the server's field names.
QList<GridColumn> collectionColumns();

} // namespace Mervak
