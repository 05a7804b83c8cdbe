// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

#include <optional>

namespace Mervak {

class DataSet;
class GridRow;

/*!
    The fields of a basket line that the program reads (the server's names). The basket page
    owns the basket, but the item entry reads its lines too, so the names live here, below
    the orders folder.
*/
namespace BasketField {
inline constexpr QLatin1StringView Selected{"SEC"}; // the tick mark, 0 or 1
inline constexpr QLatin1StringView LineNo{"SIRANO"};
inline constexpr QLatin1StringView ItemNo{"STOKNO"};
inline constexpr QLatin1StringView Barcode{"BARKOD"};
inline constexpr QLatin1StringView ItemName{"STOKADI"};
inline constexpr QLatin1StringView FinishCode{"FINISHKOD"};
inline constexpr QLatin1StringView Brand{"MARKA"};
inline constexpr QLatin1StringView Model{"MODEL"};
inline constexpr QLatin1StringView Vat{"KDV"};
inline constexpr QLatin1StringView UnitPrice{"BIRIMFIYAT"};
inline constexpr QLatin1StringView NetUnitPrice{"NETBIRIMFIYAT"};
inline constexpr QLatin1StringView Quantity{"MIKTAR"};
inline constexpr QLatin1StringView Discount1{"INDIRIMORANI1"};
inline constexpr QLatin1StringView Discount2{"INDIRIMORANI2"};
inline constexpr QLatin1StringView Discount3{"INDIRIMORANI3"};
inline constexpr QLatin1StringView Discount4{"INDIRIMORANI4"};
inline constexpr QLatin1StringView BoxQuantity{"OZELKOD1"};
inline constexpr QLatin1StringView Amount{"TUTAR"};
inline constexpr QLatin1StringView DiscountAmount{"INDIRIMTUTAR"};
inline constexpr QLatin1StringView TaxAmount{"VERGITUTARI"};
inline constexpr QLatin1StringView NetAmount{"NETTUTAR"};
inline constexpr QLatin1StringView OrderDate{"VERILISTARIHI"};
} // namespace BasketField

// A row of the stock, new-product or campaign list (field names: StockField), taken before
// the item entry is shown so that a reload of the list meanwhile cannot change what is sent.
struct ProductLine
{
    int itemNo = 0;
    QString barkod;
    QString adi;
    QString finishkod;
    QString marka;
    QString model;
    double kdv = 0.0;
    double fiyat = 0.0;
    double netfiyat = 0.0;
    double kdvdahil = 0.0;
    QString indirimyazi;
    std::optional<qint64> k; // empty when the row has no K
    double ind[4] = {0, 0, 0, 0};
    int koliadet = 1;         // OZELKOD1, or 1 when missing or unreadable
    std::optional<int> durum; // the stock status (DURUM); empty when the row has none
    double kalan = 0.0;       // on hand (KALAN); 0 when the row does not say
};

// A line of the basket (field names: BasketField).
struct BasketLine
{
    int lineNo = 0;
    int itemNo = 0;
    int selected = 0; // the tick mark: 1 when the line goes with the order
    QString barkod;
    QString stokadi;
    QString finishkod;
    QString marka;
    QString model;
    double kdv = 0.0;
    double birimfiyat = 0.0;
    double netbirimfiyat = 0.0;
    double miktar = 0.0;
    double indirimorani[4] = {0, 0, 0, 0};
    int koliadet = 0; // OZELKOD1 of the item; 0 when the row has none
};

ProductLine readProductLine(const DataSet &list, int row);
BasketLine readBasketLine(const DataSet &basket, int row);
// The line a grid row shows; an empty line for no row.
BasketLine readBasketLine(const GridRow &row);
// The row of a data set whose integer field holds value; -1 when none does.
int findRow(const DataSet &dataSet, const QString &field, qint64 value);

} // namespace Mervak
