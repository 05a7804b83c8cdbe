// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

namespace Mervak {

class DataSet;

// Every field of the exact Float class (not Currency or Bcd) shows "#,###,##0.00".
void applyMoneyFormat(DataSet &dataSet);
bool hasRows(const DataSet &dataSet);
// Leaves the cursor on the first row whose tick field is 1, or after the last row when none
// is.
bool hasSelectedRows(DataSet &dataSet, const QString &tickField);

// Money to two decimals, halves away from zero; used after every multiplication or addition
// of amounts.
double roundToCents(double value);

} // namespace Mervak
