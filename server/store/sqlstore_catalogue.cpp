// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/sqlstore.h"

#include "store/cataloguecache.h"
#include "store/sqldialect.h"
#include "store/sqlstore_p.h"
#include "store/textfold.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>

namespace Mervak::Server {

using Sql::Column;
using Sql::Query;
using Sql::Table;

namespace {

// Days an item counts as new after it was added to the catalogue.
constexpr int DefaultNewItemDays = 60;

// Column order is fixed: readItem reads these by position, 0 to 35, so adding, removing or moving
// a column means changing the indexes there too. Position 34 is the picture test, which reads back
// as 0 or 1, and receivedOrdersColumn() fills position 35. The trailing space lets kItems follow
// directly.
const QString kItemSelect
    = QStringLiteral(
          "SELECT i.stokno, i.code, i.name, i.other_name, i.barcode, i.barcode_no, i.oem1, i.oem2, "
          "i.oem3, i.oem4, i.oem_no, i.finish_code, i.maker_code, i.dp_code, i.p_code, "
          "i.special_code, i.box_quantity, i.unit, i.brand, i.model, i.department, i.main_group, "
          "i.sub_group, i.colour, i.size, i.vat_rate, i.list_price, i.campaign_price, "
          "i.campaign_until, i.item_discount, i.stock, i.supplier_ordered, i.supply_status, "
          "i.added_on, i.picture_id IS NOT NULL, ")
      + receivedOrdersColumn() + u' ';

// The alias i is the one kItemSelect's column names use; the trailing space lets a WHERE clause be
// appended.
const QString kItems = QStringLiteral("FROM items i ");

// A campaign price counts from the day it is set until its last day (none: open-ended).
bool campaignRunning(double campaignPrice, const QDate &until, const QDate &today)
{
    // A zero or negative campaign price never runs, whatever the date. An invalid until date means
    // no end. With a price of 90 and until set to yesterday, the result is false; the same price
    // with until set to today gives true.
    return campaignPrice > 0 && (!until.isValid() || until >= today);
}

// Items added on or after newSince count as new.
bool addedSince(const QDate &addedOn, const QDate &newSince)
{
    // An item without a valid addedOn date is never new.
    return addedOn.isValid() && addedOn >= newSince;
}

// What the price rules take of an item (an Item or a ListedItem).
template<typename CatalogueItem>
ItemPriceInput priceInput(const CatalogueItem &item, const QDate &today)
{
    // campaignActive is worked out here against today, so the price rules receive a plain flag.
    // Any type passed in needs the five fields read below.
    ItemPriceInput input;
    input.listPrice = item.listPrice;
    input.campaignPrice = item.campaignPrice;
    input.campaignActive = campaignRunning(item.campaignPrice, item.campaignUntil, today);
    input.itemDiscount = item.itemDiscount;
    input.vatRate = item.vatRate;
    return input;
}

// One catalogue row with what the lists show of it.
struct ItemRow
{
    // The item as read, plus the derived values the list and record forms need. The price is
    // worked out once per row, with the customer's terms.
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
    // Columns 6 to 9 fill oem[0] to oem[3].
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
    // newSince comes from the caller. stockRecord and stockRecords pass newItemsSince(), so isNew
    // follows the configured number of days.
    r.isNew = addedSince(i.addedOn, newSince);
    r.status = stockStatus(i.stock, i.supplierOrdered, i.supplyStatus);

    // The terms are chosen by the item's brand, so two items with the same list price can price
    // differently for the same customer.
    r.price = priceItem(priceInput(i, today), terms.forBrand(i.brand));
    return r;
}

// Column definitions of the stock list, name, type and, for strings, width. StockListWriter::add
// writes its cells in exactly this order, so a change here needs the matching change there.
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

// Builds a fresh field list from kStockColumns on each call, converting the UTF-16 literal names
// to QString. The last member of each FieldDef is left empty.
std::vector<FieldDef> stockFields()
{
    std::vector<FieldDef> fields;
    for (const Column &c : kStockColumns)
        fields.push_back({QString::fromUtf16(c.name), c.type, c.size, {}});
    return fields;
}

/*!
    Writes the rows of a stock list from the catalogue kept in memory: the texts are copied
    as they were written for the wire, only the stock figures and the customer's prices are
    written per list. The discount texts are made once per distinct chain.
*/
class StockListWriter
{
public:
    // The terms are held by reference: the CustomerTerms passed in must outlive the writer. In
    // stockTable it is a local of the enclosing call, so it does.
    StockListWriter(const CustomerTerms &terms, const QDate &today, const QDate &newSince)
        : m_terms(terms)
        , m_today(today)
        , m_newSince(newSince)
        , m_out(stockFields())
    {}

    // Writes the item's row; on a campaign list, an item whose campaign does not apply to the
    // customer today is left out.
    void add(const ListedItem &item, bool campaignList)
    {
        // The brand's terms are looked up once. They are used both for the amounts and, through
        // textOf, for the discount text.
        const PriceTerms priceTerms = m_terms.forBrand(item.brand);
        const ItemPrice p = priceItemAmounts(priceInput(item, m_today), priceTerms);
        // On a campaign list an item can pass ItemSearch's own campaign test, which looks only at
        // the item's price and dates, and still be dropped here when p.campaign is false.
        if (campaignList && !p.campaign)
            return;

        // Everything between beginRow and endRow must follow the order of kStockColumns, one cell
        // per column.
        m_out.beginRow();
        m_out.integer(item.stokno);   // STOK_STOKNO
        m_out.cells(item.codeCell()); // KOD
        m_out.integer(stockStatus(item.stock, item.supplierOrdered, item.supplyStatus)); // DURUM
        m_out.cells(item.detailCells());    // OEM1 .. ALTGRUP
        m_out.number(item.stock);           // KALAN
        m_out.number(item.receivedOrders);  // ALINANSIPARIS
        m_out.number(item.supplierOrdered); // VERILENSIPARIS
        m_out.number(item.vatRate);         // KDV
        m_out.number(p.listPrice);          // LISTEFIYAT1
        // ESKIFIYAT receives the same list price as LISTEFIYAT1.
        m_out.number(p.listPrice);          // ESKIFIYAT
        m_out.number(p.unitPrice);          // FIYAT
        m_out.number(p.campaignPrice);      // KAMPFIYAT
        m_out.number(p.netPrice);           // NETFIYAT
        m_out.number(p.priceWithVat);       // KDVDAHIL
        m_out.number(p.totalRate);          // INDIRIM
        // The reference points into m_texts. Nodes of a std::map keep their address when later
        // keys are inserted, so the reference stays valid while the row is written.
        const QByteArray &discountText = textOf(p, priceTerms);
        m_out.utf8String(discountText.constData(), discountText.size()); // INDIRIMYAZI
        // One cell per rate: the columns IND1 to IND4 expect four.
        for (const double rate : p.rates)                                // IND1..IND4
            m_out.number(rate);
        m_out.integer(addedSince(item.addedOn, m_newSince) ? 1 : 0); // Y
        m_out.integer(p.campaign ? 1 : 0);                           // K
        m_out.endRow();
    }

    Wire::WrittenTable finish() const { return m_out.finish(); }

private:
    const QByteArray &textOf(const ItemPrice &p, const PriceTerms &terms)
    {
        // The key holds every value the discount text is built from here. The first element tells
        // a campaign (1) from a discount chain (0). For example, rates 10, 5, 0, 0 give the key
        // {0, 10, 5, 0, 0}, and every item with that chain reuses one text. A campaign's text
        // depends only on its saving and the cash discount.
        const std::array<double, 5> key = p.campaign
                                              ? std::array<double, 5>{1, campaignSaving(p),
                                                                      terms.cashDiscount, 0, 0}
                                              : std::array<double, 5>{0, p.rates[0], p.rates[1],
                                                                      p.rates[2], p.rates[3]};
        auto found = m_texts.find(key);
        if (found == m_texts.end())
            found = m_texts.emplace(key, priceText(p, terms).toUtf8()).first;
        return found->second;
    }

    const CustomerTerms &m_terms;
    const QDate m_today;
    const QDate m_newSince;
    Wire::TableWriter m_out;
    // Cache of discount texts keyed by the exact double values above. It lives as long as one
    // list.
    std::map<std::array<double, 5>, QByteArray> m_texts;
};

// Copies one row into the record form. The flags become 1 or 0, and FOzelKod receives the box
// quantity as text.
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

// Counts code points. An emoji is two UTF-16 units but one character, and a two-letter word with
// Turkish letters is still two characters, so neither reaches the three-character minimum.
bool indexable(const QString &text)
{
    // The index counts characters, not UTF-16 units.
    return text.toUcs4().size() >= IndexedLength;
}

// A text as one phrase of the index's query language: matches keys that contain it.
QString indexPhrase(const QString &text)
{
    // A double quote inside the text is doubled, so 5"X becomes the phrase "5""X".
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

/*!
    What a stock query asks of an item. Every word of the text must occur in the item's
    search key, either as typed (folded) or without its separators; the filters narrow
    further. The database's index only names the candidates: whether an item is listed is
    decided here, on the catalogue kept in memory.
*/
class ItemSearch
{
public:
    // The filters are trimmed once here. The text is folded to upper case and then split on any
    // run of whitespace, and empty pieces are dropped. A word's compact form is kept only when it
    // is non-empty and differs from the word, so a word without separators is tested once. The
    // UTF-8 bytes are made here so that accepts does no conversion per item.
    ItemSearch(const StockQuery &query, const QDate &today, const QDate &newSince)
        : m_query(query)
        , m_department(query.department.trimmed())
        , m_mainGroup(query.mainGroup.trimmed())
        , m_subGroup(query.subGroup.trimmed())
        , m_today(today)
        , m_newSince(newSince)
    {
        static const QRegularExpression space(QStringLiteral("\\s+"));
        for (const QString &word : foldTurkishUpper(query.text).split(space, Qt::SkipEmptyParts)) {
            const QString compact = compactCode(word);
            Word w;
            w.text = word;
            w.compact = compact.isEmpty() || compact == word ? QString() : compact;
            w.textBytes = w.text.toUtf8();
            w.compactBytes = w.compact.toUtf8();
            m_words.push_back(std::move(w));
        }
        // newOnly counts as a question on its own too, so newItems() with no text still lists.
        const bool filtered = !m_department.isEmpty() || !m_mainGroup.isEmpty()
                              || !m_subGroup.isEmpty() || query.campaignOnly || query.inStockOnly
                              || query.withPictureOnly;
        // Without a word or a filter the whole catalogue would answer: nothing is asked.
        m_nothingAsked = m_words.empty() && !filtered && !query.newOnly;
    }

    bool nothingAsked() const { return m_nothingAsked; }

    // The statement naming the items that may match, and its parameters; empty when the
    // index cannot narrow the search and every item is a candidate. The words the index
    // answers exactly are not tested again.
    QString candidates(Sql::Engine engine, QList<QVariant> &params)
    {
        // In the PostgreSQL branch every word is marked answered, short ones included. A LIKE
        // condition is exact whether or not the index helps it, so accepts need not test the word
        // again. Parameters are appended in the same order as the placeholders.
        if (engine == Sql::Engine::PostgreSQL) {
            // The trigram index on the key answers LIKE conditions.
            QStringList parts;
            for (Word &w : m_words) {
                w.answered = true;
                if (w.compact.isEmpty()) {
                    parts << QStringLiteral("search_key LIKE ? ESCAPE '\\'");
                    params << likeContains(w.text);
                } else {
                    parts << QStringLiteral("(search_key LIKE ? ESCAPE '\\' "
                                            "OR search_key LIKE ? ESCAPE '\\')");
                    params << likeContains(w.text) << likeContains(w.compact);
                }
            }
            // Only filters and no words: there is no statement, and every cached item is a
            // candidate.
            if (parts.isEmpty())
                return {};
            return QStringLiteral("SELECT stokno FROM items WHERE ")
                   + parts.join(QStringLiteral(" AND "));
        }
        // SQLite's index is a table of its own, asked with MATCH, for words of three
        // letters or more.
        QStringList phrases;
        // In the SQLite branch a word shorter than three characters is not asked of the index and
        // stays unanswered for accepts. If the word is long enough but its compact form is not,
        // the OR cannot be asked either, and the whole word is left to accepts.
        for (Word &w : m_words) {
            if (!indexable(w.text))
                continue;
            if (w.compact.isEmpty())
                phrases << indexPhrase(w.text);
            else if (indexable(w.compact))
                phrases << u'(' + indexPhrase(w.text) + QStringLiteral(" OR ")
                               + indexPhrase(w.compact) + u')';
            else
                continue;
            // A phrase of the trigram index matches exactly where the key contains it.
            w.answered = true;
        }
        if (phrases.isEmpty())
            return {};
        // The whole MATCH expression is bound as one parameter, one phrase or OR group per
        // answered word, joined by AND.
        params << phrases.join(QStringLiteral(" AND "));
        // listedItems takes each returned rowid as the item's stokno.
        return QStringLiteral("SELECT rowid FROM items_search WHERE items_search MATCH ?");
    }

    // Inactive items are refused first. Each word the index did not answer must occur in the key
    // as its folded text or as its compact form. Comparing UTF-8 bytes finds the same containment
    // as comparing characters. The group filters compare the trimmed query value exactly with the
    // item's value. The campaign filter uses the item's price and dates only, not the customer's
    // terms.
    bool accepts(const ListedItem &item) const
    {
        if (!item.active)
            return false;
        const QByteArrayView key(item.searchKey);
        for (const Word &w : m_words) {
            if (!w.answered && !key.contains(w.textBytes)
                && (w.compactBytes.isEmpty() || !key.contains(w.compactBytes)))
                return false;
        }
        if (!m_department.isEmpty() && item.department != m_department)
            return false;
        if (!m_mainGroup.isEmpty() && item.mainGroup != m_mainGroup)
            return false;
        if (!m_subGroup.isEmpty() && item.subGroup != m_subGroup)
            return false;
        if (m_query.campaignOnly
            && !campaignRunning(item.campaignPrice, item.campaignUntil, m_today))
            return false;
        if (m_query.inStockOnly && !(item.stock > 0))
            return false;
        if (m_query.withPictureOnly && !item.hasPicture)
            return false;
        if (m_query.newOnly && !addedSince(item.addedOn, m_newSince))
            return false;
        return true;
    }

private:
    // One word of the query, in both its forms and their UTF-8 bytes.
    struct Word
    {
        QString text;
        QString compact; // empty: the same as the word
        QByteArray textBytes;
        QByteArray compactBytes;
        bool answered = false; // by the index, exactly
    };

    // A reference: the StockQuery must outlive the search, which it does in listedItems.
    const StockQuery &m_query;
    const QString m_department;
    const QString m_mainGroup;
    const QString m_subGroup;
    const QDate m_today;
    const QDate m_newSince;
    std::vector<Word> m_words;
    bool m_nothingAsked = false;
};

// The page of the items a query lists, in the list's order.
std::vector<const ListedItem *> matchingItems(const CatalogueCache::Reading &catalogue,
                                              const ItemSearch &search,
                                              const std::optional<QList<int>> &candidates,
                                              int offset, int limit, int *total)
{
    // With candidates, each stokno is looked up in the cache, and a number the cache does not hold
    // is skipped. Without candidates, the whole cache is scanned.
    std::vector<const ListedItem *> found;
    if (candidates) {
        found.reserve(std::size_t(candidates->size()));
        for (int stokno : *candidates) {
            const ListedItem *item = catalogue.find(stokno);
            if (item && search.accepts(*item))
                found.push_back(item);
        }
    } else {
        for (const ListedItem &item : catalogue.items()) {
            if (search.accepts(item))
                found.push_back(&item);
        }
    }
    // total counts every accepted item, before paging.
    if (total)
        *total = int(found.size());
    // A negative offset counts as 0, and a negative limit means no limit. For example, with 25
    // items found, offset 20 and limit 10, first is 20 and last is 25, so five items come back.
    const auto first = std::min(found.size(), std::size_t(qMax(0, offset)));
    const std::size_t last = limit < 0 ? found.size()
                                       : std::min(found.size(), first + std::size_t(limit));
    // Only the page needs its order among the rest.
    std::partial_sort(found.begin(), found.begin() + qsizetype(last), found.end(),
                      [](const ListedItem *a, const ListedItem *b) { return a->rank < b->rank; });
    // Trimming the tail first keeps first valid as an index for the second erase.
    found.erase(found.begin() + qsizetype(last), found.end());
    found.erase(found.begin(), found.begin() + qsizetype(first));
    return found;
}

} // namespace

// The setting is parsed as an integer. If it is missing, not a number, zero or negative,
// DefaultNewItemDays is used. A value of "30" gives today minus 30 days.
QDate SqlStore::newItemsSince()
{
    bool ok = false;
    int days = setting(QStringLiteral("yeni_urun_gun")).toInt(&ok);
    if (!ok || days <= 0)
        days = DefaultNewItemDays;
    return QDate::currentDate().addDays(-days);
}

// Picks the page of items a query lists, in rank order, and returns their stokno values. Each
// listed item is also passed to use, if given, while the cache is still being read.
std::vector<int> SqlStore::listedItems(const StockQuery &query,
                                       const std::function<void(const ListedItem &)> &use,
                                       int *total)
{
    const QDate today = QDate::currentDate();
    // The setting is read only for a new-items query; otherwise newSince stays invalid and is not
    // consulted by accepts.
    ItemSearch search(query, today, query.newOnly ? newItemsSince() : QDate());
    // total is cleared first so every early return reports zero.
    if (total)
        *total = 0;
    if (search.nothingAsked())
        return {};
    QSqlDatabase d = db();
    std::optional<QList<int>> candidates;
    QList<QVariant> params;
    const QString statement = search.candidates(Sql::engineOf(d), params);
    if (!statement.isEmpty()) {
        candidates.emplace();
        // The parameters are bound in the order candidates() appended them.
        Sql::Rows q(d, statement);
        for (const QVariant &p : params)
            q.bind(p);
        while (q.next())
            candidates->push_back(q.toInt(0));
        // Nothing the index names can match: the copy need not be current for that.
        if (candidates->isEmpty())
            return {};
    }
    // The cache is brought up to date only after the index has named candidates. The item pointers
    // from matchingItems point into this Reading, so they are used only while catalogue is alive.
    m_catalogue->sync(d);
    const CatalogueCache::Reading catalogue = m_catalogue->read();
    std::vector<int> page;
    for (const ListedItem *item :
         matchingItems(catalogue, search, candidates, query.offset, query.limit, total)) {
        page.push_back(item->stokno);
        if (use)
            use(*item);
    }
    return page;
}

// Syncs the in-memory catalogue with the database, so the first query does not pay for it.
void SqlStore::loadCatalogue()
{
    m_catalogue->sync(db());
}

// The terms are read once per list. The search itself runs through listedItems without a total.
Wire::WrittenTable SqlStore::stockTable(const StockQuery &query, int carino, bool campaignList)
{
    const CustomerTerms terms = customerTerms(carino);
    // Made at the first row: an empty list needs no setting read.
    std::optional<StockListWriter> list;
    listedItems(query, [&](const ListedItem &item) {
        if (!list)
            list.emplace(terms, QDate::currentDate(), newItemsSince());
        list->add(item, campaignList);
    });
    // With no row, an empty table with the full column list is still returned.
    return list ? list->finish() : Wire::TableWriter(stockFields()).finish();
}

Wire::WrittenTable SqlStore::searchStock(const StockQuery &query, int carino)
{
    // The search text is checked against MaxShortText before any query runs.
    checkText(query.text, MaxShortText, QStringLiteral("Arama metni"));
    // A campaign-only search writes its rows as a campaign list, so the customer's terms also
    // decide whether an item appears.
    return stockTable(query, carino, query.campaignOnly);
}

Wire::WrittenTable SqlStore::newItems(int carino)
{
    StockQuery query;
    query.newOnly = true;
    // No text and only newOnly: every active item added within the configured days is listed.
    return stockTable(query, carino, false);
}

Wire::WrittenTable SqlStore::campaignItems(int carino)
{
    StockQuery query;
    query.campaignOnly = true;
    return stockTable(query, carino, true);
}

TMobilStok SqlStore::stockRecord(int stokno, int carino)
{
    const CustomerTerms terms = customerTerms(carino);
    // Reads from the database, not from the cache. An unknown or inactive item raises StoreError.
    Query q(db(), kItemSelect + kItems + QStringLiteral("WHERE i.stokno = ? AND i.active = 1"));
    q.bind(stokno).exec();
    if (!q.next())
        throw StoreError(StoreText::unknownItem(stokno));
    return toRecord(readItem(q, terms, QDate::currentDate(), newItemsSince()));
}

// The page is chosen from the cache, while the records are read fresh from the database in batches
// of Sql::InListBatch numbers. With a batch of 100, a page of 250 takes three queries, of 100, 100
// and 50.
TMobilStoklar SqlStore::stockRecords(const StockQuery &query, int carino, int *total)
{
    checkText(query.text, MaxShortText, QStringLiteral("Arama metni"));
    const CustomerTerms terms = customerTerms(carino);
    const std::vector<int> page = listedItems(query, {}, total);
    TMobilStoklar list;
    if (page.empty())
        return list;
    const QDate today = QDate::currentDate();
    const QDate newSince = newItemsSince();
    // An IN list returns rows in any order, so they are collected by stokno and put back in page
    // order below.
    QHash<int, TMobilStok> records;
    QSqlDatabase d = db();
    for (std::size_t from = 0; from < page.size(); from += std::size_t(Sql::InListBatch)) {
        const std::size_t count = std::min(page.size() - from, std::size_t(Sql::InListBatch));
        Query q(d, kItemSelect + kItems + QStringLiteral("WHERE i.stokno IN (")
                       + Sql::parameterList(qsizetype(count)) + u')');
        for (std::size_t k = from; k < from + count; ++k)
            q.bind(page[k]);
        q.exec();
        while (q.next()) {
            const ItemRow row = readItem(q, terms, today, newSince);
            records.insert(row.item.stokno, toRecord(row));
        }
    }
    // The list can come out shorter than the page, while total still counts every item that
    // matched.
    for (int stokno : page) {
        // An item changed since the page was chosen may be gone meanwhile.
        const auto found = records.constFind(stokno);
        if (found != records.constEnd())
            list.add(*found);
    }
    return list;
}

// Counts the active items of each non-empty department, sorted by department name.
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

// Distinct non-empty main groups of active items, sorted.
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

// The main group must match exactly. It is not trimmed here, unlike the filters in ItemSearch.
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

// Returns an empty array when the item is unknown, inactive or has no picture, since the JOIN
// drops such rows.
QByteArray SqlStore::itemPicture(int stokno)
{
    Query q(db(),
            QStringLiteral("SELECT p.jpeg FROM items i JOIN pictures p ON p.id = i.picture_id "
                           "WHERE i.stokno = ? AND i.active = 1"));
    q.bind(stokno).exec();
    return q.next() ? q.toBytes(0) : QByteArray();
}

// Only the USD and EUR rows are read, and if a currency appears twice its last row wins. If either
// rate does not end up positive, StoreError is thrown instead of returning.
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

// Lists every active item by code. The list price is shown without any customer terms applied.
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
        // The same test as campaignRunning. A campaign price of 80 whose last day was yesterday is
        // written as 0.
        const bool campaign = q.toDouble(5) > 0 && (!until.isValid() || until >= today);
        t.set(row, u"KAMPFIYAT", campaign ? q.toDouble(5) : 0.0);
        t.set(row, u"KDV", q.toDouble(7));
    }
    return t.take();
}

} // namespace Mervak::Server
