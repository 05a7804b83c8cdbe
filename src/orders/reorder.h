// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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

    Returns at once: today's stock rows are searched in the background, the lines go in once
    the basket has settled, and the basket is reloaded once at the end. \a done then runs
    with what was done, on the user-interface thread, always later than this call; with
    nothing when the search failed (nothing was sent, and the search's error follows). It is
    dropped when the item entry is gone by then. The order's lines are read here.
*/
void ReorderLines(ShellWindow &shell, ItemEntry &itemEntry, const DataSet &orderLines,
                  std::function<void(const std::optional<ReorderSummary> &summary)> done);

// The summary shown to the user after a reorder.
QString ReorderSummaryText(const ReorderSummary &summary);

} // namespace Mervak
