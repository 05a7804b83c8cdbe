// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>
#include <QStringList>

namespace Mervak {

class DataSet;
class ItemEntry;
class ShellWindow;

// What putting an earlier order's lines into the basket did.
struct ReorderSummary
{
    int added = 0;       // new basket lines
    int increased = 0;   // basket lines whose quantity grew
    QStringList notSold; // items no longer in the distributor's stock list
    QStringList failed;  // items the server did not take
    bool isEmpty() const { return added == 0 && increased == 0; }
};

/*!
    Puts the lines of an earlier order into the basket at today's prices, through the item
    entry's add-to-basket path. An item already in the basket gets its line's quantity
    increased instead of a second line; an order with the same item on two lines adds it
    once, with both quantities. Items that are no longer sold are left out and named.
*/
ReorderSummary ReorderLines(ShellWindow &shell, ItemEntry &itemEntry, const DataSet &orderLines);

// The summary shown to the user after a reorder.
QString ReorderSummaryText(const ReorderSummary &summary);

} // namespace Mervak
