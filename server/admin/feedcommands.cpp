// SPDX-License-Identifier: LicenseRef-Mervak
#include "admin/feedcommands.h"

#include "documents/csvtable.h"
#include "framework/calllog.h"
#include "store/orderfeed.h"
#include "store/store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace Mervak::Server {

namespace {

// Fixed notation with two decimals, for every money and quantity cell. For example, 3.456 becomes
// "3.46" and 1200 becomes "1200.00".
QString number(double value)
{
    return QString::number(value, 'f', 2);
}

// One row per order line (an order without lines: one row with the line's cells empty),
// ";"-separated, decimal points, CR LF: for programs rather than spreadsheets.
QByteArray ordersCsv(const QList<FeedOrder> &orders)
{
    // The first 19 names match the order cells built into head and the last 11 match each line's
    // cells, so every row has 30 cells in this order.
    const QStringList header = {
        QStringLiteral("position"),     QStringLiteral("orderNo"),
        QStringLiteral("createdAt"),    QStringLiteral("status"),
        QStringLiteral("carino"),       QStringLiteral("customerCode"),
        QStringLiteral("customerName"), QStringLiteral("taxOffice"),
        QStringLiteral("taxNo"),        QStringLiteral("address1"),
        QStringLiteral("address2"),     QStringLiteral("district"),
        QStringLiteral("city"),         QStringLiteral("phone"),
        QStringLiteral("deliveryType"), QStringLiteral("cargoType"),
        QStringLiteral("cargoCompany"), QStringLiteral("tracking"),
        QStringLiteral("message"),      QStringLiteral("lineNo"),
        QStringLiteral("stokno"),       QStringLiteral("itemCode"),
        QStringLiteral("itemName"),     QStringLiteral("unit"),
        QStringLiteral("quantity"),     QStringLiteral("unitPrice"),
        QStringLiteral("vatRate"),      QStringLiteral("amount"),
        QStringLiteral("netAmount"),    QStringLiteral("vatAmount"),
    };
    // The header names are joined as they stand, without csvCell, since none of them contains the
    // separator.
    QString text = header.join(u';') + QStringLiteral("\r\n");
    for (const FeedOrder &o : orders) {
        // These order cells are repeated on every row of the order, so each row stands on its own.
        // An order with three lines gives three rows that carry the same 19 leading cells.
        const QStringList head = {QString::number(o.position),
                                  QString::number(o.orderNo),
                                  o.createdAt.toString(Qt::ISODate),
                                  orderStateName(o.state),
                                  QString::number(o.carino),
                                  o.customerCode,
                                  o.customerName,
                                  o.taxOffice,
                                  o.taxNo,
                                  o.address1,
                                  o.address2,
                                  o.district,
                                  o.city,
                                  o.phone,
                                  o.deliveryType,
                                  o.cargoType,
                                  o.cargoCompany,
                                  o.tracking,
                                  o.message};
        QList<QStringList> rows;
        for (const FeedOrderLine &l : o.lines) {
            rows.append({QString::number(l.lineNo), QString::number(l.stokno), l.itemCode,
                         l.itemName, l.unit, number(l.quantity), number(l.unitPrice),
                         number(l.vatRate), number(l.amount), number(l.netAmount),
                         number(l.vatAmount)});
        }
        // A line-less order still gets one row: eleven empty strings keep the column count at 30.
        if (rows.isEmpty())
            rows.append(QStringList(11, QString()));
        for (const QStringList &line : std::as_const(rows)) {
            QStringList cells;
            // The order cells and the line cells are joined into one list, and each cell goes
            // through csvCell before the ";" join.
            for (const QString &cell : head + line)
                cells << csvCell(cell);
            text += cells.join(u';') + QStringLiteral("\r\n");
        }
    }
    // The whole text is built first, then encoded as UTF-8 once.
    return text.toUtf8();
}

} // namespace

// The allowed scopes; apiKeyAdd checks every requested scope against this list.
QStringList apiKeyScopes()
{
    return {QStringLiteral("import"), QStringLiteral("orders")};
}

int ordersExport(const FeedCommandArgs &a)
{
    bool ok = true;
    // The since option defaults to "0"; text that is not a whole number clears ok, and a negative
    // value is refused as well, so both end with exit code 2.
    const qint64 since = a.options.value(QStringLiteral("since"), QStringLiteral("0"))
                             .toLongLong(&ok);
    const QString format = a.options.value(QStringLiteral("format"), QStringLiteral("json"));
    // Only options are accepted: any positional word is refused, as is a format other than json or
    // csv.
    if (!ok || since < 0 || !a.words.isEmpty()
        || (format != QLatin1String("json") && format != QLatin1String("csv"))) {
        a.err << "orders-export: --since N (0 veya büyük) ve --format csv|json bekleniyordu\n";
        return 2;
    }
    const QList<FeedOrder> orders = a.store.orderFeed(since, -1);
    // next is the position of the last order in the returned list, or since unchanged when the
    // list is empty. For example, since 40 with orders at positions 41 to 45 gives 45, and since
    // 40 with no orders gives 40.
    const qint64 next = orders.isEmpty() ? since : orders.constLast().position;
    QByteArray bytes;
    // The CSV has no field for next: each row carries its order's position, and next appears only
    // in the summary written to err below.
    if (format == QLatin1String("csv")) {
        bytes = ordersCsv(orders);
    } else {
        QJsonArray list;
        for (const FeedOrder &o : orders)
            list.append(feedOrderJson(o));
        // The JSON form is one object holding the orders array and the next position, written
        // indented.
        bytes = QJsonDocument(
                    QJsonObject{{QStringLiteral("orders"), list}, {QStringLiteral("next"), next}})
                    .toJson(QJsonDocument::Indented);
    }
    // Without --out the export goes to out and nothing touches the file system.
    const QString path = a.options.value(QStringLiteral("out"));
    if (path.isEmpty()) {
        a.out << QString::fromUtf8(bytes) << Qt::flush;
    } else {
        // Whole or not at all: a reader never finds half an export.
        QSaveFile file(path);
        // A failed open, a short write or a failed commit each give exit code 1. Only a successful
        // commit puts the new file in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
            || !file.commit()) {
            a.err << "Dosya yazılamadı: " << path << "\n";
            return 1;
        }
    }
    // The summary goes to err, so when the export is written to out, that stream carries the
    // export alone.
    a.err << "Sipariş: " << orders.size() << "\nSon konum: " << next << "\n";
    return 0;
}

int apiKeyAdd(const FeedCommandArgs &a)
{
    // Empty parts are skipped, so "import,,orders" yields two scopes and an empty or missing
    // --scopes yields none.
    const QStringList scopes = a.options.value(QStringLiteral("scopes"))
                                   .split(u',', Qt::SkipEmptyParts);
    // known starts false for an empty list, so a key without scopes is refused. Every listed scope
    // must appear in apiKeyScopes, and a repeated scope such as "import,import" passes the check.
    bool known = !scopes.isEmpty();
    for (const QString &scope : scopes)
        known = known && apiKeyScopes().contains(scope);
    // Exactly one word is expected, the key's name.
    if (a.words.size() != 1 || !known) {
        a.err << "apikey-add: AD ve --scopes " << apiKeyScopes().join(u',')
              << " (biri ya da ikisi) bekleniyordu\n";
        return 2;
    }
    // Only the key itself goes to out, so a script can capture it; the notice goes to err.
    const QString key = a.store.addApiKey(a.words[0], scopes);
    a.out << key << "\n";
    a.err << "API anahtarı eklendi: " << a.words[0] << " (" << scopes.join(u',')
          << "). Anahtar yalnızca şimdi gösterilir; saklayınız.\n";
    return 0;
}

int apiKeyList(const FeedCommandArgs &a)
{
    // The pattern shared by the created, last-used and revoked times.
    const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm");
    a.out << "AD\tYETKILER\tEKLENDI\tSON_KULLANIM\tDURUM\n";
    for (const ApiKeyInfo &k : a.store.apiKeys()) {
        // Tab-separated, one row per key. The name goes through escapedForLog, a never-used key
        // shows "-", and the status column shows either the revocation time or the valid state.
        a.out << escapedForLog(k.name) << '\t' << k.scopes.join(u',') << '\t'
              << k.createdAt.toString(stamp) << '\t'
              << (k.lastUsedAt.isValid() ? k.lastUsedAt.toString(stamp) : QStringLiteral("-"))
              << '\t'
              << (k.revokedAt.isValid()
                      ? QStringLiteral("iptal %1").arg(k.revokedAt.toString(stamp))
                      : QStringLiteral("geçerli"))
              << '\n';
    }
    return 0;
}

int apiKeyRevoke(const FeedCommandArgs &a)
{
    if (a.words.size() != 1) {
        a.err << "apikey-revoke: 1 değer bekleniyordu\n";
        return 2;
    }
    // A false result from the store gives exit code 1, and the name is echoed on err.
    if (!a.store.revokeApiKey(a.words[0])) {
        a.err << "Geçerli API anahtarı bulunamadı: " << a.words[0] << "\n";
        return 1;
    }
    a.out << "API anahtarı iptal edildi: " << a.words[0] << "\n";
    return 0;
}

} // namespace Mervak::Server
