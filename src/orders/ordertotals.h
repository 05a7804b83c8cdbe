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
    double tax = 0.0;      // "Vergi": each line's VAT at its own rate (KDV)
    double grand = 0.0;    // "Genel Toplam": net + tax
};

/*!
    The VAT of one line: its net amount at its own rate, rounded to cents. The server forms a
    line's VERGITUTARI this way and an order's VERGI in the list of earlier orders as the
    sum of those, so the detail of an order and the list cannot differ by a kuruş.
*/
double lineVat(double netAmount, double vatRate);

/*!
    Adds up every line (there is no selection here), rounding to cents after every addition;
    the tax is the sum of the lines' lineVat of TUTAR - INDIRIMTUTAR at the line's KDV.
*/
OrderTotals sumOrderTotals(const DataSet &lines);

// An amount of the totals and of the price dialog: "#,###,##0.00" ("5,00", "1.200,00").
QString formatTotal(double amount);

// A balance line's price with one discount rate: the net and the price with the line's VAT,
// each rounded to cents as the server rounds the line's prices.
struct DiscountedPrice
{
    double net = 0.0;
    double withVat = 0.0;
};
DiscountedPrice discountPrice(double price, double rate, double vatRate);

} // namespace Mervak
