// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "widgets/gridcolumn.h"

#include <QObject>
#include <QPointer>
#include <QString>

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

// The row values an item entry sends, taken before the dialog is shown so that a reload of
// the list meanwhile cannot change what is sent.
struct ProductLine
{
    int itemNo = 0;
    QString barkod;
    QString adi;
    QString finishkod;
    QString marka;
    QString model;
    double kdv = 0.0;
    double fiyat = 0.0;
    double netfiyat = 0.0;
    double kdvdahil = 0.0;
    QString indirimyazi;
    std::optional<qint64> k; // empty when the row has no K
    double ind[4] = {0, 0, 0, 0};
    int koliadet = 1;         // OZELKOD1, or 1 when missing or unreadable
    std::optional<int> durum; // the stock status (DURUM); empty when the row has none
    double kalan = 0.0;       // on hand (KALAN); 0 when the row does not say
};

struct BasketLine
{
    int lineNo = 0;
    int itemNo = 0;
    QString barkod;
    QString stokadi;
    QString finishkod;
    QString marka;
    QString model;
    double kdv = 0.0;
    double birimfiyat = 0.0;
    double netbirimfiyat = 0.0;
    double miktar = 0.0;
    double indirimorani[4] = {0, 0, 0, 0};
    int koliadet = 0; // OZELKOD1 of the item; 0 when the row has none
};

ProductLine readProductLine(const DataSet &list, int row);
BasketLine readBasketLine(const DataSet &basket, int row);
// The row of a data set whose integer field holds value; -1 when none does.
int findRow(const DataSet &dataSet, const QString &field, qint64 value);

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
    bool m_busy = false;
};

} // namespace Mervak
