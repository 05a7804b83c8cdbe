// SPDX-License-Identifier: LicenseRef-Mervak
#include "catalogue/cataloguerows.h"

#include "catalogue/cataloguecolumns.h"
#include "remote/dataset.h"
#include "widgets/gridcolumn.h"

#include <limits>

namespace Mervak {

namespace {

// Missing field gives an empty string. Otherwise the data set's display text for the cell, so the
// result is formatted as the grid shows it, not the raw value.
QString textOf(const DataSet &ds, int row, const QString &field)
{
    const int f = ds.fieldIndex(field);
    return f < 0 ? QString() : ds.displayText(row, f);
}

// Gives 0.0 for a missing field, a null cell or a value that does not convert. For example, a row
// without KDV reads as a 0 rate, and a text like "abc" also reads as 0.
double doubleOf(const DataSet &ds, int row, const QString &field)
{
    const int f = ds.fieldIndex(field);
    if (f < 0 || ds.isNull(row, f))
        return 0.0;
    bool ok = false;
    const double value = ds.value(row, f).toDouble(&ok);
    return ok ? value : 0.0;
}

// Empty for a missing field, a null cell or a value that fits neither reading. A whole number is
// tried first; a real is then rounded to the nearest whole, so 2.6 gives 3 and 2.4 gives 2.
std::optional<qint64> intOf(const DataSet &ds, int row, const QString &field)
{
    const int f = ds.fieldIndex(field);
    if (f < 0 || ds.isNull(row, f))
        return std::nullopt;
    const QVariant value = ds.value(row, f);
    bool ok = false;
    const qint64 whole = value.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = value.toDouble(&ok);
    if (ok)
        return qRound64(real);
    return std::nullopt;
}

} // namespace

// A linear scan from row 0, so with duplicates the first matching row wins. Null cells are skipped
// rather than read as 0, and a field the data set lacks answers -1 at once.
int findRow(const DataSet &dataSet, const QString &field, qint64 value)
{
    const int f = dataSet.fieldIndex(field);
    if (f < 0)
        return -1;
    for (int row = 0; row < dataSet.rowCount(); ++row) {
        if (!dataSet.isNull(row, f) && dataSet.intAt(row, f) == value)
            return row;
    }
    return -1;
}

ProductLine readProductLine(const DataSet &list, int row)
{
    using namespace StockField;
    ProductLine p;
    // An item number that is missing or null reads as 0.
    p.itemNo = int(intOf(list, row, ItemNo).value_or(0));
    p.barkod = textOf(list, row, Barcode);
    p.adi = textOf(list, row, Name);
    p.finishkod = textOf(list, row, FinishCode);
    p.marka = textOf(list, row, Brand);
    p.model = textOf(list, row, Model);
    p.kdv = doubleOf(list, row, Vat);
    p.fiyat = doubleOf(list, row, Price);
    p.netfiyat = doubleOf(list, row, NetPrice);
    p.kdvdahil = doubleOf(list, row, VatIncluded);
    p.indirimyazi = textOf(list, row, DiscountText);
    p.k = intOf(list, row, Campaign);
    p.ind[0] = doubleOf(list, row, Discount1);
    p.ind[1] = doubleOf(list, row, Discount2);
    p.ind[2] = doubleOf(list, row, Discount3);
    p.ind[3] = doubleOf(list, row, Discount4);
    const auto box = intOf(list, row, BoxQuantity);
    // Only 1 to INT_MAX is kept as the box size. A missing, 0 or negative OZELKOD1, or one too big
    // for int (3000000000), falls back to 1.
    p.koliadet = box && *box > 0 && *box <= std::numeric_limits<int>::max() ? int(*box) : 1;
    // durum is set only when DURUM converts, so a row without it leaves the optional empty.
    if (const auto status = intOf(list, row, Status))
        p.durum = int(*status);
    p.kalan = doubleOf(list, row, OnHand);
    return p;
}

BasketLine readBasketLine(const DataSet &basket, int row)
{
    using namespace BasketField;
    BasketLine b;
    b.lineNo = int(intOf(basket, row, LineNo).value_or(0));
    b.itemNo = int(intOf(basket, row, ItemNo).value_or(0));
    b.selected = int(intOf(basket, row, Selected).value_or(0));
    b.barkod = textOf(basket, row, Barcode);
    b.stokadi = textOf(basket, row, ItemName);
    b.finishkod = textOf(basket, row, FinishCode);
    b.marka = textOf(basket, row, Brand);
    b.model = textOf(basket, row, Model);
    b.kdv = doubleOf(basket, row, Vat);
    b.birimfiyat = doubleOf(basket, row, UnitPrice);
    b.netbirimfiyat = doubleOf(basket, row, NetUnitPrice);
    b.miktar = doubleOf(basket, row, Quantity);
    b.indirimorani[0] = doubleOf(basket, row, Discount1);
    b.indirimorani[1] = doubleOf(basket, row, Discount2);
    b.indirimorani[2] = doubleOf(basket, row, Discount3);
    b.indirimorani[3] = doubleOf(basket, row, Discount4);
    const auto box = intOf(basket, row, BoxQuantity);
    // Unlike the product list, a bad or missing box reads as 0 here. editBasketLineOf takes 0 as
    // "unknown" and then looks the item up in the product lists.
    b.koliadet = box && *box > 0 && *box <= std::numeric_limits<int>::max() ? int(*box) : 0;
    return b;
}

BasketLine readBasketLine(const GridRow &row)
{
    // An invalid grid row yields a default line: all zeros, empty texts, lineNo 0.
    return row.isValid() ? readBasketLine(*row.dataSet(), row.row()) : BasketLine();
}

} // namespace Mervak
