// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/ordertotals.h"

#include "common/money.h"
#include "orders/orderhistorycolumns.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"

namespace Mervak {

double lineVat(double netAmount, double vatRate)
{
    // For example, a net of 123.45 at a rate of 18 gives 22.221, which is rounded to 22.22.
    return roundToCents(netAmount * vatRate / 100.0);
}

OrderTotals sumOrderTotals(const DataSet &lines)
{
    OrderTotals t;
    const int amount = lines.fieldIndex(OrderLineField::Amount);
    const int discount = lines.fieldIndex(OrderLineField::DiscountAmount);
    const int rate = lines.fieldIndex(OrderLineField::Vat);
    // A field the data set lacks (index -1) reads as 0 on every row. So lines without a discount
    // column total with no discount.
    auto value = [&lines](int row, int field) {
        return field < 0 ? 0.0 : lines.doubleAt(row, field);
    };
    for (int row = 0; row < lines.rowCount(); ++row) {
        const double lineAmount = value(row, amount);
        const double lineDiscount = value(row, discount);
        // Gross and discount are each summed and rounded to cents. Net is only formed from them
        // after the loop.
        t.gross = roundToCents(t.gross + lineAmount);
        t.discount = roundToCents(t.discount + lineDiscount);
        // Each line's VAT is taken from its own rounded net. For example, an amount of 100.00 with
        // a discount of 15.50 at rate 8 gives a net of 84.50 and VAT of 6.76.
        const double lineNet = roundToCents(lineAmount - lineDiscount);
        t.tax = roundToCents(t.tax + lineVat(lineNet, value(row, rate)));
    }
    t.net = roundToCents(t.gross - t.discount);
    t.grand = roundToCents(t.net + t.tax);
    return t;
}

QString formatTotal(double amount)
{
    return formatFloat(QString::fromLatin1(MoneyFormat), amount);
}

DiscountedPrice discountPrice(double price, double rate, double vatRate)
{
    DiscountedPrice p;
    // A rate of 0 or below leaves the price unchanged. For example, 200.00 at 12.5 gives a net of
    // 175.00, and at 20 VAT that becomes 210.00.
    p.net = roundToCents(rate > 0 ? price * (1.0 - rate / 100.0) : price);
    p.withVat = roundToCents(p.net * (1.0 + vatRate / 100.0));
    return p;
}

} // namespace Mervak
