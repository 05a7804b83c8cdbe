// SPDX-License-Identifier: LicenseRef-Mervak
#include "catalogue/itementry.h"

#include "appcore/shellwindow.h"
#include "catalogue/basketlink.h"
#include "catalogue/cataloguecolumns.h"
#include "catalogue/cataloguetexts.h"
#include "catalogue/currencyedit.h"
#include "catalogue/itementrydialog.h"
#include "catalogue/quantitybox.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "remote/streamreading.h"

#include <QImage>
#include <QLabel>
#include <QScopeGuard>

#include <limits>

namespace Mervak {

// The shell is held by reference and must outlive this object; it supplies the dialog parent, the
// connection and the session.
ItemEntry::ItemEntry(ShellWindow &shell, QObject *parent)
    : QObject(parent)
    , m_shell(shell)
{}

// Source values 0 to 2 index the three slots of m_lists. They are held as QPointer, so a list
// deleted later reads back as null.
void ItemEntry::setList(Source source, DataSet *list)
{
    m_lists[size_t(source)] = list;
}

// Null for a source never set, or for a list that has since been deleted; every caller checks for
// it.
DataSet *ItemEntry::listOf(Source source) const
{
    return m_lists[size_t(source)];
}

// m_busy is set here before the asynchronous wait. It is cleared either by the scope guard in
// openItemEntryOnBasket or by a failed basket load.
void ItemEntry::openItemEntry(Source source, const GridRow &focused,
                              std::function<void()> afterLineSent)
{
    // A second double-click while the first entry still waits for the basket is ignored.
    if (m_busy || !m_basket || !focused.isValid())
        return;
    DataSet *list = listOf(source);
    // The focused row's item number must also be locatable in the source's own list. Otherwise
    // nothing starts and m_busy stays clear.
    const qint64 itemNo = focused.intValue(StockField::ItemNo);
    if (!list || !list->locate(StockField::ItemNo, itemNo))
        return;

    m_busy = true;
    // The entry goes on once the basket has settled; a basket never loaded is loaded first.
    m_basket->whenBasketSettled(this, [this, source, itemNo, afterLineSent](DataSet *settled) {
        if (settled && settled->isOpen()) {
            openItemEntryOnBasket(source, itemNo, settled, afterLineSent);
            return;
        }
        m_basket->loadBasket(this, [this, source, itemNo, afterLineSent](bool loaded) {
            // openItemEntryOnBasket, which owns the reset, is never reached on a failed load, so
            // m_busy must be cleared here.
            if (!loaded) {
                m_busy = false;
                return;
            }
            m_basket->whenBasketSettled(this, [this, source, itemNo,
                                               afterLineSent](DataSet *basket) {
                openItemEntryOnBasket(source, itemNo, basket, afterLineSent);
            });
        });
    });
}

void ItemEntry::openItemEntryOnBasket(Source source, qint64 itemNo, DataSet *basket,
                                      const std::function<void()> &afterLineSent)
{
    // The guard clears m_busy on every path out, including a rejected dialog and an exception.
    const auto done = qScopeGuard([this] { m_busy = false; });
    if (!basket || !basket->isOpen())
        return;
    // An item already in the basket is edited rather than added a second time. With duplicates,
    // the first basket line for the item is used.
    const int line = findRow(*basket, BasketField::ItemNo, itemNo);
    if (line >= 0) {
        basket->setRecNo(line);
        // afterLineSent runs only when editBasketLineOf reports the change was sent.
        if (editBasketLineOf(*basket, readBasketLine(*basket, line).lineNo) && afterLineSent)
            afterLineSent();
        return;
    }
    // itemNo is narrowed to int for addFrom.
    if (addFrom(source, int(itemNo)) && afterLineSent)
        afterLineSent();
}

// The three entry points differ only in which list addFrom reads.
bool ItemEntry::addFromStockList(int itemNo)
{
    return addFrom(Source::StockList, itemNo);
}

bool ItemEntry::addFromNewProducts(int itemNo)
{
    return addFrom(Source::NewProducts, itemNo);
}

bool ItemEntry::addFromCampaignList(int itemNo)
{
    return addFrom(Source::Campaign, itemNo);
}

bool ItemEntry::addFrom(Source source, int itemNo)
{
    DataSet *list = listOf(source);
    if (!list)
        return false;
    // The list's current record is used when it is on the item, else the list is scanned. For
    // example, with recNo 5 holding STOK_STOKNO 1234 and itemNo 1234, row 5 is taken without a
    // scan.
    const int row = list->recNo() >= 0 && !list->eof()
                            && list->intAt(list->recNo(), list->fieldIndex(StockField::ItemNo))
                                   == itemNo
                        ? list->recNo()
                        : findRow(*list, StockField::ItemNo, itemNo);
    if (row < 0)
        return false;
    // The row is copied before the modal dialog runs, so everything sent comes from this snapshot.
    const ProductLine p = readProductLine(*list, row);

    ItemEntryDialog dialog(m_shell.window());
    loadItemPicture(p.itemNo, dialog);
    dialog.vatRate = p.kdv;
    dialog.barcodeLabel()->setText(p.barkod);
    dialog.nameLabel()->setText(p.adi);
    dialog.finishCodeLabel()->setText(p.finishkod);
    dialog.brandLabel()->setText(p.marka);
    dialog.modelLabel()->setText(p.model);
    dialog.setBoxQuantity(p.koliadet);
    dialog.setStock(p.durum, p.kalan);

    // Stock row with K -1 or no K: no amounts and no campaign. K 0: plain amounts. K 2: campaign
    // labels plus the four discount rates. The new-product and campaign lists always show amounts.
    const bool campaign = source == Source::Campaign || (p.k && *p.k > 0);
    // A stock row whose K is negative or missing shows no amounts.
    const bool amounts = source != Source::StockList || (p.k && *p.k >= 0);
    if (amounts) {
        dialog.unitPriceEdit()->setValue(p.fiyat);
        dialog.netPriceEdit()->setValue(p.netfiyat);
        dialog.vatIncludedEdit()->setValue(p.kdvdahil);
        dialog.vatIncludedPrice = p.kdvdahil;
        if (campaign) {
            dialog.priceLabel()->setText(uiText(CatalogueTexts::CampaignPriceLabel));
            dialog.discountLabel()->setText(uiText(CatalogueTexts::CampaignDiscountPrefix)
                                            + p.indirimyazi);
        } else if (source == Source::NewProducts) {
            // The new-product list shows a VAT-included price recomputed from the net price, e.g.
            // net 100 at KDV 20 gives 120.00. vatIncludedPrice keeps the row's KDVDAHIL set above.
            dialog.vatIncludedEdit()->setValue(roundToCents(p.netfiyat * (p.kdv / 100.0 + 1.0)));
            dialog.priceLabel()->setText(uiText(CatalogueTexts::PriceLabel));
            dialog.discountLabel()->setText(uiText(CatalogueTexts::NewProductsDiscountPrefix)
                                            + p.indirimyazi);
        } else {
            dialog.priceLabel()->setText(uiText(CatalogueTexts::PriceLabel));
            dialog.discountLabel()->setText(uiText(CatalogueTexts::StockDiscountPrefix)
                                            + p.indirimyazi);
        }
    }
    // Discount rates are handed to the dialog only for campaign rows of the stock list; every
    // other case leaves the dialog's own values.
    if (source == Source::StockList && campaign) {
        dialog.discountRate1 = p.ind[0];
        dialog.discountRate2 = p.ind[1];
        dialog.discountRate3 = p.ind[2];
        dialog.discountRate4 = p.ind[3];
    }
    // The price box stays read-only for the staff too: the basket always takes the server's
    // price for the line, so a typed price would be dropped without a word.

    Q_EMIT dialogAboutToShow(&dialog);
    // A cancelled dialog or an empty quantity sends nothing and answers false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const auto quantity = dialog.quantity();
    if (!quantity)
        return false;
    return addToBasket(p, *quantity);
}

// Lists are tried in the order stock, new products, campaign, and the first one holding the item
// wins. Closed lists and lists with disabled controls are skipped; 1 when no list has the item.
int ItemEntry::boxQuantityOf(int itemNo) const
{
    // The item's own stock row, in whichever product list holds it and is not being loaded.
    for (Source source : {Source::StockList, Source::NewProducts, Source::Campaign}) {
        const DataSet *list = listOf(source);
        if (!list || !list->isOpen() || list->controlsDisabled())
            continue;
        const int row = findRow(*list, StockField::ItemNo, itemNo);
        if (row >= 0)
            return readProductLine(*list, row).koliadet;
    }
    return 1;
}

// No basket link means nothing happens. A null settled basket is ignored, and the edit's result is
// discarded.
void ItemEntry::editBasketLine(int lineNo)
{
    if (!m_basket)
        return;
    m_basket->whenBasketSettled(this, [this, lineNo](DataSet *basket) {
        if (basket)
            editBasketLineOf(*basket, lineNo);
    });
}

// True only when the line was found, the dialog was accepted with a quantity and the change call
// reached the server. The cursor is moved to the edited line first.
bool ItemEntry::editBasketLineOf(DataSet &basket, int lineNo)
{
    if (!basket.isOpen())
        return false;
    const int row = findRow(basket, BasketField::LineNo, lineNo);
    if (row < 0)
        return false;
    basket.setRecNo(row);
    const BasketLine b = readBasketLine(basket, row);

    ItemEntryDialog dialog(m_shell.window());
    dialog.setMode(ItemEntryDialog::Mode::Change);
    loadItemPicture(b.itemNo, dialog);
    dialog.vatRate = b.kdv;
    dialog.barcodeLabel()->setText(b.barkod);
    dialog.nameLabel()->setText(b.stokadi);
    dialog.finishCodeLabel()->setText(b.finishkod);
    dialog.brandLabel()->setText(b.marka);
    dialog.modelLabel()->setText(b.model);
    // The line knows its item's box; without it, the item's row in a loaded product list.
    dialog.setBoxQuantity(b.koliadet > 0 ? b.koliadet : boxQuantityOf(b.itemNo));
    dialog.unitPriceEdit()->setValue(b.birimfiyat);
    dialog.netPriceEdit()->setValue(b.netbirimfiyat);
    // The VAT-included price comes from the line's net unit price, e.g. net 50 at KDV 18 gives
    // 59.00; the same value goes to the box and to vatIncludedPrice.
    const double withVat = roundToCents(b.netbirimfiyat * (b.kdv / 100.0 + 1.0));
    dialog.vatIncludedEdit()->setValue(withVat);
    dialog.vatIncludedPrice = withVat;
    dialog.priceLabel()->setText(uiText(CatalogueTexts::PriceLabel));
    dialog.discountLabel()->setText(uiText(CatalogueTexts::DiscountLabel));
    // The quantity is truncated to int, so a basket quantity of 2.9 shows as 2.
    dialog.setQuantity(int(b.miktar));

    Q_EMIT dialogAboutToShow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const auto quantity = dialog.quantity();
    if (!quantity)
        return false;
    // The basket is reloaded once after a line was sent, whatever the server answered.
    if (!sendBasketLine(b, *quantity, dialog.unitPriceEdit()->value()))
        return false;
    reloadBasket();
    return true;
}

// Loads the basket with no completion callback; without a basket link nothing happens.
void ItemEntry::reloadBasket()
{
    if (m_basket)
        m_basket->loadBasket(this);
}

// One remote call whose reply announces the picture size in boy. A zero size, no stream, a short
// read or data that is not JPEG leaves the dialog without a picture.
void ItemEntry::loadItemPicture(int itemNo, ItemEntryDialog &dialog)
{
    try {
        RemoteCall::run(
            m_shell.connection(), nullptr, 1,
            [&](ServerMethodsClient &client, SessionCopy &) {
                qint64 boy = 0;
                QIODevice *stream = client.ResimVer5(itemNo, boy);
                if (boy == 0 || !stream)
                    return;
                const std::optional<QByteArray> bytes = readAnnouncedStream(stream, boy);
                if (!bytes)
                    return;
                QImage picture;
                if (picture.loadFromData(*bytes, "JPEG"))
                    dialog.setPicture(picture);
            },
            RemoteCall::Use::Itself);
    } catch (const TransportError &e) {
        // The entry goes on without the picture.
        showMessageDialog(ServerUnreachableMessage, MessageError, OkButtonOnly, ButtonOk,
                          e.message());
    } catch (const RemoteError &e) {
        showPlainMessage(e.message());
    } catch (const std::exception &e) {
        showPlainMessage(QString::fromLocal8Bit(e.what()));
    }
}

// result stays 0 unless the lambda ran. KDV is sent rounded to a whole percent, e.g. 17.6 becomes
// 18, and a missing K goes as 0.
std::optional<int> sendNewBasketLine(ServerConnection &connection, const TSonucBilgisi &session,
                                     const ProductLine &line, int quantity, int reportFlag)
{
    int result = 0;
    const bool sent = RemoteCall::run(
        connection, &session, reportFlag,
        [&](ServerMethodsClient &client, SessionCopy &copy) {
            // The price sent is always the row's list price, whatever the dialog showed.
            result = client.SepetEkle2(std::move(copy), session.CARINO(), line.itemNo, line.barkod,
                                       line.adi, double(quantity), double(qRound(line.kdv)),
                                       line.fiyat, line.ind[0], session.Sirano(),
                                       int(line.k.value_or(0)), line.ind[1], line.ind[2],
                                       line.ind[3]);
        },
        RemoteCall::Use::Itself);
    if (!sent)
        return std::nullopt;
    return result;
}

// The unit price passed in is sent as given, and KDV is rounded as for new lines.
std::optional<int> sendChangedBasketLine(ServerConnection &connection, const TSonucBilgisi &session,
                                         const BasketLine &line, int quantity, double unitPrice,
                                         int reportFlag)
{
    int result = 0;
    const bool sent = RemoteCall::run(
        connection, &session, reportFlag,
        [&](ServerMethodsClient &client, SessionCopy &copy) {
            // The line is known by its number; the stock number goes as 0.
            result = client.SepetGuncelle2(std::move(copy), session.CARINO(), 0, line.barkod,
                                           line.stokadi, double(quantity), double(qRound(line.kdv)),
                                           unitPrice, line.indirimorani[0], session.Sirano(),
                                           line.lineNo, line.indirimorani[1], line.indirimorani[2],
                                           line.indirimorani[3]);
        },
        RemoteCall::Use::Itself);
    if (!sent)
        return std::nullopt;
    return result;
}

// Only a result of exactly 1 counts as success. An unopened connection (empty) or any other answer
// gives false, and the basket is not reloaded.
bool ItemEntry::addToBasket(const ProductLine &line, int quantity)
{
    if (sendNewBasketLine(m_shell.connection(), m_shell.session(), line, quantity) != 1)
        return false;
    reloadBasket();
    return true;
}

// Uses the shell's connection and session with the default reportFlag 1.
std::optional<int> ItemEntry::sendBasketLine(const BasketLine &line, int quantity, double unitPrice)
{
    return sendChangedBasketLine(m_shell.connection(), m_shell.session(), line, quantity, unitPrice);
}

} // namespace Mervak
