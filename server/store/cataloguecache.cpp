// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/cataloguecache.h"

#include "remote/wirecodec.h"
#include "store/sqlstore_p.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace Mervak::Server {

namespace {

// Column numbers of itemSelect().
enum ItemColumn {
    Stokno,
    Code,
    Name,
    OtherName,
    Barcode,
    BarcodeNo,
    Oem1,
    Oem2,
    Oem3,
    Oem4,
    OemNo,
    FinishCode,
    MakerCode,
    DpCode,
    PCode,
    SpecialCode,
    BoxQuantity,
    Unit,
    Brand,
    Model,
    Department,
    MainGroup,
    SubGroup,
    VatRate,
    ListPrice,
    CampaignPrice,
    CampaignUntil,
    ItemDiscount,
    Stock,
    SupplierOrdered,
    SupplyStatus,
    AddedOn,
    HasPicture,
    Active,
    SearchKey,
    // The last column, the one receivedOrdersColumn() adds; a column added to the SELECT must be
    // added here at the same place.
    ReceivedOrders,
};

QString itemSelect()
{
    // The text ends with a blank after "items i", so a WHERE clause can be appended directly, as
    // loadChanged does. picture_id IS NOT NULL reads as 0 or 1.
    return QStringLiteral(
               "SELECT i.stokno, i.code, i.name, i.other_name, i.barcode, i.barcode_no, i.oem1, "
               "i.oem2, i.oem3, i.oem4, i.oem_no, i.finish_code, i.maker_code, i.dp_code, "
               "i.p_code, i.special_code, i.box_quantity, i.unit, i.brand, i.model, "
               "i.department, i.main_group, i.sub_group, i.vat_rate, i.list_price, "
               "i.campaign_price, i.campaign_until, i.item_discount, i.stock, "
               "i.supplier_ordered, i.supply_status, i.added_on, i.picture_id IS NOT NULL, "
               "i.active, i.search_key, ")
           + receivedOrdersColumn() + QStringLiteral(" FROM items i ");
}

// Reads rows of itemSelect() into items. The texts are written as the wire's cells by one
// writer, so they are escaped exactly as a list written cell by cell would be.
void readItems(Sql::Rows &q, QHash<int, ListedItem> &items)
{
    // One writer serves many items: each item's rows are copied out of it, so the writer only has
    // to keep the same escaping.
    Wire::TableWriter cells({});
    // Brands and groups repeat across thousands of items: each is kept once.
    QSet<QString> names;
    // insert returns the element already stored for an equal name, so equal names share one
    // string's data across items.
    auto shared = [&names](const QString &name) { return *names.insert(name); };
    while (q.next()) {
        ListedItem item;
        item.stokno = q.toInt(Stokno);
        item.active = q.toInt(Active) != 0;
        item.hasPicture = q.toInt(HasPicture) != 0;
        item.supplyStatus = q.toInt(SupplyStatus);
        item.vatRate = q.toDouble(VatRate);
        item.listPrice = q.toDouble(ListPrice);
        item.campaignPrice = q.toDouble(CampaignPrice);
        item.itemDiscount = q.toDouble(ItemDiscount);
        item.stock = q.toDouble(Stock);
        item.supplierOrdered = q.toDouble(SupplierOrdered);
        item.receivedOrders = q.toDouble(ReceivedOrders);
        item.campaignUntil = q.toDate(CampaignUntil);
        item.addedOn = q.toDate(AddedOn);
        item.brand = shared(q.toString(Brand));
        item.department = shared(q.toString(Department));
        item.mainGroup = shared(q.toString(MainGroup));
        item.subGroup = shared(q.toString(SubGroup));
        item.name = q.utf8(Name).toByteArray();
        item.searchKey = q.utf8(SearchKey).toByteArray();

        auto text = [&](int column) {
            const QByteArrayView t = q.utf8(column);
            cells.utf8String(t.data(), t.size());
        };
        // Two rows per item: the first holds only the code, the second the detail cells in wire
        // order; codeCellSize marks where the code ends within item.cells.
        cells.beginRow();
        text(Code);
        cells.endRow();
        cells.beginRow();
        for (int c : {Oem1, Oem2, Oem3, Oem4, OemNo, Barcode})
            text(c);
        cells.integer(q.toInt64(BarcodeNo));
        text(Name);
        text(OtherName);
        for (int c : {FinishCode, MakerCode, DpCode, PCode, SpecialCode})
            text(c);
        cells.integer(item.hasPicture ? 1 : 0); // RESIM
        cells.integer(q.toInt(BoxQuantity));    // OZELKOD1
        for (int c : {Unit, Brand, Model, Department, MainGroup, SubGroup})
            text(c);
        cells.endRow();
        // The last two rows are the ones just written for this item.
        const QByteArrayView code = cells.cellsOf(cells.rowCount() - 2);
        const QByteArrayView detail = cells.cellsOf(cells.rowCount() - 1);
        item.cells.reserve(code.size() + detail.size());
        item.cells.append(code).append(detail);
        item.codeCellSize = code.size();
        items.insert(item.stokno, std::move(item));
        // Replaced every 4096 rows (2048 items) so the writer's buffer does not grow with the
        // whole catalogue.
        if (cells.rowCount() >= 4096)
            cells = Wire::TableWriter({}); // the cells are copied out: start afresh
    }
}

} // namespace

void CatalogueCache::sync(const QSqlDatabase &db)
{
    // Only one sync runs at a time.
    std::lock_guard syncing(m_syncLock);
    if (!m_loaded) {
        loadAll(db);
        return;
    }
    Sql::Query changes(db, QStringLiteral("SELECT seq, stokno FROM catalogue_changes "
                                          "WHERE seq > ? ORDER BY seq LIMIT ?"));
    // Asks for one row more than ChangesReadAtOnce: receiving that extra row shows the backlog is
    // larger than a partial load should handle, so the whole catalogue is reloaded.
    changes.bind(m_lastChange).bind(ChangesReadAtOnce + 1).exec();
    // A set, so an item changed several times is read once; last ends at the highest seq, since
    // rows come in seq order.
    QSet<int> changed;
    qint64 last = m_lastChange;
    int count = 0;
    while (changes.next()) {
        last = changes.toInt64(0);
        changed.insert(changes.toInt(1));
        ++count;
    }
    // The change query is finished before any item query runs on the same connection.
    changes.finish();
    if (count > ChangesReadAtOnce) {
        loadAll(db);
        return;
    }
    // With no changes nothing is read and m_lastChange stays as it was.
    if (count > 0)
        loadChanged(db, changed.values(), last);
}

void CatalogueCache::loadAll(const QSqlDatabase &db)
{
    // The newest note before the items are read: a change committed meanwhile is read again
    // on the next sync, never missed.
    const qint64 last = Sql::Query(db, QStringLiteral(
                                           "SELECT COALESCE(MAX(seq), 0) FROM catalogue_changes"))
                            .scalar(0)
                            .toLongLong();
    // Items are read into a local table; the write lock is held only for the swap and the ranking.
    QHash<int, ListedItem> items;
    {
        Sql::Rows q(db, itemSelect());
        readItems(q, items);
    }
    std::unique_lock writing(m_itemsLock);
    m_items.swap(items);
    rank();
    m_lastChange = last;
    m_loaded = true;
}

// Each item's rank is its place in name order, ties broken by stokno. Example: "B"/1, "A"/7 and
// "A"/3 get ranks 2, 1 and 0.
void CatalogueCache::rank()
{
    std::vector<ListedItem *> order;
    order.reserve(std::size_t(m_items.size()));
    for (ListedItem &item : m_items)
        order.push_back(&item);
    std::sort(order.begin(), order.end(), [](const ListedItem *a, const ListedItem *b) {
        // Names compare as bytes, as SQLite compares texts.
        if (a->name != b->name)
            return a->name < b->name;
        return a->stokno < b->stokno;
    });
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i]->rank = int(i);
}

void CatalogueCache::loadChanged(const QSqlDatabase &db, const QList<int> &stoknos,
                                 qint64 lastChange)
{
    QHash<int, ListedItem> items;
    // Read in batches of Sql::InListBatch so no IN list exceeds that many parameters.
    for (qsizetype from = 0; from < stoknos.size(); from += Sql::InListBatch) {
        const QList<int> batch = stoknos.mid(from, Sql::InListBatch);
        Sql::Rows q(db, itemSelect() + QStringLiteral("WHERE i.stokno IN (")
                            + Sql::parameterList(batch.size()) + u')');
        for (int stokno : batch)
            q.bind(stokno);
        readItems(q, items);
    }
    std::unique_lock writing(m_itemsLock);
    bool reordered = false;
    for (int stokno : stoknos) {
        const auto old = m_items.constFind(stokno);
        const auto now = items.constFind(stokno);
        // An item new to the cache, or no longer returned because it is gone, drops its old entry;
        // a new one comes back in the insert loop below. Either way every later rank shifts.
        if (old == m_items.constEnd() || now == items.constEnd()) {
            reordered = true; // added or gone: every later place moves
            m_items.remove(stokno);
            continue;
        }
        // A kept item keeps its old rank; a changed name sets reordered, so rank() recomputes
        // every rank below.
        reordered = reordered || old->name != now->name;
        items[stokno].rank = old->rank;
    }
    for (auto it = items.begin(); it != items.end(); ++it)
        m_items.insert(it.key(), std::move(it.value()));
    // Stock and order changes leave the order as it is; new or renamed items do not.
    if (reordered)
        rank();
    // Set under the same lock as the items, so m_lastChange never runs ahead of the items it
    // covers.
    m_lastChange = lastChange;
}

} // namespace Mervak::Server
