// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "catalogue/cataloguerows.h"
#include "widgets/gridcolumn.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

#include <optional>

namespace Mervak {

class BasketLink;
class DataSet;
class ServerConnection;
class ShellWindow;
class ItemEntryDialog;
class TSonucBilgisi;

// The most one basket line may hold: the upper limit of the item entry's quantity box.
inline constexpr int MaxBasketQuantity = 10000;

/*!
    The two calls that put an item into the basket, for the item entry and for whatever sends
    several lines at once. Each opens \a connection itself (connectCheck with \a reportFlag),
    so a worker thread passes a clone of its own. The answer is the server's result (1: the
    server took the line), or empty when the connection could not be opened. A failed call
    throws RemoteError (TransportError when the connection broke).
*/
// SepetEkle2: the row's list price and discounts, the quantity as given.
std::optional<int> sendNewBasketLine(ServerConnection &connection, const TSonucBilgisi &session,
                                     const ProductLine &line, int quantity, int reportFlag = 1);
// SepetGuncelle2: the line known by its number, with the new quantity and unit price.
std::optional<int> sendChangedBasketLine(ServerConnection &connection, const TSonucBilgisi &session,
                                         const BasketLine &line, int quantity, double unitPrice,
                                         int reportFlag = 1);

/*!
    The way every item reaches the basket: from a row of the stock, new-product or campaign
    list, or from a basket line, through the item entry dialog, then SepetEkle2 or
    SepetGuncelle2 and a reload of the basket.
*/
class ItemEntry : public QObject
{
    Q_OBJECT

public:
    enum class Source { StockList, NewProducts, Campaign };

    explicit ItemEntry(ShellWindow &shell, QObject *parent = nullptr);

    void setBasketLink(BasketLink *link) { m_basket = link; }
    // The product list a source reads: each list page hands over the data set it owns.
    void setList(Source source, DataSet *list);
    BasketLink *basketLink() const { return m_basket; }

    // Double-click, Enter or "Sepete Ekle" on a product list: edits the item's basket line
    // when it is in the basket, else adds it, once the basket has settled. Nothing happens
    // without a focused row. \a afterLineSent runs when a line went to the server.
    void openItemEntry(Source source, const GridRow &focused,
                       std::function<void()> afterLineSent = {});

    bool addFromStockList(int itemNo);
    bool addFromNewProducts(int itemNo);
    bool addFromCampaignList(int itemNo);
    // Edits the basket line SIRANO = lineNo (double-click, Enter or "Satır Değiştir" in the
    // basket), once the basket has settled.
    void editBasketLine(int lineNo);

    void loadItemPicture(int itemNo, ItemEntryDialog &dialog);
    // Sends a new line and reloads the basket; answers true when the server took it
    // (result 1).
    bool addToBasket(const ProductLine &line, int quantity);

    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // The filled dialog, right before it is shown modally (for tests and screenshots).
    void dialogAboutToShow(Mervak::ItemEntryDialog *dialog);

private:
    bool addFrom(Source source, int itemNo);
    // The rest of openItemEntry, once the basket has settled.
    void openItemEntryOnBasket(Source source, qint64 itemNo, DataSet *basket,
                               const std::function<void()> &afterLineSent);
    bool editBasketLineOf(DataSet &basket, int lineNo);
    DataSet *listOf(Source source) const;
    int boxQuantityOf(int itemNo) const;
    void reloadBasket();
    // SepetGuncelle2 for the line; empty when the connection could not be opened.
    std::optional<int> sendBasketLine(const BasketLine &line, int quantity, double unitPrice);

    ShellWindow &m_shell;
    BasketLink *m_basket = nullptr;
    std::array<QPointer<DataSet>, 3> m_lists;
    bool m_busy = false;
};

} // namespace Mervak
