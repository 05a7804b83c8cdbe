// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "widgets/gridcolumn.h"

#include <QList>

namespace Mervak {

// The account statement, one row per movement, in the server's order.
QList<GridColumn> statementColumns();
// The lines of one invoice in the invoice detail.
QList<GridColumn> invoiceLineColumns();
// The entries of one collection or payment; the headers show the server's field names.
QList<GridColumn> collectionColumns();

} // namespace Mervak
