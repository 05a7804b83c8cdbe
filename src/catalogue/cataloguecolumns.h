// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "widgets/gridcolumn.h"

#include <QList>

namespace Mervak {

// The product grids, columns in display order. Every column is keyed by the data-set field it
// shows (the user-type switches find them so: "KALAN", "K"); the drawn price block, which has
// no field, by StockColumn::PriceBlock.
QList<GridColumn> stockListColumns();
QList<GridColumn> newProductColumns();
QList<GridColumn> campaignColumns();

// Keys of the stock list's columns that the layout switches between narrow and wide.
namespace StockColumn {
inline constexpr char Oem1[] = "OEM1";
inline constexpr char Oem2[] = "OEM2";
inline constexpr char Oem3[] = "OEM3";
inline constexpr char Name[] = "ADI";
inline constexpr char ListPrice[] = "LISTEFIYAT1";
inline constexpr char CampaignPrice[] = "KAMPFIYAT";
inline constexpr char NetPrice[] = "NETFIYAT";
inline constexpr char VatIncluded[] = "KDVDAHIL";
inline constexpr char PriceBlock[] = "priceBlock";
} // namespace StockColumn

} // namespace Mervak
