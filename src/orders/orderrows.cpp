// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/orderrows.h"

#include "orders/orderhistorycolumns.h"
#include "widgets/gridcolumn.h"

namespace Mervak {

// Reads OrderField::OrderNo, the earlier orders list's field and not the line field of the same
// name, and narrows it to int.
int previousOrderNo(const GridRow &row)
{
    return int(row.intValue(OrderField::OrderNo));
}

// Copies one row field by field. The discount rate comes from the first discount column
// (Discount1), and the on-hand quantity is kept as its displayed text, not as a number.
BalanceLine readBalanceLine(const GridRow &row)
{
    using namespace OrderLineField;
    BalanceLine b;
    b.orderNo = int(row.intValue(OrderNo));
    b.itemNo = int(row.intValue(ItemNo));
    b.lineNo = int(row.intValue(LineNo));
    b.movementNo = int(row.intValue(MovementNo));
    b.barkod = row.text(Barcode);
    b.itemName = row.text(ItemName);
    b.description = row.text(Description);
    b.finishCode = row.text(FinishCode);
    b.brand = row.text(Brand);
    b.model = row.text(Model);
    b.onHand = row.text(OnHand);
    b.ordered = row.doubleValue(Quantity);
    b.delivered = row.doubleValue(Delivered);
    b.balance = row.doubleValue(Balance);
    b.unitPrice = row.doubleValue(UnitPrice);
    b.discountRate = row.doubleValue(Discount1);
    b.vatRate = row.doubleValue(Vat);
    return b;
}

} // namespace Mervak
