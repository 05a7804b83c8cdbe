// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/sqlstore.h"

#include "store/sqldialect.h"
#include "store/sqlstore_p.h"
#include "store/textfold.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace Mervak::Server {

using Sql::Column;
using Sql::Query;
using Sql::Table;

namespace {

// Days an item counts as new after it was added to the catalogue.
constexpr int DefaultNewItemDays = 60;

const QString kItemSelect = QStringLiteral(
    "SELECT i.stokno, i.code, i.name, i.other_name, i.barcode, i.barcode_no, i.oem1, i.oem2, "
    "i.oem3, i.oem4, i.oem_no, i.finish_code, i.maker_code, i.dp_code, i.p_code, "
    "i.special_code, i.box_quantity, i.unit, i.brand, i.model, i.department, i.main_group, "
    "i.sub_group, i.colour, i.size, i.vat_rate, i.list_price, i.campaign_price, "
    "i.campaign_until, i.item_discount, i.stock, i.supplier_ordered, i.supply_status, "
    "i.added_on, i.picture_id IS NOT NULL, "
    "(SELECT COALESCE(SUM(ol.quantity - ol.delivered), 0) FROM order_lines ol "
    " WHERE ol.stokno = i.stokno AND ol.closed = 0 AND ol.quantity > ol.delivered) ");

const QString kItems = QStringLiteral("FROM items i ");
// A search through the index reads the index first and the items it names by their key.
const QString kIndexedItems = QStringLiteral(
    "FROM items_search JOIN items i ON i.stokno = items_search.rowid ");

// One catalogue row with what the lists show of it.
struct ItemRow
{
    Item item;
    bool hasPicture = false;
    double receivedOrders = 0;
    bool isNew = false;
    int status = 0;
    ItemPrice price;
};

// Reads from a Query or, for long lists, from Rows.
template<typename Reader>
ItemRow readItem(const Reader &q, const CustomerTerms &terms, const QDate &today,
                 const QDate &newSince)
{
    ItemRow r;
    Item &i = r.item;
    i.stokno = q.toInt(0);
    i.code = q.toString(1);
    i.name = q.toString(2);
    i.otherName = q.toString(3);
    i.barcode = q.toString(4);
    i.barcodeNo = q.toInt64(5);
    for (int k = 0; k < 4; ++k)
        i.oem[k] = q.toString(6 + k);
    i.oemNo = q.toString(10);
    i.finishCode = q.toString(11);
    i.makerCode = q.toString(12);
    i.dpCode = q.toString(13);
    i.pCode = q.toString(14);
    i.specialCode = q.toString(15);
    i.boxQuantity = q.toInt(16);
    i.unit = q.toString(17);
    i.brand = q.toString(18);
    i.model = q.toString(19);
    i.department = q.toString(20);
    i.mainGroup = q.toString(21);
    i.subGroup = q.toString(22);
    i.colour = q.toString(23);
    i.size = q.toString(24);
    i.vatRate = q.toDouble(25);
    i.listPrice = q.toDouble(26);
    i.campaignPrice = q.toDouble(27);
    i.campaignUntil = q.toDate(28);
    i.itemDiscount = q.toDouble(29);
    i.stock = q.toDouble(30);
    i.supplierOrdered = q.toDouble(31);
    i.supplyStatus = q.toInt(32);
    i.addedOn = q.toDate(33);
    r.hasPicture = q.toInt(34) != 0;
    r.receivedOrders = q.toDouble(35);
    r.isNew = i.addedOn.isValid() && i.addedOn >= newSince;
    r.status = stockStatus(i.stock, i.supplierOrdered, i.supplyStatus);

    ItemPriceInput input;
    input.listPrice = i.listPrice;
    input.campaignPrice = i.campaignPrice;
    input.campaignActive = i.campaignPrice > 0
                           && (!i.campaignUntil.isValid() || i.campaignUntil >= today);
    input.itemDiscount = i.itemDiscount;
    input.vatRate = i.vatRate;
    r.price = priceItem(input, terms.forBrand(i.brand));
    return r;
}

const Column kStockColumns[] = {
    {u"STOK_STOKNO", FieldType::Integer},
    {u"KOD", FieldType::String, 30},
    {u"DURUM", FieldType::Integer},
    {u"OEM1", FieldType::String, 50},
    {u"OEM2", FieldType::String, 50},
    {u"OEM3", FieldType::String, 50},
    {u"OEM4", FieldType::String, 50},
    {u"OEMNO", FieldType::String, 50},
    {u"BARKOD", FieldType::String, 50},
    {u"BARKOD_BARKODNO", FieldType::LargeInt},
    {u"ADI", FieldType::String, 100},
    {u"DIGERADI", FieldType::String, 100},
    {u"FINISHKOD", FieldType::String, 50},
    {u"URETICIKODU", FieldType::String, 50},
    {u"DPKOD", FieldType::String, 50},
    {u"PKOD", FieldType::String, 50},
    {u"OZELKOD", FieldType::String, 50},
    {u"RESIM", FieldType::Integer},
    {u"OZELKOD1", FieldType::Integer},
    {u"BIRIM", FieldType::String, 10},
    {u"MARKA", FieldType::String, 50},
    {u"MODEL", FieldType::String, 100},
    {u"DEPARTMAN", FieldType::String, 50},
    {u"ANAGRUP", FieldType::String, 50},
    {u"ALTGRUP", FieldType::String, 50},
    {u"KALAN", FieldType::Float},
    {u"ALINANSIPARIS", FieldType::Float},
    {u"VERILENSIPARIS", FieldType::Float},
    {u"KDV", FieldType::Float},
    {u"LISTEFIYAT1", FieldType::Float},
    {u"ESKIFIYAT", FieldType::Float},
    {u"FIYAT", FieldType::Float},
    {u"KAMPFIYAT", FieldType::Float},
    {u"NETFIYAT", FieldType::Float},
    {u"KDVDAHIL", FieldType::Float},
    {u"INDIRIM", FieldType::Float},
    {u"INDIRIMYAZI", FieldType::String, 30},
    {u"IND1", FieldType::Float},
    {u"IND2", FieldType::Float},
    {u"IND3", FieldType::Float},
    {u"IND4", FieldType::Float},
    {u"Y", FieldType::Integer},
    {u"K", FieldType::Integer},
};

std::vector<FieldDef> stockFields()
{
    std::vector<FieldDef> fields;
    for (const Column &c : kStockColumns)
        fields.push_back({QString::fromUtf16(c.name), c.type, c.size, {}});
    return fields;
}

/*!
    Writes the rows of a stock list straight from the statement into the reply's table,
    without a QString per cell, and sorts them afterwards on the keys SQLite would: sorting
    whole rows in the statement is what a long list cost most. The discount texts are made
    once per distinct chain.
*/
class StockListWriter
{
public:
    StockListWriter(const CustomerTerms &terms, const QDate &today, const QDate &newSince)
        : m_terms(terms)
        , m_today(today)
        , m_newSince(newSince)
        , m_out(stockFields())
    {}

    // Reads the current row; a row left out (listed == false) still counts for the paging.
    void add(const Sql::Rows &q, bool campaignList)
    {
        const double listPrice = q.toDouble(26);
        const double campaignPrice = q.toDouble(27);
        const QByteArrayView brand = q.utf8(18);
        ItemPriceInput input;
        input.listPrice = listPrice;
        input.campaignPrice = campaignPrice;
        if (campaignPrice > 0) {
            const QDate until = q.toDate(28);
            input.campaignActive = !until.isValid() || until >= m_today;
        }
        input.itemDiscount = q.toDouble(29);
        input.vatRate = q.toDouble(25);
        const PriceTerms priceTerms = m_terms.brandDiscounts.isEmpty()
                                          ? m_terms.forBrand(QString())
                                          : m_terms.forBrand(QString::fromUtf8(brand));
        const ItemPrice p = priceItemAmounts(input, priceTerms);

        Key key;
        key.stokno = q.toInt(0);
        const QByteArrayView name = q.utf8(2);
        key.nameStart = m_names.size();
        key.nameSize = name.size();
        m_names.append(name);
        // A campaign that ended today is no longer listed as one.
        key.row = campaignList && !p.campaign ? -1 : m_out.rowCount();
        m_keys.push_back(key);
        if (key.row < 0)
            return;

        const double stock = q.toDouble(30);
        const double supplierOrdered = q.toDouble(31);
        const QDate addedOn = q.toDate(33);
        auto text = [&](int column) {
            const QByteArrayView t = q.utf8(column);
            m_out.utf8String(t.data(), t.size());
        };
        m_out.beginRow();
        m_out.integer(key.stokno);                                          // STOK_STOKNO
        text(1);                                                            // KOD
        m_out.integer(stockStatus(stock, supplierOrdered, q.toInt(32)));    // DURUM
        for (int k = 6; k <= 10; ++k)                                       // OEM1..4, OEMNO
            text(k);
        text(4);                                                            // BARKOD
        m_out.integer(q.toInt64(5));                                        // BARKOD_BARKODNO
        text(2);                                                            // ADI
        text(3);                                                            // DIGERADI
        for (int k = 11; k <= 15; ++k) // FINISHKOD, URETICIKODU, DPKOD, PKOD, OZELKOD
            text(k);
        m_out.integer(q.toInt(34) != 0 ? 1 : 0);                            // RESIM
        m_out.integer(q.toInt(16));                                         // OZELKOD1
        for (int k = 17; k <= 22; ++k) // BIRIM, MARKA, MODEL, DEPARTMAN, ANAGRUP, ALTGRUP
            text(k);
        m_out.number(stock);                                                // KALAN
        m_out.number(q.toDouble(35));                                       // ALINANSIPARIS
        m_out.number(supplierOrdered);                                      // VERILENSIPARIS
        m_out.number(input.vatRate);                                        // KDV
        m_out.number(p.listPrice);                                          // LISTEFIYAT1
        m_out.number(p.listPrice);                                          // ESKIFIYAT
        m_out.number(p.unitPrice);                                          // FIYAT
        m_out.number(p.campaignPrice);                                      // KAMPFIYAT
        m_out.number(p.netPrice);                                           // NETFIYAT
        m_out.number(p.priceWithVat);                                       // KDVDAHIL
        m_out.number(p.totalRate);                                          // INDIRIM
        const QByteArray &discountText = textOf(p, priceTerms);
        m_out.utf8String(discountText.constData(), discountText.size());    // INDIRIMYAZI
        for (const double rate : p.rates)                                   // IND1..IND4
            m_out.number(rate);
        m_out.integer(addedOn.isValid() && addedOn >= m_newSince ? 1 : 0);  // Y
        m_out.integer(p.campaign ? 1 : 0);                                  // K
        m_out.endRow();
    }

    // Ordered by name, then item number, as bytes (SQLite's own order of texts); the page
    // is cut before the rows left out are dropped, as a LIMIT on the statement would.
    Wire::WrittenTable finish(int offset, int limit)
    {
        std::sort(m_keys.begin(), m_keys.end(), [this](const Key &a, const Key &b) {
            const int c = std::memcmp(m_names.constData() + a.nameStart,
                                      m_names.constData() + b.nameStart,
                                      std::size_t(qMin(a.nameSize, b.nameSize)));
            if (c != 0)
                return c < 0;
            if (a.nameSize != b.nameSize)
                return a.nameSize < b.nameSize;
            return a.stokno < b.stokno;
        });
        const auto first = std::size_t(qMax(0, offset));
        const std::size_t last = limit < 0 ? m_keys.size()
                                           : qMin(m_keys.size(), first + std::size_t(limit));
        std::vector<int> order;
        for (std::size_t i = first; i < last; ++i) {
            if (m_keys[i].row >= 0)
                order.push_back(m_keys[i].row);
        }
        return m_out.finish(order);
    }

private:
    struct Key
    {
        qsizetype nameStart = 0;
        qsizetype nameSize = 0;
        int stokno = 0;
        int row = -1;
    };

    const QByteArray &textOf(const ItemPrice &p, const PriceTerms &terms)
    {
        const std::array<double, 5> key =
            p.campaign ? std::array<double, 5>{1, campaignSaving(p), terms.cashDiscount, 0, 0}
                       : std::array<double, 5>{0, p.rates[0], p.rates[1], p.rates[2], p.rates[3]};
        auto found = m_texts.find(key);
        if (found == m_texts.end())
            found = m_texts.emplace(key, priceText(p, terms).toUtf8()).first;
        return found->second;
    }

    const CustomerTerms &m_terms;
    const QDate m_today;
    const QDate m_newSince;
    Wire::TableWriter m_out;
    std::vector<Key> m_keys;
    QByteArray m_names;
    std::map<std::array<double, 5>, QByteArray> m_texts;
};

TMobilStok toRecord(const ItemRow &r)
{
    const Item &i = r.item;
    const ItemPrice &p = r.price;
    TMobilStok s;
    s.FStokNo = i.stokno;
    s.FResimVar = r.hasPicture ? 1 : 0;
    s.FYeni = r.isNew ? 1 : 0;
    s.FDepartman = i.department;
    s.FVerilenSiparis = i.supplierOrdered;
    s.FAltGrup = i.subGroup;
    s.FDurum = r.status;
    s.FRenk = i.colour;
    s.FBirim = i.unit;
    s.FKDV = i.vatRate;
    s.FAlinanSiparis = r.receivedOrders;
    s.FIsk1 = p.rates[0];
    s.FIsk2 = p.rates[1];
    s.FIsk3 = p.rates[2];
    s.FIsk4 = p.rates[3];
    s.FAnaGrup = i.mainGroup;
    s.FKod = i.code;
    s.FListeFiyati = p.listPrice;
    s.FBeden = i.size;
    s.FNetFiyat = p.netPrice;
    s.FKDVliFiyat = p.priceWithVat;
    s.FOzelKod = QString::number(i.boxQuantity);
    s.FKampnayali = p.campaign ? 1 : 0;
    s.FBarkod = i.barcode;
    s.FIndirimOran = p.totalRate;
    s.FKalan = i.stock;
    s.FUreticiKod = i.makerCode;
    s.FKampanyaliFiyat = p.campaignPrice;
    s.FOemNo = i.oemNo;
    s.FBarkodNo = int(i.barcodeNo);
    s.FPKod = i.pCode;
    s.FDpKod = i.dpCode;
    s.FAdi = i.name;
    s.FFiyat = p.unitPrice;
    return s;
}

// Shortest text the trigram index of the search keys can look up, in characters.
constexpr int IndexedLength = 3;

bool indexable(const QString &text)
{
    // The index counts characters, not UTF-16 units.
    return text.toUcs4().size() >= IndexedLength;
}

// A text as one phrase of the index's query language: matches keys that contain it.
QString indexPhrase(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The search text as conditions on the search key: every word must occur, either as typed
// (folded) or without its separators. Words the trigram index can look up also narrow the
// rows through it, so only their candidates are read; the LIKE conditions stay as the
// exact test of each candidate (and the only one for words shorter than the index takes).
QString searchCondition(const QString &text, QList<QVariant> &params, bool *indexed,
                        Sql::Engine engine)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // PostgreSQL's trigram index sits on the key itself and answers the LIKE conditions.
    // SQLite's is a table of its own, asked with MATCH: a word it answers needs no LIKE
    // besides, since a phrase of the trigram index matches exactly where the key contains it.
    const bool ownIndex = engine == Sql::Engine::SQLite;
    QStringList parts;
    QList<QVariant> likeParams;
    QStringList phrases;
    for (const QString &word : foldTurkishUpper(text).split(space, Qt::SkipEmptyParts)) {
        const QString compact = compactCode(word);
        if (compact.isEmpty() || compact == word) {
            if (ownIndex && indexable(word)) {
                phrases << indexPhrase(word);
                continue;
            }
            parts << QStringLiteral("i.search_key LIKE ? ESCAPE '\\'");
            likeParams << likeContains(word);
        } else {
            if (ownIndex && indexable(word) && indexable(compact)) {
                phrases << u'(' + indexPhrase(word) + QStringLiteral(" OR ") + indexPhrase(compact)
                               + u')';
                continue;
            }
            parts << QStringLiteral(
                "(i.search_key LIKE ? ESCAPE '\\' OR i.search_key LIKE ? ESCAPE '\\')");
            likeParams << likeContains(word) << likeContains(compact);
        }
    }
    *indexed = !phrases.isEmpty();
    if (*indexed) {
        parts.prepend(QStringLiteral("items_search MATCH ?"));
        params << phrases.join(QStringLiteral(" AND "));
    }
    params << likeParams;
    return parts.join(QStringLiteral(" AND "));
}

QDate newSinceDate(SqlStore &store)
{
    return store.newItemsSince();
}

// The items of a query: the FROM and WHERE clauses.
QString itemsForQuery(const StockQuery &query, QList<QVariant> &params, Sql::Engine engine)
{
    QStringList conditions{QStringLiteral("i.active = 1")};
    bool indexed = false;
    const QString words = searchCondition(query.text, params, &indexed, engine);
    if (!words.isEmpty())
        conditions << words;
    if (!query.department.trimmed().isEmpty()) {
        conditions << QStringLiteral("i.department = ?");
        params << query.department.trimmed();
    }
    if (!query.mainGroup.trimmed().isEmpty()) {
        conditions << QStringLiteral("i.main_group = ?");
        params << query.mainGroup.trimmed();
    }
    if (!query.subGroup.trimmed().isEmpty()) {
        conditions << QStringLiteral("i.sub_group = ?");
        params << query.subGroup.trimmed();
    }
    if (query.campaignOnly) {
        conditions << QStringLiteral(
            "i.campaign_price > 0 AND (i.campaign_until IS NULL OR i.campaign_until >= ?)");
        params << Sql::dateParam(QDate::currentDate());
    }
    if (query.inStockOnly)
        conditions << QStringLiteral("i.stock > 0");
    if (query.withPictureOnly)
        conditions << QStringLiteral("i.picture_id IS NOT NULL");
    // Without a word or a filter the whole catalogue would answer: nothing is asked.
    if (words.isEmpty() && conditions.size() == 1 && !query.newOnly)
        conditions << QStringLiteral("1 = 0");
    return (indexed ? kIndexedItems : kItems) + QStringLiteral("WHERE ")
           + conditions.join(QStringLiteral(" AND "));
}

} // namespace

QDate SqlStore::newItemsSince()
{
    bool ok = false;
    int days = setting(QStringLiteral("yeni_urun_gun")).toInt(&ok);
    if (!ok || days <= 0)
        days = DefaultNewItemDays;
    return QDate::currentDate().addDays(-days);
}

Wire::WrittenTable SqlStore::stockTable(const QString &items, const QList<QVariant> &params,
                                        int carino, bool campaignList, int offset, int limit)
{
    const CustomerTerms terms = customerTerms(carino);
    StockListWriter list(terms, QDate::currentDate(), newSinceDate(*this));
    Sql::Rows q(db(), kItemSelect + items);
    for (const QVariant &p : params)
        q.bind(p);
    while (q.next())
        list.add(q, campaignList);
    return list.finish(offset, limit);
}

Wire::WrittenTable SqlStore::searchStock(const StockQuery &query, int carino)
{
    checkText(query.text, MaxShortText, QStringLiteral("Arama metni"));
    QList<QVariant> params;
    QString items = itemsForQuery(query, params, Sql::engineOf(db()));
    if (query.newOnly) {
        items += QStringLiteral(" AND i.added_on >= ?");
        params << Sql::dateParam(newSinceDate(*this));
    }
    return stockTable(items, params, carino, query.campaignOnly, query.offset, query.limit);
}

Wire::WrittenTable SqlStore::newItems(int carino)
{
    return stockTable(kItems + QStringLiteral("WHERE i.active = 1 AND i.added_on >= ?"),
                      {Sql::dateParam(newSinceDate(*this))}, carino, false, 0, -1);
}

Wire::WrittenTable SqlStore::campaignItems(int carino)
{
    return stockTable(kItems
                          + QStringLiteral(
                              "WHERE i.active = 1 AND i.campaign_price > 0 "
                              "AND (i.campaign_until IS NULL OR i.campaign_until >= ?)"),
                      {Sql::dateParam(QDate::currentDate())}, carino, true, 0, -1);
}

TMobilStok SqlStore::stockRecord(int stokno, int carino)
{
    const CustomerTerms terms = customerTerms(carino);
    Query q(db(), kItemSelect + kItems + QStringLiteral("WHERE i.stokno = ? AND i.active = 1"));
    q.bind(stokno).exec();
    if (!q.next())
        throw StoreError(StoreText::unknownItem(stokno));
    return toRecord(readItem(q, terms, QDate::currentDate(), newSinceDate(*this)));
}

TMobilStoklar SqlStore::stockRecords(const StockQuery &query, int carino, int *total)
{
    checkText(query.text, MaxShortText, QStringLiteral("Arama metni"));
    const CustomerTerms terms = customerTerms(carino);
    QList<QVariant> params;
    QSqlDatabase d = db();
    const QString items = itemsForQuery(query, params, Sql::engineOf(d));
    if (total) {
        Query count(d, QStringLiteral("SELECT COUNT(*) ") + items);
        for (const QVariant &p : params)
            count.bind(p);
        *total = count.scalar(0).toInt();
    }
    Query q(d, kItemSelect + items + QStringLiteral(" ORDER BY i.name, i.stokno LIMIT ? OFFSET ?"));
    for (const QVariant &p : params)
        q.bind(p);
    q.bind(Sql::rowLimit(query.limit)).bind(qMax(0, query.offset)).exec();
    const QDate today = QDate::currentDate();
    const QDate newSince = newSinceDate(*this);
    TMobilStoklar list;
    while (q.next())
        list.Add(toRecord(readItem(q, terms, today, newSince)));
    return list;
}

DataSetPtr SqlStore::departments()
{
    Query q(db(),
            QStringLiteral(
                "SELECT department, COUNT(*) FROM items WHERE active = 1 AND department <> '' "
                "GROUP BY department ORDER BY department"));
    q.exec();
    Table t{{u"DEPARTMAN", FieldType::String, 50}, {u"ADET", FieldType::Integer}};
    while (q.next()) {
        const int row = t.addRow();
        t.set(row, u"DEPARTMAN", q.toString(0));
        t.set(row, u"ADET", q.toInt(1));
    }
    return t.take();
}

QStringList SqlStore::mainGroups()
{
    Query q(db(), QStringLiteral(
                      "SELECT DISTINCT main_group FROM items WHERE active = 1 AND main_group <> '' "
                      "ORDER BY main_group"));
    q.exec();
    QStringList list;
    while (q.next())
        list << q.toString(0);
    return list;
}

QStringList SqlStore::subGroups(const QString &mainGroup)
{
    Query q(db(), QStringLiteral(
                      "SELECT DISTINCT sub_group FROM items WHERE active = 1 AND main_group = ? "
                      "AND sub_group <> '' ORDER BY sub_group"));
    q.bind(mainGroup).exec();
    QStringList list;
    while (q.next())
        list << q.toString(0);
    return list;
}

QByteArray SqlStore::itemPicture(int stokno)
{
    Query q(db(),
            QStringLiteral("SELECT p.jpeg FROM items i JOIN pictures p ON p.id = i.picture_id "
                           "WHERE i.stokno = ? AND i.active = 1"));
    q.bind(stokno).exec();
    return q.next() ? q.toBytes(0) : QByteArray();
}

ExchangeRates SqlStore::exchangeRates()
{
    Query q(db(), QStringLiteral("SELECT currency, rate FROM exchange_rates"));
    q.exec();
    ExchangeRates rates;
    while (q.next()) {
        if (q.toString(0) == QLatin1String("USD"))
            rates.usd = q.toDouble(1);
        else if (q.toString(0) == QLatin1String("EUR"))
            rates.eur = q.toDouble(1);
    }
    if (rates.usd <= 0 || rates.eur <= 0)
        throw StoreError(QStringLiteral("Döviz kurları tanımlı değil."));
    return rates;
}

DataSetPtr SqlStore::priceList()
{
    Query q(
        db(),
        QStringLiteral(
            "SELECT code, name, brand, unit, list_price, campaign_price, campaign_until, vat_rate "
            "FROM items WHERE active = 1 ORDER BY code"));
    q.exec();
    Table t{{u"KOD", FieldType::String, 30},   {u"ADI", FieldType::String, 100},
            {u"MARKA", FieldType::String, 50}, {u"BIRIM", FieldType::String, 10},
            {u"LISTEFIYAT", FieldType::Float}, {u"KAMPFIYAT", FieldType::Float},
            {u"KDV", FieldType::Float}};
    const QDate today = QDate::currentDate();
    while (q.next()) {
        const int row = t.addRow();
        t.set(row, u"KOD", q.toString(0));
        t.set(row, u"ADI", q.toString(1));
        t.set(row, u"MARKA", q.toString(2));
        t.set(row, u"BIRIM", q.toString(3));
        t.set(row, u"LISTEFIYAT", q.toDouble(4));
        const QDate until = q.toDate(6);
        const bool campaign = q.toDouble(5) > 0 && (!until.isValid() || until >= today);
        t.set(row, u"KAMPFIYAT", campaign ? q.toDouble(5) : 0.0);
        t.set(row, u"KDV", q.toDouble(7));
    }
    return t.take();
}

} // namespace Mervak::Server
