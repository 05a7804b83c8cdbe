// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "widgets/gridcolumn.h"

#include <QList>

namespace Mervak {

// The earlier orders list, one row per order.
QList<GridColumn> previousOrderColumns();
// The lines of one order in the order detail.
QList<GridColumn> orderLineColumns();
// The open balance lines. The second column on IDNO is keyed BalanceSecondOrderNoKey.
QList<GridColumn> balanceColumns();
// The order movements: the balance columns without INDIRIMYAZI and INDIRIMORANI4.
QList<GridColumn> orderMovementColumns();

inline constexpr char BalanceSecondOrderNoKey[] = "IDNO2";

} // namespace Mervak
