// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/reorder.h"

#include "appcore/shellwindow.h"
#include "catalogue/basketlink.h"
#include "catalogue/itementry.h"
#include "common/remotecall.h"
#include "orders/busycall.h"
#include "orders/orderhistorytexts.h"
#include "remote/dataset.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace Mervak {

namespace {

QString str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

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

ReorderSummary ReorderLines(ShellWindow &shell, ItemEntry &itemEntry, const DataSet &orderLines)
{
    ReorderSummary summary;
    std::vector<WantedItem> items = wantedItems(orderLines);
    if (items.empty())
        return summary;

    // Today's stock rows: each item is searched by its barcode and picked by its number.
    ServerConnection &connection = shell.connection();
    TSonucBilgisi session;
    session.Kopyala(shell.session());
    RunWhileBusy([&] {
        for (WantedItem &item : items) {
            if (item.barkod.trimmed().isEmpty())
                continue;
            DataSet found;
            RemoteCall::run(connection, &session, 1,
                            [&](ServerMethodsClient &client, SessionCopy &copy) {
                                client.StokAraGetir(item.barkod, std::move(copy), &found);
                            });
            const int row = FindRow(found, QStringLiteral("STOK_STOKNO"), item.stokno);
            if (row >= 0)
                item.product = ReadProductLine(found, row);
        }
    });

    BasketLink *basket = itemEntry.basketLink();
    for (const WantedItem &item : items) {
        if (!item.product) {
            summary.notSold << itemName(item);
            continue;
        }
        const DataSet *lines = basket ? shell.dataSet(TabPage::Sepet) : nullptr;
        const int inBasket = lines && lines->isOpen()
                                 ? FindRow(*lines, QStringLiteral("STOKNO"), item.stokno)
                                 : -1;
        bool taken = false;
        if (inBasket >= 0) {
            const BasketLine line = ReadBasketLine(*lines, inBasket);
            taken = itemEntry.UpdateBasketLine(line, qRound(line.miktar + item.quantity),
                                               line.birimfiyat);
            if (taken)
                ++summary.increased;
        } else {
            taken = itemEntry.AddToBasket(*item.product, qRound(item.quantity));
            if (taken)
                ++summary.added;
        }
        if (!taken)
            summary.failed << itemName(item);
    }
    return summary;
}

QString ReorderSummaryText(const ReorderSummary &summary)
{
    using namespace OrderHistoryTexts;
    QStringList parts;
    if (summary.isEmpty())
        parts << str(ReorderNothing);
    if (summary.added > 0)
        parts << str(ReorderAdded).arg(summary.added);
    if (summary.increased > 0)
        parts << str(ReorderIncreased).arg(summary.increased);
    if (!summary.notSold.isEmpty())
        parts << str(ReorderNotSold).arg(summary.notSold.join(QStringLiteral(", ")));
    if (!summary.failed.isEmpty())
        parts << str(ReorderFailed).arg(summary.failed.join(QStringLiteral(", ")));
    return parts.join(QLatin1Char('\n'));
}

} // namespace Mervak
