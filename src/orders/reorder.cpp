// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/reorder.h"

#include "appcore/backgroundtask.h"
#include "appcore/busycursor.h"
#include "appcore/shellwindow.h"
#include "catalogue/basketlink.h"
#include "catalogue/itementry.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "orders/orderhistorytexts.h"
#include "orders/quickordermatch.h"
#include "remote/dataset.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace Mervak {

namespace {

struct WantedItem
{
    int stokno = 0;
    QString barkod;
    QString name;
    double quantity = 0.0;
    std::optional<ProductLine> product; // today's stock row; empty when no longer sold
};

std::vector<WantedItem> wantedItems(const DataSet &lines)
{
    std::vector<WantedItem> items;
    const int stokField = lines.fieldIndex(QStringLiteral("STOK_STOKNO"));
    const int barkodField = lines.fieldIndex(QStringLiteral("BARKOD"));
    const int nameField = lines.fieldIndex(QStringLiteral("STOKADI"));
    const int quantityField = lines.fieldIndex(QStringLiteral("MIKTAR"));
    if (stokField < 0 || quantityField < 0)
        return items;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const int stokno = int(lines.intAt(row, stokField));
        const double quantity = lines.doubleAt(row, quantityField);
        if (stokno <= 0 || quantity <= 0)
            continue;
        auto same = std::find_if(items.begin(), items.end(),
                                 [stokno](const WantedItem &w) { return w.stokno == stokno; });
        if (same != items.end()) {
            same->quantity += quantity;
            continue;
        }
        items.push_back({stokno, barkodField < 0 ? QString() : lines.stringAt(row, barkodField),
                         nameField < 0 ? QString() : lines.stringAt(row, nameField), quantity,
                         std::nullopt});
    }
    return items;
}

QString itemName(const WantedItem &item)
{
    return item.barkod + QLatin1Char('-') + item.name;
}

} // namespace

namespace {

// One reorder from the search to the summary; its steps hand it on.
struct Reorder
{
    ShellWindow &shell;
    ItemEntry &itemEntry;
    std::vector<WantedItem> items;
    std::function<void(const std::optional<ReorderSummary> &)> done;
    std::shared_ptr<BusyCursor> busy;
    ReorderSummary summary;
};

void finish(const std::shared_ptr<Reorder> &reorder, bool searched = true)
{
    reorder->busy->release();
    if (reorder->done)
        reorder->done(searched ? std::optional(reorder->summary) : std::nullopt);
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
            basket.push_back(ReadBasketLine(*basketLines, row));
    }
    std::vector<QuickOrderSendItem> items;
    for (std::size_t i = 0; i < reorder->items.size(); ++i) {
        const WantedItem &item = reorder->items[i];
        if (item.product)
            items.push_back({int(i), *item.product, qRound(item.quantity)});
        else
            reorder->summary.notSold << itemName(item);
    }
    auto results = std::make_shared<std::vector<QuickOrderSendResult>>();
    auto session = std::make_shared<TSonucBilgisi>();
    session->Kopyala(reorder->shell.session());
    std::shared_ptr<ServerConnection> connection = reorder->shell.connection().clone();
    runInBackground(
        [connection, session, basket = std::move(basket), items = std::move(items), results] {
            *results = SendQuickOrderLines(*connection, *session, basket, items);
        },
        &reorder->itemEntry,
        [reorder, results, then = std::move(then)] {
            ReorderSummary &summary = reorder->summary;
            for (const QuickOrderSendResult &result : *results) {
                if (result.outcome == QuickOrderSent::Added)
                    ++summary.added;
                else if (result.outcome == QuickOrderSent::Increased)
                    ++summary.increased;
                else
                    summary.failed << itemName(reorder->items[std::size_t(result.index)]);
            }
            then();
        });
}

// The basket could not be loaded: nothing is sent, since an item already in it would get a
// second line.
void failAll(Reorder &reorder)
{
    for (const WantedItem &item : reorder.items)
        (item.product ? reorder.summary.failed : reorder.summary.notSold) << itemName(item);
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
                failAll(*reorder);
                finish(reorder);
                return;
            }
            basket->whenBasketSettled(&itemEntry, [reorder, sendAndReload](DataSet *settled) {
                if (settled && settled->isOpen()) {
                    sendAndReload(settled);
                    return;
                }
                failAll(*reorder);
                finish(reorder);
            });
        });
    });
}

} // namespace

void ReorderLines(ShellWindow &shell, ItemEntry &itemEntry, const DataSet &orderLines,
                  std::function<void(const std::optional<ReorderSummary> &summary)> done)
{
    auto reorder = std::make_shared<Reorder>(
        Reorder{shell, itemEntry, wantedItems(orderLines), std::move(done), nullptr, {}});
    reorder->busy = std::make_shared<BusyCursor>();
    if (reorder->items.empty()) {
        QTimer::singleShot(0, &itemEntry, [reorder] { finish(reorder); });
        return;
    }

    // Today's stock rows: each item is searched by its barcode and picked by its number. The
    // work step fills its own list, handed over in the completion.
    auto found = std::make_shared<std::vector<WantedItem>>(reorder->items);
    auto searched = std::make_shared<bool>(false);
    auto session = std::make_shared<TSonucBilgisi>();
    session->Kopyala(shell.session());
    // The work step calls on a clone of its own: the window's connection may be gone by then.
    std::shared_ptr<ServerConnection> connection = shell.connection().clone();
    runInBackground(
        [connection, session, found, searched, busy = reorder->busy] {
            for (WantedItem &item : *found) {
                if (item.barkod.trimmed().isEmpty())
                    continue;
                DataSet rows;
                RemoteCall::run(*connection, session.get(), 1,
                                [&](ServerMethodsClient &client, SessionCopy &copy) {
                                    client.StokAraGetir(item.barkod, std::move(copy), &rows);
                                });
                const int row = FindRow(rows, QStringLiteral("STOK_STOKNO"), item.stokno);
                if (row >= 0)
                    item.product = ReadProductLine(rows, row);
            }
            *searched = true;
        },
        &itemEntry,
        [reorder, found, searched] {
            if (!*searched) {
                finish(reorder, false);
                return;
            }
            reorder->items = std::move(*found);
            sendToSettledBasket(reorder);
        });
}

QString ReorderSummaryText(const ReorderSummary &summary)
{
    using namespace OrderHistoryTexts;
    QStringList parts;
    if (summary.isEmpty())
        parts << UiText(ReorderNothing);
    if (summary.added > 0)
        parts << UiText(ReorderAdded).arg(summary.added);
    if (summary.increased > 0)
        parts << UiText(ReorderIncreased).arg(summary.increased);
    if (!summary.notSold.isEmpty())
        parts << UiText(ReorderNotSold).arg(summary.notSold.join(QStringLiteral(", ")));
    if (!summary.failed.isEmpty())
        parts << UiText(ReorderFailed).arg(summary.failed.join(QStringLiteral(", ")));
    return parts.join(QLatin1Char('\n'));
}

} // namespace Mervak
