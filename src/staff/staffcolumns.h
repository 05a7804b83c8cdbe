// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "widgets/gridcolumn.h"

#include <QList>
#include <QString>

namespace Mervak {

// The staff's grids, columns in display order, each captioned from staffCaption.
QList<GridColumn> customerColumns();      // the customer selection's list
QList<GridColumn> receivedOrderColumns(); // "Alınan Siparişler" of the reports
QList<GridColumn> soldItemColumns();      // "Satılan Stoklar" of the reports

// The caption the staff's grids show for a data-set field of the server; empty for a field
// the table does not know.
QString staffCaption(const QString &field);

} // namespace Mervak
