// SPDX-License-Identifier: LicenseRef-Mervak
// The order feed that hands the dealers' orders on to the distributor's own systems, what
// those systems report back, and the keys they call the HTTP API with.
#include "store/sqlstore.h"
#include "store/sqlstore_p.h"

#include <QHash>

#include <sodium.h>

namespace Mervak::Server {

using Sql::Query;
using Sql::Transaction;

namespace {

// Shared by progressOf and acknowledgeOrder, so a missing order gives the same message on every
// path.
QString unknownOrder(int orderNo)
{
    return QStringLiteral("Sipariş bulunamadı (Sipariş No: %1).").arg(orderNo);
}

// A key is 32 random bytes, so a fast hash keeps it as safe as a slow one would: nobody can
// try enough keys to find one.
QString keyHash(const QString &key)
{
    // The key is hashed as UTF-8 with unkeyed BLAKE2b. The digest is stored as lowercase hex, so
    // equal keys always give equal strings to look up by.
    const QByteArray bytes = key.toUtf8();
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(bytes.data()),
                       quint64(bytes.size()), nullptr, 0);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(hash), sizeof hash).toHex());
}

QString newKey()
{
    // libsodium has to be initialised before randombytes_buf is used. A negative result is turned
    // into a StoreError, so no key is made from an unready generator.
    if (sodium_init() < 0)
        throw StoreError(QStringLiteral("Rastgele anahtar üretilemedi."));
    QByteArray random(32, '\0');
    randombytes_buf(random.data(), size_t(random.size()));
    // 32 bytes encode to 43 base64url characters without padding, so every key is "mvk_" plus 43
    // characters. That is 47 in all, well under the 200-character cap in apiKey.
    return QStringLiteral("mvk_")
           + QString::fromLatin1(
               random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Callers run this inside their own transaction, so the returned state and tracking are what that
// transaction has just written.
OrderProgress progressOf(const QSqlDatabase &d, int orderNo)
{
    Query q(d, QStringLiteral("SELECT state, tracking FROM orders WHERE idno = ?"));
    q.bind(orderNo).exec();
    if (!q.next())
        throw StoreError(unknownOrder(orderNo));
    return {orderNo, q.toInt(0), q.toString(1)};
}

} // namespace

// Reads the feed like a cursor: it returns the orders whose feed position is above since, in
// position order, so a caller passes the last position it received back as the next since. A
// negative limit adds no LIMIT clause, and zero or more returns all matching rows.
QList<FeedOrder> SqlStore::orderFeed(qint64 since, int limit)
{
    QSqlDatabase d = db();
    Query q(d, QStringLiteral(
                   "SELECT f.feed_position, o.idno, o.created_at, o.state, o.tracking, "
                   "o.taken_over_at, o.customer_note, u.name, c.carino, c.code, c.name, "
                   "c.tax_office, c.tax_no, c.address1, c.address2, c.district, c.city, c.phone1, "
                   "c.email, dt.name, ct.name, cc.name, o.currency "
                   "FROM order_feed f JOIN orders o ON o.idno = f.idno "
                   "JOIN customers c ON c.carino = o.carino "
                   "LEFT JOIN users u ON u.id = o.placed_by "
                   "LEFT JOIN delivery_types dt ON dt.id = o.delivery_type_id "
                   "LEFT JOIN cargo_types ct ON ct.id = o.cargo_type_id "
                   "LEFT JOIN cargo_companies cc ON cc.sirano = o.cargo_company_id "
                   "WHERE f.feed_position > ? ORDER BY f.feed_position")
                   + (limit >= 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()));
    q.bind(since).exec();
    QList<FeedOrder> orders;
    // Maps each order number to its index in orders, so the rows of the second query can be
    // attached to the right order without a search.
    QHash<int, qsizetype> byOrderNo;
    while (q.next()) {
        FeedOrder o;
        o.position = q.toInt64(0);
        o.orderNo = q.toInt(1);
        o.createdAt = q.toStamp(2);
        o.state = q.toInt(3);
        o.tracking = q.toString(4);
        // A null taken_over_at becomes an invalid QDateTime. It stays null until acknowledgeOrder
        // or reportOrderProgress first sets it.
        o.takenOverAt = q.isNull(5) ? QDateTime() : q.toStamp(5);
        o.message = q.toString(6);
        o.placedBy = q.toString(7);
        o.carino = q.toInt(8);
        o.customerCode = q.toString(9);
        o.customerName = q.toString(10);
        o.taxOffice = q.toString(11);
        o.taxNo = q.toString(12);
        o.address1 = q.toString(13);
        o.address2 = q.toString(14);
        o.district = q.toString(15);
        o.city = q.toString(16);
        o.phone = q.toString(17);
        o.email = q.toString(18);
        o.deliveryType = q.toString(19);
        o.cargoType = q.toString(20);
        o.cargoCompany = q.toString(21);
        o.currency = q.toString(22);
        byOrderNo.insert(o.orderNo, orders.size());
        orders.append(o);
    }
    // The first result set is closed before the second query runs on the same connection.
    q.finish();
    // Returning early skips the line query, and it is also needed because constLast below must not
    // be called on an empty list.
    if (orders.isEmpty())
        return orders;

    Query lines(d, QStringLiteral(
                       "SELECT l.idno, l.id, l.stokno, i.code, i.name, i.unit, l.quantity, "
                       "l.delivered, l.unit_price, l.vat_rate, l.ind1, l.ind2, l.ind3, l.ind4, "
                       "l.amount, l.net_amount, l.vat_amount "
                       "FROM order_feed f JOIN order_lines l ON l.idno = f.idno "
                       "JOIN items i ON i.stokno = l.stokno "
                       "WHERE f.feed_position > ? AND f.feed_position <= ? "
                       "ORDER BY f.feed_position, l.id"));
    // The upper bound is the position of the last order read. With a limit of 2 and since 10,
    // where orders sit at positions 11 and 12, only lines of those two orders are fetched, not
    // lines of orders at 13 and later.
    lines.bind(since).bind(orders.constLast().position).exec();
    while (lines.next()) {
        // Lines whose order number is not in byOrderNo are dropped, so only orders returned by the
        // first query gain lines.
        const auto at = byOrderNo.constFind(lines.toInt(0));
        if (at == byOrderNo.cend())
            continue;
        FeedOrder &o = orders[*at];
        FeedOrderLine l;
        l.lineNo = lines.toInt(1);
        l.stokno = lines.toInt(2);
        l.itemCode = lines.toString(3);
        l.itemName = lines.toString(4);
        l.unit = lines.toString(5);
        l.quantity = lines.toDouble(6);
        l.delivered = lines.toDouble(7);
        l.unitPrice = lines.toDouble(8);
        l.vatRate = lines.toDouble(9);
        for (int i = 0; i < 4; ++i)
            l.discounts[i] = lines.toDouble(10 + i);
        l.amount = lines.toDouble(14);
        l.netAmount = lines.toDouble(15);
        l.vatAmount = lines.toDouble(16);
        // Order totals come from summing the line amounts, not from a column of orders. Each
        // running total goes through cents after every line.
        o.amount = cents(o.amount + l.amount);
        o.netAmount = cents(o.netAmount + l.netAmount);
        o.vatAmount = cents(o.vatAmount + l.vatAmount);
        o.lines.append(l);
    }
    return orders;
}

// Marks an order as taken over by the distributor's systems. Only the first call sets
// taken_over_at, because COALESCE keeps an earlier value. Only received or approved orders move to
// seen, and later states are left alone, so repeating the call changes nothing further.
OrderProgress SqlStore::acknowledgeOrder(int orderNo)
{
    QSqlDatabase d = db();
    Transaction transaction(d);
    Query q(d, QStringLiteral("UPDATE orders SET taken_over_at = COALESCE(taken_over_at, ?), "
                              "state = CASE WHEN state IN (?, ?) THEN ? ELSE state END "
                              "WHERE idno = ?"));
    q.bind(nowStamp())
        .bind(int(OrderReceived))
        .bind(int(OrderApproved))
        .bind(int(OrderSeen))
        .bind(orderNo)
        .exec();
    // Zero affected rows is treated as an unknown order, and throwing here leaves the transaction
    // uncommitted.
    if (q.rowsAffected() == 0)
        throw StoreError(unknownOrder(orderNo));
    const OrderProgress progress = progressOf(d, orderNo);
    transaction.commit();
    return progress;
}

OrderProgress SqlStore::reportOrderProgress(int orderNo, int state, const QString &tracking)
{
    // These four states are the only ones the outside systems may report.
    if (state != OrderPreparing && state != OrderShipped && state != OrderDelivered
        && state != OrderCancelled)
        throw StoreError(QStringLiteral("Geçersiz sipariş durumu."));
    checkText(tracking, MaxShortText, QStringLiteral("Takip numarası"));
    checkIdentifier(tracking, QStringLiteral("Takip numarası"));
    QSqlDatabase d = db();
    Transaction transaction(d);
    const OrderProgress before = progressOf(d, orderNo);
    // Delivered and cancelled are final. Reporting the same final state again passes, so a
    // repeated report is harmless, but delivered followed by shipped throws with the current
    // state's text.
    if ((before.state == OrderDelivered || before.state == OrderCancelled) && before.state != state)
        throw StoreError(QStringLiteral("Sipariş kapanmış (%1), durumu değiştirilemez.")
                             .arg(orderStateText(before.state)));
    Query(d, QStringLiteral("UPDATE orders SET state = ?, tracking = ?, "
                            "taken_over_at = COALESCE(taken_over_at, ?) WHERE idno = ?"))
        .bind(state)
        .bind(tracking.isEmpty() ? before.tracking : tracking)
        .bind(nowStamp())
        .bind(orderNo)
        .exec();
    const OrderProgress progress = progressOf(d, orderNo);
    transaction.commit();
    return progress;
}

QString SqlStore::addApiKey(const QString &name, const QStringList &scopes)
{
    checkText(name, MaxShortText, QStringLiteral("Anahtar adı"));
    checkIdentifier(name, QStringLiteral("Anahtar adı"));
    if (name.trimmed().isEmpty() || scopes.isEmpty())
        throw StoreError(QStringLiteral("Anahtar adı ve yetkileri gerekli."));
    QSqlDatabase d = db();
    Transaction transaction(d);
    // Names must be unique because apiKeys lists keys by name and revokeApiKey works by name. The
    // check runs inside the same transaction as the insert.
    if (Query(d, QStringLiteral("SELECT COUNT(*) FROM api_keys WHERE name = ?"))
            .bind(name)
            .scalar(0)
            .toInt()
        > 0)
        throw StoreError(QStringLiteral("Bu adla bir API anahtarı var: %1").arg(name));
    // Only the hash is stored, so the returned key is the one time the plain key exists. It cannot
    // be listed or recovered later.
    const QString key = newKey();
    Query(d, QStringLiteral("INSERT INTO api_keys (name, key_hash, scopes, created_at) "
                            "VALUES (?, ?, ?, ?)"))
        .bind(name)
        .bind(keyHash(key))
        .bind(scopes.join(u','))
        .bind(nowStamp())
        .exec();
    transaction.commit();
    return key;
}

// Lists every key, revoked ones included, ordered by name, with the dates but never the key or its
// hash.
QList<ApiKeyInfo> SqlStore::apiKeys()
{
    Query q(db(), QStringLiteral("SELECT name, scopes, created_at, revoked_at, last_used_at "
                                 "FROM api_keys ORDER BY name"));
    q.exec();
    QList<ApiKeyInfo> keys;
    while (q.next()) {
        keys.append({q.toString(0), q.toString(1).split(u',', Qt::SkipEmptyParts), q.toStamp(2),
                     q.isNull(3) ? QDateTime() : q.toStamp(3),
                     q.isNull(4) ? QDateTime() : q.toStamp(4)});
    }
    return keys;
}

bool SqlStore::revokeApiKey(const QString &name)
{
    Query q(db(), QStringLiteral(
                      "UPDATE api_keys SET revoked_at = ? WHERE name = ? AND revoked_at IS NULL"));
    q.bind(nowStamp()).bind(name).exec();
    // Returns false for an unknown name or an already revoked key. The IS NULL condition keeps the
    // time of the first revocation.
    return q.rowsAffected() > 0;
}

std::optional<ApiKeyInfo> SqlStore::apiKey(const QString &key)
{
    // Anything far longer than a key is not one; it is not even hashed.
    if (key.isEmpty() || key.size() > 200)
        return std::nullopt;
    const QString hash = keyHash(key);
    QSqlDatabase d = db();
    Query q(d, QStringLiteral("SELECT name, scopes, created_at, last_used_at FROM api_keys "
                              "WHERE key_hash = ? AND revoked_at IS NULL"));
    q.bind(hash).exec();
    if (!q.next())
        return std::nullopt;
    // revokedAt is left invalid because the query only matches keys that are not revoked.
    ApiKeyInfo info{q.toString(0), q.toString(1).split(u',', Qt::SkipEmptyParts), q.toStamp(2),
                    QDateTime(), q.isNull(3) ? QDateTime() : q.toStamp(3)};
    // The select is finished before the update runs on the same connection.
    q.finish();
    // Noted at most once a minute: a busy key does not write on every call.
    const QDateTime now = nowStamp();
    // Suppose a key was last noted 40 seconds ago. No write happens, and the returned info keeps
    // the older time. At 61 seconds the row and the returned info are both set to now.
    if (!info.lastUsedAt.isValid() || info.lastUsedAt.secsTo(now) >= 60) {
        Query(d, QStringLiteral("UPDATE api_keys SET last_used_at = ? WHERE key_hash = ?"))
            .bind(now)
            .bind(hash)
            .exec();
        info.lastUsedAt = now;
    }
    return info;
}

} // namespace Mervak::Server
