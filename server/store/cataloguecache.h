// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <mutex>
#include <shared_mutex>

namespace Mervak::Server {

// What the stock lists show of one catalogue item, with its texts already written for the
// wire: a long list then copies them instead of reading and escaping every cell again.
struct ListedItem
{
    int stokno = 0;
    bool active = false;
    bool hasPicture = false;
    int supplyStatus = 0;
    double vatRate = 0;
    double listPrice = 0;
    double campaignPrice = 0;
    double itemDiscount = 0;
    double stock = 0;
    double supplierOrdered = 0;
    double receivedOrders = 0; // open quantity of the dealers' orders
    QDate campaignUntil;
    QDate addedOn;
    QString brand;
    QString department;
    QString mainGroup;
    QString subGroup;
    QByteArray name;      // as stored: the lists are ordered by its bytes
    QByteArray searchKey; // folded, as the search compares it
    QByteArray cells;     // the code's cell, then those from OEM1 to ALTGRUP
    qsizetype codeCellSize = 0;
    int rank = 0; // place in the lists' order: by name as bytes, then by item number

    QByteArrayView codeCell() const { return QByteArrayView(cells).first(codeCellSize); }
    QByteArrayView detailCells() const { return QByteArrayView(cells).sliced(codeCellSize); }
};

/*!
    The catalogue as the stock lists show it, in the server's memory. Reading it from the
    database cost a row lookup per listed item, several times what the client spends on
    reading the reply.

    The database notes every change to an item or to an order line in catalogue_changes
    (triggers, so every writer is covered, on every server of the database). sync() reads
    the notes this copy has not seen and reads those items again; when there are more than
    ChangesReadAtOnce, or on first use, it reads the whole catalogue. A list synced before
    it is made is therefore as current as a statement on the database would be.
*/
class CatalogueCache
{
public:
    // Notes read at once at most; with more, the whole catalogue is read again.
    static constexpr int ChangesReadAtOnce = 20000;
    // Notes the database keeps (its triggers drop older ones). Above ChangesReadAtOnce, so a
    // copy that finds no more than that many new notes has missed none.
    static constexpr int ChangesKept = 100000;

    // Brings the copy up to date with what the database has committed; throws StoreError.
    void sync(const QSqlDatabase &db);

    // The items as last synced; others may read at the same time, a sync waits.
    class Reading
    {
    public:
        explicit Reading(const CatalogueCache &cache)
            : m_lock(cache.m_itemsLock)
            , m_items(cache.m_items)
        {}
        const QHash<int, ListedItem> &items() const { return m_items; }
        const ListedItem *find(int stokno) const
        {
            const auto found = m_items.constFind(stokno);
            return found == m_items.constEnd() ? nullptr : &found.value();
        }

    private:
        std::shared_lock<std::shared_mutex> m_lock;
        const QHash<int, ListedItem> &m_items;
    };
    Reading read() const { return Reading(*this); }

private:
    // The lists' order, read from the names once instead of compared in every list.
    void rank();
    void loadAll(const QSqlDatabase &db);
    void loadChanged(const QSqlDatabase &db, const QList<int> &stoknos, qint64 lastChange);

    std::mutex m_syncLock; // one sync at a time
    bool m_loaded = false;
    qint64 m_lastChange = 0; // the newest note applied
    mutable std::shared_mutex m_itemsLock;
    QHash<int, ListedItem> m_items;
};

} // namespace Mervak::Server
