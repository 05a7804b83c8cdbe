// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/ordertotals.h"

#include "common/money.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"

namespace Mervak {

OrderTotals SumOrderTotals(const DataSet &lines)
{
    OrderTotals t;
    const int amount = lines.fieldIndex(QStringLiteral("TUTAR"));
    const int discount = lines.fieldIndex(QStringLiteral("INDIRIMTUTAR"));
    for (int row = 0; row < lines.rowCount(); ++row) {
        if (amount >= 0)
            t.gross = RoundToCents(t.gross + lines.doubleAt(row, amount));
        if (discount >= 0)
            t.discount = RoundToCents(t.discount + lines.doubleAt(row, discount));
    }
    t.net = RoundToCents(t.gross - t.discount);
    t.tax = RoundToCents(t.net * 1.2) - t.net;
    t.grand = RoundToCents(t.net + t.tax);
    return t;
}

QString FormatTotal(double amount)
{
    return formatFloat(QString::fromLatin1(MoneyFormat), amount);
}

QString FormatGrandTotal(double amount)
{
    return formatFloat(QString::fromLatin1(MoneyFormatTwoDigits), amount);
}

DiscountedPrice DiscountPrice(double price, double rate)
{
    DiscountedPrice p;
    p.net = rate > 0 ? price - price * rate / 100.0 : price;
    p.withVat = p.net * 1.2;
    return p;
}

} // namespace Mervak
