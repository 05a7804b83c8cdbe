// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "widgets/gridcolumn.h"

#include <QList>

namespace Mervak {

// The account statement, one row per movement, in the server's order.
QList<GridColumn> StatementColumns();
// The lines of one invoice in the invoice detail.
QList<GridColumn> InvoiceLineColumns();
// The entries of one collection or payment; the headers show the server's field names.
QList<GridColumn> CollectionColumns();

} // namespace Mervak
