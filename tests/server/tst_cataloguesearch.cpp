// SPDX-License-Identifier: LicenseRef-Mervak
// The stock search through the catalogue's search index gives the rows a plain scan of the
// search keys gives, in the same order: over the demo catalogue plus items with Turkish
// letters, codes written with and without separators, LIKE and query-language characters.
#include "demo/demogenerator.h"
#include "remote/dataset.h"
#include "store/cataloguecache.h"
#include "store/sqlstore.h"
#include "store/textfold.h"

#include "support/testdatabase.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Mervak;
using namespace Mervak::Server;
using namespace Mervak::Test;

namespace {

// Builds one store from 1500 generated demo items plus eight items of its own, then sends every
// search through both searchStock and stockRecords. Each result is compared with the rows
// scannedStock reads straight from the items table. Other slots change the database through a
// second connection, drop the search index and later schema to imitate an old database, or check
// the PostgreSQL query plan. Qt Test runs the slots in the order they are declared, and they share
// one database. Because of that, rows and items left by one slot can be relied on by the slots
// after it.
constexpr int DemoItems = 1500;
// ownItem adds its number to this base, so item 1 gets stock number 900002 and item 20 gets
// 900021. None of them collides with the 900100 that the data rows insert.
constexpr int FirstOwnItem = 900001;

// The search as a scan of every active item's key: each word occurs as typed (folded) or
// without its separators. Stock numbers in the order the lists show.
QList<int> scannedStock(QSqlDatabase db, const QString &text)
{
    // Compiled once and then reused. A run of spaces or tabs counts as a single separator.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList conditions{QStringLiteral("active = 1")};
    QList<QString> params;
    // SkipEmptyParts means leading and trailing spaces produce no empty word. An empty or blank
    // text leaves only the active condition, so the scan lists every active item.
    for (const QString &word : foldTurkishUpper(text).split(space, Qt::SkipEmptyParts)) {
        conditions << QStringLiteral(
            "(search_key LIKE ? ESCAPE '\\' OR search_key LIKE ? ESCAPE '\\')");
        // When compactCode leaves nothing, the second pattern falls back to the word itself, so an
        // empty pattern is never bound.
        const QString compact = compactCode(word);
        params << likeContains(word) << likeContains(compact.isEmpty() ? word : compact);
    }
    QSqlQuery q(db);
    // The placeholders are filled by position, two for each word, in the same order the conditions
    // were added. Sorting on stokno after name keeps items with equal names in a fixed order, so
    // the comparison is exact.
    q.prepare(QStringLiteral("SELECT stokno FROM items WHERE ")
              + conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY name, stokno"));
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    // qFatal stops the whole test program, not just the current data row.
    if (!q.exec())
        qFatal("reference scan failed");
    QList<int> rows;
    while (q.next())
        rows << q.value(0).toInt();
    return rows;
}

QList<int> listedStock(const DataSet &set)
{
    const int column = set.fieldIndex(QStringLiteral("STOK_STOKNO"));
    QList<int> rows;
    for (int r = 0; r < set.rowCount(); ++r)
        rows << int(set.intAt(r, column));
    return rows;
}

// Stock is n % 2, so odd-numbered items are in stock and even ones are not. For example, item 7
// (AYNA ABC) has stock 1 and list price 17.
Item ownItem(int n, const QString &code, const QString &name)
{
    Item i;
    i.stokno = FirstOwnItem + n;
    i.code = code;
    i.name = name;
    i.brand = QStringLiteral("MARKA-T");
    i.listPrice = 10 + n;
    i.stock = n % 2;
    i.addedOn = QDate(2026, 1, 1);
    return i;
}

// Each entry exercises one kind of text: Turkish dotted and dotless letters, a code with a space,
// hyphen and slash, quotes, the LIKE wildcards % and _, an OEM number, an inactive item,
// characters outside the basic plane, and query-language words.
std::vector<Item> ownItems()
{
    std::vector<Item> items;
    items.push_back(ownItem(1, QStringLiteral("IK-01"), QStringLiteral("İÇ KILIF ışık")));
    items.push_back(ownItem(2, QStringLiteral("KL 204-55/A"), QStringLiteral("KİLİT DİLİ")));
    items.push_back(
        ownItem(3, QStringLiteral("YF\"Q\"-9"), QStringLiteral("YAĞ FİLTRESİ %50_İNDİRİM")));
    Item oem = ownItem(4, QStringLiteral("CM-4"), QStringLiteral("ÇAMURLUK Ş"));
    oem.oem[0] = QStringLiteral("04465-33 450");
    items.push_back(oem);
    Item passive = ownItem(5, QStringLiteral("FR-PASIF"), QStringLiteral("FREN BALATASI ESKİ"));
    // No search may list this item. The "inactive item left out" row expects an empty result even
    // though both of its words occur only here.
    passive.active = false;
    items.push_back(passive);
    items.push_back(ownItem(6, QStringLiteral("LM-6"), QStringLiteral("LAMBA 💡💡 KIRMIZI")));
    items.push_back(ownItem(7, QStringLiteral("A-B-C"), QStringLiteral("AYNA ABC")));
    items.push_back(ownItem(8, QStringLiteral("OR-8"), QStringLiteral("or AND NOT NEAR*")));
    return items;
}

} // namespace

class TestCatalogueSearch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SqlStore> m_store;
    // The smallest customer number. Every search in this test runs on behalf of this customer.
    int m_carino = 0;

    // Each call names the same database, so the second and fresh stores opened later see exactly
    // what m_store wrote.
    QString dbFile() const { return testDatabase(m_dir.filePath(QStringLiteral("katalog.db"))); }

    void compareWithScan(const QString &text)
    {
        StockQuery query;
        query.text = text;
        const QList<int> expected = scannedStock(m_store->db(), text);
        const DataSetPtr listed = Wire::readTable(m_store->searchStock(query, m_carino).json);
        QCOMPARE(listedStock(*listed), expected);
        // The mobile list and its count come from the same conditions.
        int total = -1;
        const TMobilStoklar records = m_store->stockRecords(query, m_carino, &total);
        QCOMPARE(total, expected.size());
        QCOMPARE(records.Count(), expected.size());
        for (int r = 0; r < records.Count(); ++r)
            QCOMPARE(records.FItems.at(r).FStokNo, expected.at(r));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Order matters: the demo generator and the own items go into the store before the
        // customer number is read.
        m_store = std::make_unique<SqlStore>(dbFile());
        DemoOptions options;
        options.items = DemoItems;
        DemoGenerator(*m_store, options).run();
        m_store->addItems(ownItems());
        QSqlQuery q(m_store->db());
        QVERIFY(q.exec(QStringLiteral("SELECT MIN(carino) FROM customers")) && q.next());
        m_carino = q.value(0).toInt();
    }

    void sameRowsAsScan_data()
    {
        QTest::addColumn<QString>("text");
        // Whether the scan has to find anything. This keeps a row that should match from passing
        // only because both sides came back empty.
        QTest::addColumn<bool>("found");
        QTest::newRow("two words") << QStringLiteral("FREN BALATASI") << true;
        QTest::newRow("one word") << QStringLiteral("FREN") << true;
        QTest::newRow("lower case with dotless i") << QStringLiteral("fren balatası") << true;
        QTest::newRow("Turkish letters") << QStringLiteral("İç kılıf") << true;
        QTest::newRow("dotted and dotless alike") << QStringLiteral("KILIT DILI") << true;
        QTest::newRow("dotted capital") << QStringLiteral("kilit dili") << true;
        QTest::newRow("short word") << QStringLiteral("ÖN") << true;
        QTest::newRow("one letter") << QStringLiteral("a") << true;
        QTest::newRow("short and long word") << QStringLiteral("ş çamurluk") << true;
        QTest::newRow("code with separators") << QStringLiteral("KL 204-55") << true;
        QTest::newRow("code without separators") << QStringLiteral("KL20455") << true;
        QTest::newRow("code joined by hyphen") << QStringLiteral("204-55/A") << true;
        QTest::newRow("oem with space") << QStringLiteral("04465-33 450") << true;
        QTest::newRow("oem compact") << QStringLiteral("0446533450") << true;
        QTest::newRow("oem part") << QStringLiteral("5-33") << true;
        QTest::newRow("short compact of longer word") << QStringLiteral("A-B") << true;
        QTest::newRow("LIKE characters") << QStringLiteral("%50_İND") << true;
        QTest::newRow("quotes") << QStringLiteral("YF\"Q\"-9") << true;
        QTest::newRow("query-language words") << QStringLiteral("or AND NOT NEAR*") << true;
        QTest::newRow("two letters outside the basic plane") << QStringLiteral("💡💡") << true;
        QTest::newRow("inactive item left out") << QStringLiteral("ESKİ FR-PASIF") << false;
        QTest::newRow("no match") << QStringLiteral("XQZWV") << false;
        // Words are joined with AND, so one word that matches nothing empties the whole result.
        QTest::newRow("one word matches, one not") << QStringLiteral("FREN XQZWV") << false;
    }

    void sameRowsAsScan()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QCOMPARE(!scannedStock(m_store->db(), text).isEmpty(), found);
        compareWithScan(text);
    }

    // The lists come from the catalogue the server keeps in memory. A change written through
    // another connection (another server, an import) shows in the next list exactly as a
    // store opened afresh lists it.
    void listsFollowChangesMadeElsewhere_data()
    {
        QTest::addColumn<QStringList>("statements");
        // An item with order lines, so that its received orders can change too.
        const QString item = QStringLiteral("(SELECT MIN(stokno) FROM order_lines)");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("stock and supply")
            << QStringList{u"UPDATE items SET stock = stock + 7, supplier_ordered = 2 "
                           "WHERE stokno = "_qs
                           + item};
        QTest::newRow("prices and campaign")
            << QStringList{u"UPDATE items SET list_price = list_price + 1, campaign_price = 1, "
                           "campaign_until = NULL WHERE stokno = "_qs
                           + item};
        // Putting AAA in front moves the item to the front of any list sorted by name.
        QTest::newRow("renamed to the front of the list")
            << QStringList{u"UPDATE items SET name = 'AAA ' || name WHERE stokno = "_qs + item};
        QTest::newRow("order reopened") << QStringList{
            u"UPDATE order_lines SET closed = 0, delivered = 0, "
            "quantity = quantity + 3 WHERE id = (SELECT MIN(id) FROM order_lines)"_qs};
        QTest::newRow("item added")
            << QStringList{u"INSERT INTO items (stokno, code, name, list_price, added_on, "
                           "search_key) VALUES (900100, 'AY-100', 'AYNA YENİ', 12.5, '"_qs
                           + today + u"', 'AY-100 AYNA YENİ AY100')"_qs};
        // This row deletes the item inserted by the "item added" row. That works because the rows
        // run in order against the same database.
        QTest::newRow("item removed") << QStringList{u"DELETE FROM items WHERE stokno = 900100"_qs};
        QTest::newRow("deactivated")
            << QStringList{u"UPDATE items SET active = 0 WHERE stokno = "_qs + item};
        // More changes than a server reads one by one: it reads the whole catalogue again.
        QStringList many;
        // Each statement touches every active item, about 1500 of them, so k statements change
        // roughly 1500·k rows. That comes to about twice ChangesReadAtOnce.
        for (int k = 0; k < 2 * CatalogueCache::ChangesReadAtOnce / DemoItems; ++k)
            many << u"UPDATE items SET stock = stock + 1 WHERE active = 1"_qs;
        QTest::newRow("many changes at once") << many;
        // The oldest notes were dropped before this server read them.
        const QString filler = testingOnPostgres()
                                   ? u"INSERT INTO catalogue_changes (stokno) "
                                     "SELECT 0 FROM generate_series(1, %1)"_qs
                                   : u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                     "FROM n WHERE x < %1) "
                                     "INSERT INTO catalogue_changes (stokno) SELECT 0 FROM n"_qs;
        // This row first makes a real change to an in-stock AYNA item, such as own item 7. It then
        // adds ChangesKept + 1000 filler notes, so the note for the real change can be dropped
        // before m_store reads it.
        QTest::newRow("notes dropped unread")
            << QStringList{u"UPDATE items SET stock = 0 WHERE active = 1 AND stokno = "
                           "(SELECT MAX(stokno) FROM items WHERE stock > 0 AND name LIKE 'AYNA%')"_qs,
                           filler.arg(CatalogueCache::ChangesKept + 1000)};
    }

    void listsFollowChangesMadeElsewhere()
    {
        QFETCH(const QStringList, statements);
        // The same three searches and the new and campaign lists are taken from each store, so the
        // two results can be compared byte for byte.
        const auto lists = [this](SqlStore &store) {
            QList<QByteArray> json;
            for (const QString &text :
                 {QStringLiteral("AYNA"), QStringLiteral("FREN"), QStringLiteral("a")}) {
                StockQuery query;
                query.text = text;
                json << store.searchStock(query, m_carino).json;
            }
            json << store.newItems(m_carino).json << store.campaignItems(m_carino).json;
            return json;
        };
        // Renamed and deactivated, the item still has to be in one of the searches.
        {
            QSqlQuery q(m_store->db());
            // This slot runs once for each data row. Because of NOT LIKE, the prefix is added only
            // once. It puts the chosen item under AYNA, so the renaming and deactivating rows
            // change a list that is compared.
            QVERIFY(q.exec(u"UPDATE items SET name = 'AYNA ' || name WHERE stokno = "
                           "(SELECT MIN(stokno) FROM order_lines) AND name NOT LIKE '%AYNA%'"_qs));
        }
        const QList<QByteArray> before = lists(*m_store);
        {
            // The second store writes through its own connection, and it is closed at the end of
            // this scope. m_store can only learn of these changes from the database, not from its
            // own writes.
            SqlStore other(dbFile());
            QSqlQuery q(other.db());
            for (const QString &statement : statements)
                QVERIFY2(q.exec(statement), qPrintable(statement));
            QVERIFY(q.exec(u"SELECT COUNT(*) FROM catalogue_changes"_qs) && q.next());
            // The filler rows together with the note for the real change come to more than this
            // bound. So in the "notes dropped unread" row, this check only passes once the older
            // notes have been pruned.
            QVERIFY(q.value(0).toInt() <= CatalogueCache::ChangesKept + 1000);
        }
        const QList<QByteArray> after = lists(*m_store);
        // If the change showed in no list, the comparison with a fresh store below would prove
        // nothing.
        QVERIFY2(after != before, "the change shows in no list");
        // A store opened now reads the whole catalogue from scratch, which gives the expected
        // lists.
        SqlStore fresh(dbFile());
        QCOMPARE(after, lists(fresh));
    }

    // Items added after the index was built are found at once.
    void addedItemsFound()
    {
        // Gets stock number 900021. TRİGRAM and ÜRÜN appear in no other item, so exactly this item
        // has to come back.
        Item added = ownItem(20, QStringLiteral("YN-20"), QStringLiteral("YENİ ÜRÜN TRİGRAM"));
        m_store->addItems({added});
        StockQuery query;
        // Lower case and in the reverse of the name's word order: words can match in any order.
        query.text = QStringLiteral("trigram ürün");
        const DataSetPtr listed = Wire::readTable(m_store->searchStock(query, m_carino).json);
        QCOMPARE(listedStock(*listed), QList<int>{added.stokno});
        compareWithScan(query.text);
    }

    // A database written before the index existed gets it when the server opens it.
    void indexBuiltForOlderDatabase()
    {
        {
            // Removes the search index, its triggers and the change notes for whichever database
            // the test is running on.
            QSqlQuery q(m_store->db());
            const std::vector<const char *> index
                = testingOnPostgres()
                      ? std::vector<const char *>{"DROP INDEX items_search_key",
                                                  "DROP TRIGGER items_noted ON items",
                                                  "DROP TRIGGER order_lines_noted ON order_lines",
                                                  "DROP FUNCTION note_catalogue_change",
                                                  "DROP TABLE catalogue_changes",
                                                  "DROP FUNCTION prune_catalogue_changes"}
                      : std::vector<const char *>{"DROP TRIGGER items_search_insert",
                                                  "DROP TRIGGER items_search_delete",
                                                  "DROP TRIGGER items_search_update",
                                                  "DROP TABLE items_search",
                                                  "DROP TRIGGER items_noted_insert",
                                                  "DROP TRIGGER items_noted_update",
                                                  "DROP TRIGGER items_noted_delete",
                                                  "DROP TRIGGER order_lines_noted_insert",
                                                  "DROP TRIGGER order_lines_noted_update",
                                                  "DROP TRIGGER order_lines_noted_delete",
                                                  "DROP TABLE catalogue_changes"};
            for (const char *statement : index)
                QVERIFY2(q.exec(QString::fromLatin1(statement)), statement);
            for (const char *statement :
                 {// What later versions added goes too: the database is as version 1 left it.
                  "DROP INDEX outbox_waiting", "ALTER TABLE outbox DROP COLUMN state",
                  "ALTER TABLE outbox DROP COLUMN attempts",
                  "ALTER TABLE outbox DROP COLUMN last_error",
                  "ALTER TABLE outbox DROP COLUMN next_attempt_at",
                  "ALTER TABLE outbox DROP COLUMN sent_at", "DROP TABLE sessions",
                  "DROP TABLE password_resets", "DROP TABLE password_requests",
                  "DROP TABLE order_feed", "DROP TABLE api_keys",
                  "ALTER TABLE orders DROP COLUMN tracking",
                  "ALTER TABLE orders DROP COLUMN taken_over_at",
                  "DELETE FROM schema_version WHERE version > 1"}) {
                QVERIFY2(q.exec(QString::fromLatin1(statement)), statement);
            }
        }
        // The old store is destroyed before the new one opens, so only the new store sees the
        // database during its schema upgrade.
        m_store.reset();
        m_store = std::make_unique<SqlStore>(dbFile());
        // "trigram" finds only the item added by addedItemsFound, which runs before this slot.
        for (const QString &text : {QStringLiteral("FREN BALATASI"), QStringLiteral("KL20455"),
                                    QStringLiteral("trigram")}) {
            // The scan must find rows, otherwise both sides could agree just by being empty.
            QVERIFY(!scannedStock(m_store->db(), text).isEmpty());
            compareWithScan(text);
        }
    }

    // On PostgreSQL the words are looked up in the trigram index on the key: a LIKE on the
    // key as the search writes it can be answered from the index, not only by reading every
    // item.
    void wordsLookedUpInTheIndex()
    {
        if (!testingOnPostgres())
            QSKIP("SQLite looks the words up through its own search table (sameRowsAsScan)");
        QSqlQuery q(m_store->db());
        // With sequential scans turned off, the planner picks the index whenever it can be used.
        // An index name in the plan therefore shows that the LIKE can be answered from it.
        QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = off")));
        QVERIFY(q.exec(QStringLiteral("EXPLAIN SELECT i.stokno FROM items i WHERE i.active = 1 "
                                      "AND i.search_key LIKE '%BALATA%' ESCAPE '\\'")));
        QStringList plan;
        while (q.next())
            plan << q.value(0).toString();
        // Reset before checking, because later slots use the same connection.
        QVERIFY(q.exec(QStringLiteral("RESET enable_seqscan")));
        QVERIFY2(plan.join(u'\n').contains(QStringLiteral("items_search_key")),
                 qPrintable(plan.join(u'\n')));
    }

    // Closes the store's connection while the database file in the temporary directory still
    // exists.
    void cleanupTestCase() { m_store.reset(); }
};

// Builds main, which runs the slots in the order they are declared. Later slots rely on that
// order.
QTEST_MAIN(TestCatalogueSearch)
#include "tst_cataloguesearch.moc"
