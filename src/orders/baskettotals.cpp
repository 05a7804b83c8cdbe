// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/baskettotals.h"

#include "catalogue/cataloguerows.h"
#include "common/money.h"
#include "remote/dataset.h"

namespace Mervak {

// No comment is needed on the signature; the steps below carry the detail.
BasketTotals sumBasketTotals(DataSet &basket)
{
    BasketTotals t;
    if (!basket.isOpen())
        return t;
    // A negative field index stands for a missing column. With no SEC column no line counts as
    // ticked. A missing amount column adds 0 through the lambda below.
    const int sec = basket.fieldIndex(BasketField::Selected);
    const int tutar = basket.fieldIndex(BasketField::Amount);
    const int indirim = basket.fieldIndex(BasketField::DiscountAmount);
    const int vergi = basket.fieldIndex(BasketField::TaxAmount);
    auto amount = [&basket](int row, int column) {
        return column < 0 ? 0.0 : basket.doubleAt(row, column);
    };
    if (sec >= 0) {
        for (bool more = basket.first(); more && !basket.eof(); more = basket.next()) {
            const int row = basket.recNo();
            // Only SEC equal to 1 counts; 0 or any other value skips the line.
            if (basket.intAt(row, sec) != 1)
                continue;
            t.gross = roundToCents(t.gross + amount(row, tutar));
            t.discount = roundToCents(t.discount + amount(row, indirim));
            t.tax = roundToCents(t.tax + amount(row, vergi));
        }
    }
    // This runs even when SEC is missing, so every open basket ends with its cursor at rowCount.
    basket.setRecNo(basket.rowCount());
    // Subtotal and grand total are built from the already rounded sums. For example, gross 100.00,
    // discount 15.00 and tax 17.00 give subtotal 85.00 and grand 102.00.
    t.subtotal = roundToCents(t.gross - t.discount);
    t.grand = roundToCents(t.subtotal + t.tax);
    return t;
}

} // namespace Mervak
