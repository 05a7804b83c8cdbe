// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/reorder.h"

#include "appcore/backgroundload.h"
#include "appcore/busycursor.h"
#include "appcore/shellwindow.h"
#include "catalogue/basketlink.h"
#include "catalogue/itementry.h"
#include "catalogue/quantitybox.h"
#include "common/connectcheck.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "orders/orderhistorycolumns.h"
#include "orders/orderhistorytexts.h"
#include "orders/quickordermatch.h"
#include "orders/quickordertexts.h"
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/sessionrecords.h"
#include "remote/stockrecords.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace Mervak {

namespace {

struct WantedItem
{
    int itemNo = 0;
    QString barkod;
    QString name;
    double quantity = 0.0;
    std::optional<ProductLine> product; // today's stock row, once looked up
    bool notSold = false;               // the server has no such item on sale any more
};

std::vector<WantedItem> wantedItems(const DataSet &lines)
{
    std::vector<WantedItem> items;
    const int stokField = lines.fieldIndex(OrderLineField::ItemNo);
    const int barkodField = lines.fieldIndex(OrderLineField::Barcode);
    const int nameField = lines.fieldIndex(OrderLineField::ItemName);
    const int quantityField = lines.fieldIndex(OrderLineField::Quantity);
    if (stokField < 0 || quantityField < 0)
        return items;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const int itemNo = int(lines.intAt(row, stokField));
        const double quantity = lines.doubleAt(row, quantityField);
        if (itemNo <= 0 || quantity <= 0)
            continue;
        auto same = std::find_if(items.begin(), items.end(),
                                 [itemNo](const WantedItem &w) { return w.itemNo == itemNo; });
        if (same != items.end()) {
            same->quantity += quantity;
            continue;
        }
        WantedItem item;
        item.itemNo = itemNo;
        item.barkod = barkodField < 0 ? QString() : lines.stringAt(row, barkodField).trimmed();
        item.name = nameField < 0 ? QString() : lines.stringAt(row, nameField).trimmed();
        item.quantity = quantity;
        items.push_back(std::move(item));
    }
    return items;
}

// The item as the user knows it: barcode and description, or what of them it has.
QString itemName(const WantedItem &item)
{
    if (item.barkod.isEmpty() && item.name.isEmpty())
        return uiText(OrderHistoryTexts::ReorderItemNumber).arg(item.itemNo);
    if (item.barkod.isEmpty() || item.name.isEmpty())
        return item.barkod + item.name;
    return item.barkod + QLatin1Char('-') + item.name;
}

// The stock row the item entry would send, from the item's record as the server prices it
// for the session's customer.
ProductLine productOf(const TMobilStok &s)
{
    ProductLine p;
    p.itemNo = s.StokNo();
    p.barkod = s.Barkod();
    p.adi = s.Adi();
    p.kdv = s.KDV();
    p.fiyat = s.Fiyat();
    p.netfiyat = s.NetFiyat();
    p.kdvdahil = s.KDVliFiyat();
    p.k = s.Kampnayali();
    p.ind[0] = s.Isk1();
    p.ind[1] = s.Isk2();
    p.ind[2] = s.Isk3();
    p.ind[3] = s.Isk4();
    bool ok = false;
    const qint64 box = s.OzelKod().trimmed().toLongLong(&ok);
    p.koliadet = ok && box > 0 && box <= std::numeric_limits<int>::max() ? int(box) : 1;
    return p;
}

// One reorder from the lookup to the summary; its steps hand it on.
struct Reorder
{
    ShellWindow &shell;
    ItemEntry &itemEntry;
    std::vector<WantedItem> items;
    std::function<void(const std::optional<ReorderSummary> &)> done;
    std::unique_ptr<BusyCursor> busy;
    ReorderSummary summary;
};

void finish(const std::shared_ptr<Reorder> &reorder, bool lookedUp = true)
{
    reorder->busy->release();
    if (reorder->done)
        reorder->done(lookedUp ? std::optional(reorder->summary) : std::nullopt);
}

// The connection was lost before anything was sent: the items not known to be off sale are
// named as not added for want of a connection.
void stopWithoutConnection(const std::shared_ptr<Reorder> &reorder)
{
    for (const WantedItem &item : reorder->items)
        (item.notSold ? reorder->summary.notSold : reorder->summary.notConnected) << itemName(item);
    finish(reorder);
}

// Sends each sold item, off the user-interface thread on a clone of the connection: a new
// line, or more on its line when the basket holds it already; then \a then runs on the
// user-interface thread with the summary filled in.
void sendLines(const std::shared_ptr<Reorder> &reorder, const DataSet *basketLines,
               std::function<void()> then)
{
    std::vector<BasketLine> basket;
    if (basketLines) {
        for (int row = 0; row < basketLines->rowCount(); ++row)
            basket.push_back(readBasketLine(*basketLines, row));
    }
    std::vector<QuickOrderSendItem> items;
    for (std::size_t i = 0; i < reorder->items.size(); ++i) {
        const WantedItem &item = reorder->items[i];
        if (item.product) {
            // As the item entry does: up to whole boxes of the item as it is sold today.
            const int wanted = qRound(item.quantity);
            const int boxes = roundUpToBox(wanted, item.product->koliadet);
            if (boxes != wanted)
                reorder->summary.rounded << uiText(OrderHistoryTexts::ReorderRoundedItem)
                                                .arg(itemName(item), QLocale().toString(wanted),
                                                     QLocale().toString(boxes));
            items.push_back({int(i), *item.product, boxes});
        } else
            reorder->summary.notSold << itemName(item);
    }
    loadInBackground(
        reorder->shell, &reorder->itemEntry,
        [basket = std::move(basket), items = std::move(items)](const BackgroundCall &call) {
            return sendQuickOrderLines(call.connection, call.session, basket, items);
        },
        [reorder, then = std::move(then)](std::optional<std::vector<QuickOrderSendResult>> sent) {
            // No results when the sending ended by an error (shown next).
            const std::vector<QuickOrderSendResult> results = std::move(sent).value_or(
                std::vector<QuickOrderSendResult>());
            ReorderSummary &summary = reorder->summary;
            for (const QuickOrderSendResult &result : results) {
                const QString name = itemName(reorder->items[std::size_t(result.index)]);
                switch (result.outcome) {
                case QuickOrderSent::Added:
                    ++summary.added;
                    break;
                case QuickOrderSent::Increased:
                    ++summary.increased;
                    break;
                case QuickOrderSent::NotSent:
                    summary.notConnected << name;
                    break;
                case QuickOrderSent::InDoubt:
                    summary.inDoubt << name;
                    break;
                case QuickOrderSent::OverLimit:
                    summary.failed << uiText(OrderHistoryTexts::ReorderReason)
                                          .arg(name, uiText(QuickOrderTexts::OverLimit));
                    break;
                case QuickOrderSent::Refused:
                    summary.failed
                        << (result.error.isEmpty()
                                ? name
                                : uiText(OrderHistoryTexts::ReorderReason).arg(name, result.error));
                    break;
                }
            }
            then();
        },
        LoadBusy::Quiet);
}

// The basket could not be loaded (the basket has said so): nothing is sent, since an item
// already in it would get a second line.
void failAll(const std::shared_ptr<Reorder> &reorder)
{
    for (const WantedItem &item : reorder->items)
        (item.product ? reorder->summary.failed : reorder->summary.notSold) << itemName(item);
    finish(reorder);
}

void sendToSettledBasket(const std::shared_ptr<Reorder> &reorder)
{
    ItemEntry &itemEntry = reorder->itemEntry;
    BasketLink *basket = itemEntry.basketLink();
    if (!basket) {
        sendLines(reorder, nullptr, [reorder] { finish(reorder); });
        return;
    }
    auto sendAndReload = [reorder, basket, &itemEntry](DataSet *lines) {
        sendLines(reorder, lines, [reorder, basket, &itemEntry] {
            // A reload over a lost connection would only tell the loss a second time.
            if (reorder->summary.connectionLost()) {
                finish(reorder);
                return;
            }
            basket->loadBasket(&itemEntry, [reorder](bool) { finish(reorder); });
        });
    };
    basket->whenBasketSettled(&itemEntry, [reorder, basket, &itemEntry,
                                           sendAndReload](DataSet *lines) {
        if (lines && lines->isOpen()) {
            sendAndReload(lines);
            return;
        }
        // A basket never loaded is loaded first, so that items in it are found.
        basket->loadBasket(&itemEntry, [reorder, basket, &itemEntry, sendAndReload](bool loaded) {
            if (!loaded) {
                failAll(reorder);
                return;
            }
            basket->whenBasketSettled(&itemEntry, [reorder, sendAndReload](DataSet *settled) {
                if (settled && settled->isOpen()) {
                    sendAndReload(settled);
                    return;
                }
                failAll(reorder);
            });
        });
    });
}

} // namespace

void reorderLines(ShellWindow &shell, ItemEntry &itemEntry, const DataSet &orderLines,
                  std::function<void(const std::optional<ReorderSummary> &summary)> done,
                  std::shared_ptr<WorkProgress> lookupProgress)
{
    auto reorder = std::make_shared<Reorder>(
        Reorder{shell, itemEntry, wantedItems(orderLines), std::move(done), nullptr, {}});
    reorder->busy = std::make_unique<BusyCursor>();
    if (reorder->items.empty()) {
        QTimer::singleShot(0, &itemEntry, [reorder] { finish(reorder); });
        return;
    }

    // Today's stock row of each item, by its number.
    struct Lookup
    {
        std::vector<WantedItem> items;
        bool connectionLost = false;
    };
    // The busy cursor is the reorder's own: it stays until the summary.
    loadInBackground(
        shell, &itemEntry,
        [items = reorder->items, lookupProgress](const BackgroundCall &call) {
            Lookup lookup{items};
            int lookedUp = 0;
            for (WantedItem &item : lookup.items) {
                try {
                    std::unique_ptr<TMobilStok> record;
                    // Reported by the summary: one message however many items are left.
                    const bool opened = RemoteCall::run(
                        call.connection, &call.session, 0,
                        [&](ServerMethodsClient &client, SessionCopy &copy) {
                            record = client.MobilStokNoAra(item.itemNo, std::move(copy));
                        },
                        RemoteCall::Use::Itself);
                    if (!opened) {
                        lookup.connectionLost = true;
                        break;
                    }
                    if (record && record->StokNo() == item.itemNo)
                        item.product = productOf(*record);
                    else
                        item.notSold = true;
                } catch (const TransportError &) {
                    lookup.connectionLost = true;
                    break;
                } catch (const RemoteError &) {
                    // The server refuses an item it no longer has on sale.
                    item.notSold = true;
                }
                if (lookupProgress)
                    lookupProgress->advance(++lookedUp);
            }
            return lookup;
        },
        [reorder](std::optional<Lookup> lookup) {
            if (!lookup) {
                finish(reorder, false);
                return;
            }
            reorder->items = std::move(lookup->items);
            if (lookup->connectionLost) {
                stopWithoutConnection(reorder);
                return;
            }
            sendToSettledBasket(reorder);
        },
        LoadBusy::Quiet);
}

QString reorderSummaryText(const ReorderSummary &summary)
{
    using namespace OrderHistoryTexts;
    const QString separator = QStringLiteral(", ");
    QStringList parts;
    if (summary.connectionLost())
        parts << ConnectionFailedMessage;
    const bool explained = summary.connectionLost() || !summary.notSold.isEmpty()
                           || !summary.failed.isEmpty();
    if (summary.isEmpty() && !explained)
        parts << uiText(ReorderNothing);
    if (summary.added > 0)
        parts << uiText(ReorderAdded).arg(summary.added);
    if (summary.increased > 0)
        parts << uiText(ReorderIncreased).arg(summary.increased);
    if (!summary.notConnected.isEmpty())
        parts << uiText(ReorderNotConnected).arg(summary.notConnected.join(separator));
    if (!summary.inDoubt.isEmpty())
        parts << uiText(ReorderInDoubt).arg(summary.inDoubt.join(separator));
    if (!summary.notSold.isEmpty())
        parts << uiText(ReorderNotSold).arg(summary.notSold.join(separator));
    if (!summary.failed.isEmpty())
        parts << uiText(ReorderFailed).arg(summary.failed.join(separator));
    if (!summary.rounded.isEmpty())
        parts << uiText(ReorderRounded).arg(summary.rounded.join(separator));
    return parts.join(QLatin1Char('\n'));
}

} // namespace Mervak
