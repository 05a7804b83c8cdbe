// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

namespace Mervak {

class DataSet;

// The five totals of an order's lines or of the open balances.
struct OrderTotals
{
    double gross = 0.0;    // "Toplam": TUTAR
    double discount = 0.0; // "İndirim Toplam": INDIRIMTUTAR
    double net = 0.0;      // "Ara Toplam": gross - discount
    double tax = 0.0;      // "Vergi": always 20 % of the net, whatever the lines' VAT says
    double grand = 0.0;    // "Genel Toplam": net + tax
};

/*!
    Adds up every line (there is no selection here), rounding to cents after every addition.
    The tax is the rounded 120 % of the net less the net: earlier orders are shown with the
    one VAT rate the distributor invoices, not with the rates the lines carry.
*/
OrderTotals SumOrderTotals(const DataSet &lines);

// Gross, discount, net and tax as "#,###,##0.00"; the grand total as "#,###,##00.00".
QString FormatTotal(double amount);
QString FormatGrandTotal(double amount);

// A balance line's price with one discount rate: the net and the VAT-inclusive (20 %) price.
struct DiscountedPrice
{
    double net = 0.0;
    double withVat = 0.0;
};
DiscountedPrice DiscountPrice(double price, double rate);

} // namespace Mervak
