// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Mervak {

class DataSet;
class ItemEntry;
class ShellWindow;
class WorkProgress;

// What putting an earlier order's lines into the basket did, and why an item was left out.
struct ReorderSummary
{
    int added = 0;            // new basket lines
    int increased = 0;        // basket lines whose quantity grew
    QStringList notSold;      // items the distributor no longer sells
    QStringList notConnected; // not sent: the server could not be reached
    QStringList inDoubt;      // the connection broke while they were sent
    QStringList failed;       // items the server did not take, with its reason
    QStringList rounded;      // items whose quantity went up to whole boxes: "name (3 → 6)"
    bool isEmpty() const { return added == 0 && increased == 0; }
    bool connectionLost() const { return !notConnected.isEmpty() || !inDoubt.isEmpty(); }
};

/*!
    Puts the lines of an earlier order into the basket at today's prices, through the item
    entry's add-to-basket path. Each item is looked up by its item number (STOK_STOKNO), so
    an item without a barcode is found like any other. An item already in the basket gets its
    line's quantity increased instead of a second line; an order with the same item on two
    lines adds it once, with both quantities. Items that are no longer sold are left out and
    named.

    The calls report nothing themselves: a server that cannot be reached, or a connection
    that breaks, stops the reorder at once (one round of connection attempts, not one per
    item), and the summary names every item that was not added and why.

    Returns at once: today's stock rows are looked up in the background, the lines go in once
    the basket has settled, and the basket is reloaded once at the end (not after a lost
    connection). \a done then runs with what was done, on the user-interface thread, always
    later than this call; with nothing when the lookup failed unexpectedly (nothing was sent,
    and its error follows). It is dropped when the item entry is gone by then. The order's
    lines are read here. \a lookupProgress, when given, tells each item looked up (how many
    are), from the worker that looks them up.
*/
void reorderLines(ShellWindow &shell, ItemEntry &itemEntry, const DataSet &orderLines,
                  std::function<void(const std::optional<ReorderSummary> &summary)> done,
                  std::shared_ptr<WorkProgress> lookupProgress = {});

// The summary shown to the user after a reorder.
QString reorderSummaryText(const ReorderSummary &summary);

} // namespace Mervak
