// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "widgets/gridcolumn.h"

#include <QList>
#include <QString>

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

// The fields the program reads (the server's names; the columns above show more). Typed
// reads: orders/orderrows.h.
// The earlier orders list.
namespace OrderField {
inline constexpr QLatin1StringView OrderNo{"IDNO"};
inline constexpr QLatin1StringView PlacerNote{"VERENINNOTU"};
inline constexpr QLatin1StringView ReceiverNote{"ALANNOTU"};
} // namespace OrderField

// The lines of an order, the open balance lines and the order movements: one shape.
namespace OrderLineField {
inline constexpr QLatin1StringView OrderNo{"IDNO"};
inline constexpr QLatin1StringView OrderDate{"VERILISTARIHI"};
inline constexpr QLatin1StringView Status{"DURUM"};
inline constexpr QLatin1StringView LineNo{"SIRANO"};
inline constexpr QLatin1StringView ItemNo{"STOK_STOKNO"};
inline constexpr QLatin1StringView MovementNo{"STOKHAR_NO"};
inline constexpr QLatin1StringView Barcode{"BARKOD"};
inline constexpr QLatin1StringView ItemName{"STOKADI"};
inline constexpr QLatin1StringView Description{"ACIKLAMA"};
inline constexpr QLatin1StringView FinishCode{"FINISHKOD"};
inline constexpr QLatin1StringView Brand{"MARKA"};
inline constexpr QLatin1StringView Model{"MODEL"};
inline constexpr QLatin1StringView Quantity{"MIKTAR"};
inline constexpr QLatin1StringView Delivered{"TESLIMEDILEN"};
inline constexpr QLatin1StringView Balance{"KALAN"};
inline constexpr QLatin1StringView OnHand{"ELDEKI"};
inline constexpr QLatin1StringView OrdersReceived{"ALINANSIPARIS"};
inline constexpr QLatin1StringView OrdersPlaced{"VERILENSIPARIS"};
inline constexpr QLatin1StringView InitialPrice{"ILKFIYAT"};
inline constexpr QLatin1StringView UnitPrice{"BIRIMFIYAT"};
inline constexpr QLatin1StringView Discount1{"INDIRIMORANI1"};
inline constexpr QLatin1StringView Vat{"KDV"};
inline constexpr QLatin1StringView Amount{"TUTAR"};
inline constexpr QLatin1StringView DiscountAmount{"INDIRIMTUTAR"};
} // namespace OrderLineField

} // namespace Mervak
