// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "widgets/gridcolumn.h"

#include <QList>
#include <QString>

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

// The fields of the stock, new-product and campaign lists that the program reads (the server's
// names; the columns above show more). Typed reads: catalogue/cataloguerows.h.
namespace StockField {
inline constexpr QLatin1StringView ItemNo{"STOK_STOKNO"};
inline constexpr QLatin1StringView Code{"KOD"};
inline constexpr QLatin1StringView Barcode{"BARKOD"};
inline constexpr QLatin1StringView BarcodeNo{"BARKOD_BARKODNO"};
inline constexpr QLatin1StringView Name{"ADI"};
inline constexpr QLatin1StringView FinishCode{"FINISHKOD"};
inline constexpr QLatin1StringView MakerCode{"URETICIKODU"};
inline constexpr QLatin1StringView Oem1{"OEM1"};
inline constexpr QLatin1StringView Oem2{"OEM2"};
inline constexpr QLatin1StringView Oem3{"OEM3"};
inline constexpr QLatin1StringView Oem4{"OEM4"};
inline constexpr QLatin1StringView OemNo{"OEMNO"};
inline constexpr QLatin1StringView Brand{"MARKA"};
inline constexpr QLatin1StringView Model{"MODEL"};
inline constexpr QLatin1StringView Vat{"KDV"};
inline constexpr QLatin1StringView Price{"FIYAT"};
inline constexpr QLatin1StringView ListPrice{"LISTEFIYAT1"};
inline constexpr QLatin1StringView CampaignPrice{"KAMPFIYAT"};
inline constexpr QLatin1StringView NetPrice{"NETFIYAT"};
inline constexpr QLatin1StringView VatIncluded{"KDVDAHIL"};
inline constexpr QLatin1StringView DiscountText{"INDIRIMYAZI"};
inline constexpr QLatin1StringView Campaign{"K"};
inline constexpr QLatin1StringView Discount1{"IND1"};
inline constexpr QLatin1StringView Discount2{"IND2"};
inline constexpr QLatin1StringView Discount3{"IND3"};
inline constexpr QLatin1StringView Discount4{"IND4"};
inline constexpr QLatin1StringView BoxQuantity{"OZELKOD1"};
inline constexpr QLatin1StringView Status{"DURUM"};
inline constexpr QLatin1StringView OnHand{"KALAN"};
} // namespace StockField

} // namespace Mervak
