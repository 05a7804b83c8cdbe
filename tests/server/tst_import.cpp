// SPDX-License-Identifier: LicenseRef-Mervak
// The distributor's files read in by "mervak-server import": every kind in every format, the
// rows it refuses, a file with one bad row or a dry run changing nothing, and a running
// server's search seeing the imported items.
#include "fixture.h"
#include "servercalls.h"
#include "store/sqlstore.h"
#include "store/sqlsupport.h"
#include "support/testdatabase.h"
#include "support/testserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace Mervak;
using namespace Mervak::Server;
using namespace Mervak::Test;

// The data rows run in order against one database, so changes from an earlier row stay for the
// later ones. That is why each row uses its own codes and file names.
class TestImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void importsEachKind_data();
    void importsEachKind();
    void refusesRowsAndWritesNothing_data();
    void refusesRowsAndWritesNothing();
    void dryRunChangesNothing();
    void unknownColumnRefusesTheFile();
    void runningServerSearchSeesTheImport();
    void cleanupTestCase();

private:
    // Runs the import of a file holding bytes; the exit code, output in *output.
    int import(const QString &kind, const QString &fileName, const QByteArray &bytes,
               bool dryRun = false, QString *output = nullptr);
    // Runs the query on the test's own store and returns the first column of its first row as
    // text.
    QString value(const QString &sql);

    QTemporaryDir m_dir;
    QString m_db;
    // The test's own connection to the same database the import writes, used to read back what the
    // import did.
    std::unique_ptr<SqlStore> m_store;
};

void TestImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The same value goes to the store and to the import's --db argument, so both work on one
    // database.
    m_db = testDatabase(m_dir.filePath(QStringLiteral("import.db")));
    // The fixture is built before the store opens. The rows read below depend on its items,
    // customers and users: TST-00xx, 120.2003, 120.2005, 120.2016, TEST PARÇA 10.
    Fixture::build(m_db);
    m_store = std::make_unique<SqlStore>(m_db);
}

void TestImport::cleanupTestCase()
{
    // The store is closed before the temporary directory is removed with the test object.
    m_store.reset();
}

// Writes the bytes to fileName inside the temporary directory, then runs "--db <db> import <kind>
// <path>", adding "--dry-run" if asked. Exit code 0 means success and 1 a refused file; -2 means
// the file could not be written.
int TestImport::import(const QString &kind, const QString &fileName, const QByteArray &bytes,
                       bool dryRun, QString *output)
{
    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    // A short write counts as a failure too, so the import never reads a partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return -2;
    // The file is closed before the import reads it, so all bytes are on disk.
    file.close();
    QStringList arguments{QStringLiteral("--db"), m_db, QStringLiteral("import"), kind, path};
    if (dryRun)
        arguments << QStringLiteral("--dry-run");
    QString printed;
    const int code = TestServer::run(arguments, &printed);
    // The caller may pass no output pointer when only the exit code matters.
    if (output)
        *output = printed;
    return code;
}

QString TestImport::value(const QString &sql)
{
    return Sql::Query(m_store->db(), sql).scalar().toString();
}

// Windows-1254 bytes of the Turkish letters: ğ Ğ ı İ ş Ş.
const QByteArray kTurkish1254("\xF0\xD0\xFD\xDD\xFE\xDE", 6);

// Each row gives the kind, file name and bytes to import, plus a query that joins several columns
// into one string and the string it must return. Prices are read as ROUND(price × 100) integers to
// avoid comparing floating-point text.
void TestImport::importsEachKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");

    // The header mixes column names, including stok_kodu and "Stok Adı". "1.234,56" uses a dot for
    // thousands and a comma for decimals: 1234.56 × 100 gives 123456.
    QTest::newRow("items csv, ';' and decimal comma")
        << "items"
        << "items1.csv"
        << QByteArray("stok_kodu;Stok Adı;marka;fiyat;kdv;oem1;koli_adedi\n"
                      "IMP-1;FREN BALATASI;BOSCH;1.234,56;20;OEM 99;4\n")
        << "SELECT CAST(ROUND(list_price * 100) AS INTEGER) || '/' || box_quantity || '/' || brand "
           "FROM items WHERE code = "
           "'IMP-1'"
        << "123456/4/BOSCH";
    // With ',' as separator, a quoted field may hold a comma, doubled quotes and a ';'. 12.50 ×
    // 100 gives 1250.
    QTest::newRow("items csv, ',' with quoted fields")
        << "items"
        << "items2.csv"
        << QByteArray("code,name,list_price,other_name\r\n"
                      "IMP-2,\"FILTRE, YAG \"\"A\"\"\",12.50,\"iki; satir\"\r\n")
        << "SELECT name || '/' || other_name || '/' || CAST(ROUND(list_price * 100) AS INTEGER) "
           "FROM items WHERE code = 'IMP-2'"
        << "FILTRE, YAG \"A\"/iki; satir/1250";
    // The raw Windows-1254 bytes must be stored as the matching letters in UTF-8.
    QTest::newRow("items csv in Windows-1254")
        << "items"
        << "items3.csv"
        << QByteArray("code;name;list_price\nIMP-3;") + kTurkish1254 + QByteArray(";5\n")
        << "SELECT name FROM items WHERE code = 'IMP-3'" << QString::fromUtf8("ğĞıİşŞ");
    // The existing item TST-0060 changes: 99.9 gives 9990 and false gives active 0. The new item's
    // price arrives as the string "7,5", which gives 750.
    QTest::newRow("items json lines, existing item changed")
        << "items"
        << "items4.jsonl"
        << QByteArray("{\"code\":\"TST-0060\",\"list_price\":99.9,\"active\":false}\n"
                      "{\"code\":\"IMP-4\",\"name\":\"YENİ\",\"list_price\":\"7,5\"}\n")
        << "SELECT (SELECT CAST(ROUND(list_price * 100) AS INTEGER) || '/' || active FROM items "
           "WHERE code = 'TST-0060') || '/' "
           "|| (SELECT CAST(ROUND(list_price * 100) AS INTEGER) FROM items WHERE code = 'IMP-4')"
        << "9990/0/750";
    // The columns on_hand, given_orders and status fill stock, supplier_ordered and supply_status.
    QTest::newRow("stock csv") << "stock"
                               << "stock1.csv"
                               << QByteArray("code,on_hand,given_orders,status\nTST-0059,12,3,2\n")
                               << "SELECT CAST(stock AS INTEGER) || '/' || CAST(supplier_ordered "
                                  "AS INTEGER) || '/' || supply_status FROM items WHERE code "
                                  "= 'TST-0059'"
                               << "12/3/2";
    // The Turkish keys stok_kodu and stok are accepted here as well.
    QTest::newRow("stock json lines")
        << "stock"
        << "stock2.jsonl" << QByteArray("{\"stok_kodu\":\"TST-0058\",\"stok\":7}\n")
        << "SELECT CAST(stock AS INTEGER) FROM items WHERE code = 'TST-0058'"
        << "7";
    // The representative is named in the file, and by the expected result that name resolves to
    // rep_id 2.
    QTest::newRow("customers csv")
        << "customers"
        << "customers1.csv"
        << QByteArray("code;name;city;tax_office;tax_no;representative;email;discount\n"
                      "C-IMP-1;ORNEK OTO;ANKARA;ÇANKAYA;1234567890;TEST TEMSİLCİ 2;a@b.tr;5\n")
        << "SELECT name || '/' || city || '/' || tax_no || '/' || rep_id || '/' || CAST(discount "
           "AS INTEGER) FROM "
           "customers WHERE code = 'C-IMP-1'"
        << "ORNEK OTO/ANKARA/1234567890/2/5";
    // The existing customer is found by code. Its number in the file equals the stored 2016, so it
    // is not a number change.
    QTest::newRow("customers json lines, existing customer changed")
        << "customers"
        << "customers2.jsonl"
        << QByteArray("{\"code\":\"120.2016\",\"city\":\"BURSA\",\"number\":2016}\n")
        << "SELECT city FROM customers WHERE carino = 2016"
        << "BURSA";
    // Customer 120.2003 gives carino 2003, and the '|'-separated computers give two rows in
    // computers.
    QTest::newRow("users csv with computers")
        << "users"
        << "users1.csv"
        << QByteArray(
               "name;password;type;customer;computers\nIMPUSER1;GIZLI;0;120.2003;PC-I1|PC-I2\n")
        << "SELECT u.carino || '/' || COUNT(*) FROM users u JOIN computers c ON c.user_id = u.id "
           "WHERE u.name = 'IMPUSER1' GROUP BY u.carino"
        << "2003/2";
    QTest::newRow("users json lines")
        << "users"
        << "users2.jsonl"
        << QByteArray(
               "{\"name\":\"IMPUSER2\",\"password\":\"X\",\"type\":1,\"representative\":1}\n")
        << "SELECT user_type || '/' || rep_id FROM users WHERE name = 'IMPUSER2'"
        << "1/1";
}

// The first import must exit 0 with no refused rows and give the expected value. The second import
// of the same bytes must report nothing added and nothing changed.
void TestImport::importsEachKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, query);
    QString output;
    QCOMPARE(import(kind, fileName, content, false, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("reddedilen: 0")), qPrintable(output));
    QFETCH(QString, expected);
    QCOMPARE(value(query), expected);
    // The same file again leaves every row alone.
    QCOMPARE(import(kind, fileName, content, false, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("Eklenen: 0, değişen: 0")), qPrintable(output));
}

// Each file must be refused as a whole with exit code 1, and reason is the text the output must
// hold.
void TestImport::refusesRowsAndWritesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    // Each file has a good row first: it must not be written either.
    QTest::newRow("missing key") << "items"
                                 << "bad1.csv"
                                 << QByteArray("code;name;list_price\nGOOD-1;A;1\n;B;2\n")
                                 << "anahtar eksik: code";
    QTest::newRow("bad number") << "items"
                                << "bad2.csv"
                                << QByteArray("code;name;list_price\nGOOD-2;A;1\nX-2;B;12a\n")
                                << "list_price: sayı değil";
    QTest::newRow("negative price")
        << "items"
        << "bad3.jsonl"
        << QByteArray("{\"code\":\"GOOD-3\",\"name\":\"A\",\"list_price\":1}\n"
                      "{\"code\":\"X-3\",\"name\":\"B\",\"list_price\":-1}\n")
        << "list_price: eksi olamaz";
    // The quoted line break is read as part of one record, and a name holds none.
    QTest::newRow("line break in a name")
        << "items"
        << "bad13.csv" << QByteArray("code,name,list_price\nGOOD-13,A,1\nX-13,\"iki\nsatir\",2\n")
        << "name: geçersiz karakter";
    // The key repeats inside the one file, although neither row is in the database yet.
    QTest::newRow("duplicate key")
        << "items"
        << "bad4.csv" << QByteArray("code;name;list_price\nGOOD-4;A;1\nGOOD-4;B;2\n")
        << "aynı code dosyada iki kez";
    // The only row is new and has no price column, so even the GOOD row is refused.
    QTest::newRow("new item without price")
        << "items"
        << "bad5.csv" << QByteArray("code;name\nGOOD-5;A\n") << "yeni kayıtta list_price gerekli";
    QTest::newRow("wrong code page")
        << "items"
        << "bad6.csv" << QByteArray("code;name;list_price\nGOOD-6;\xC3\xBC;1\nX-6;\xFF\xFE\x81;2\n")
        << "karakter kodlaması okunamadı";
    // A first row that would set TST-0001's stock to 5 must also stay unwritten; the stock check
    // below catches that.
    QTest::newRow("unknown item in stock")
        << "stock"
        << "bad7.csv" << QByteArray("code;stock\nTST-0001;5\nYOK-1;2\n") << "bilinmeyen code";
    QTest::newRow("unknown customer of a user")
        << "users"
        << "bad8.csv" << QByteArray("name;password;type;customer\nGOOD-8;P;1;\nX-8;P;0;999.999\n")
        << "customer: bilinmeyen cari";
    QTest::newRow("dealer user without customer")
        << "users"
        << "bad9.jsonl"
        << QByteArray("{\"name\":\"GOOD-9\",\"password\":\"P\",\"type\":2}\n"
                      "{\"name\":\"X-9\",\"password\":\"P\",\"type\":0}\n")
        << "bayi kullanıcısının cari kodu";
    QTest::newRow("unknown representative") << "customers"
                                            << "bad10.csv"
                                            << QByteArray("code;name;representative\nGOOD-10;A;1\n"
                                                          "X-10;B;NOBODY\n")
                                            << "representative: bilinmeyen temsilci";
    // Customer 120.2005 exists, and the row would give it number 77.
    QTest::newRow("customer number changed")
        << "customers"
        << "bad12.jsonl"
        << QByteArray("{\"code\":\"GOOD-12\",\"name\":\"A\"}\n"
                      "{\"code\":\"120.2005\",\"number\":77}\n")
        << "number değiştirilemez";
}

// The change count and TST-0001's stock are read before the import, so any write, even to an
// existing row, shows up after it.
void TestImport::refusesRowsAndWritesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString changes = value(QStringLiteral("SELECT COUNT(*) FROM catalogue_changes"));
    const QString stock = value(QStringLiteral("SELECT stock FROM items WHERE code = 'TST-0001'"));
    QString output;
    QCOMPARE(import(kind, fileName, content, false, &output), 1);
    QVERIFY2(output.contains(reason), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("hiçbir değişiklik yazılmadı")), qPrintable(output));
    // Users are keyed by name, customers and items by code, and stock files also land on items.
    const QString table = kind == QLatin1String("users")
                              ? QStringLiteral("users WHERE name")
                              : (kind == QLatin1String("customers")
                                     ? QStringLiteral("customers WHERE code")
                                     : QStringLiteral("items WHERE code"));
    // No row starting with GOOD- may exist afterwards, although each file's first row was valid on
    // its own.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM %1 LIKE 'GOOD-%'").arg(table)),
             QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM catalogue_changes")), changes);
    QCOMPARE(value(QStringLiteral("SELECT stock FROM items WHERE code = 'TST-0001'")), stock);
}

void TestImport::dryRunChangesNothing()
{
    // The count and the price total together catch an added item or a changed price.
    const QString before = value(
        QStringLiteral("SELECT COUNT(*) || '/' || SUM(list_price) FROM items"));
    QString output;
    // The last argument true makes this a dry run.
    QCOMPARE(import(QStringLiteral("items"), QStringLiteral("dry.jsonl"),
                    "{\"code\":\"TST-0010\",\"name\":\"YENI AD\"}\n"
                    "{\"code\":\"TST-0012\",\"list_price\":22}\n"
                    "{\"code\":\"DRY-1\",\"name\":\"A\",\"list_price\":1}\n",
                    true, &output),
             0);
    // Every row is told: changed fields, one left alone, a new item.
    QVERIFY2(output.contains(QStringLiteral("satır 1\tTST-0010\tdeğişecek: name")),
             qPrintable(output));
    // By this expected output, TST-0012's price is already 22, so the row is reported as
    // unchanged.
    QVERIFY2(output.contains(QStringLiteral("satır 2\tTST-0012\taynı")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("satır 3\tDRY-1\teklenecek")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("Deneme: hiçbir değişiklik yazılmadı.")),
             qPrintable(output));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) || '/' || SUM(list_price) FROM items")), before);
    // The name that would have changed still holds its fixture value.
    QCOMPARE(value(QStringLiteral("SELECT name FROM items WHERE code = 'TST-0010'")),
             QStringLiteral("TEST PARÇA 10"));
}

void TestImport::unknownColumnRefusesTheFile()
{
    QString output;
    // An unknown column "risk" refuses the whole file before any row is written.
    QCOMPARE(import(QStringLiteral("items"), QStringLiteral("columns.csv"),
                    "code;name;list_price;risk\nCOL-1;A;1;5\n", false, &output),
             1);
    QVERIFY2(output.contains(QStringLiteral("Bilinmeyen sütun: risk")), qPrintable(output));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM items WHERE code = 'COL-1'")),
             QStringLiteral("0"));
}

// A running server follows: its search shows the imported items once the import is
// committed; a search during the import sees none or all of them.
void TestImport::runningServerSearchSeesTheImport()
{
    // A second server on the same database searches while the import writes.
    TestServer server;
    server.setDatabase(m_db);
    QVERIFY2(server.start(), qPrintable(server.errors()));
    const quint16 port = server.port();
    // The session comes from computer PC-2001, and every search below uses it.
    const TSonucBilgisi s = session(port, QStringLiteral("PC-2001"));
    // Counts the rows of the first table that StokAraGetir returns for "SEARCHIMP"; only the
    // imported names hold that word.
    auto found = [&] { return table(*call(port, "StokAraGetir", "SEARCHIMP", s), 0)->rowCount(); };
    QCOMPARE(found(), 0);

    constexpr int Count = 40;
    QByteArray file("code;name;list_price\n");
    for (int n = 1; n <= Count; ++n)
        file += QStringLiteral("SRC-%1;SEARCHIMP PARCA %1;%2\n").arg(n).arg(n + 0.5).toUtf8();
    // done stops the searcher. halfSeen stays -1 unless a search saw a partial import (that row
    // count) or a call threw (-2).
    std::atomic<bool> done{false};
    std::atomic<int> halfSeen{-1};
    // The searcher keeps searching in a loop until the import returns.
    std::thread searcher([&] {
        while (!done) {
            try {
                const int rows = table(*call(port, "StokAraGetir", "SEARCHIMP", s), 0)->rowCount();
                // Zero rows (before the commit) and all 40 (after it) are both allowed; any count
                // in between is recorded.
                if (rows != 0 && rows != Count)
                    halfSeen = rows;
            } catch (const std::exception &) {
                halfSeen = -2;
            }
        }
    });
    const int code = import(QStringLiteral("items"), QStringLiteral("search.csv"), file);
    // The searcher is joined before any check, so halfSeen can no longer change once it is read.
    done = true;
    searcher.join();
    QCOMPARE(code, 0);
    QCOMPARE(halfSeen.load(), -1);
    // Once the import has returned, all 40 items are found.
    QCOMPARE(found(), Count);
}

// QTEST_GUILESS_MAIN provides main() with a QCoreApplication, and because the Q_OBJECT class is
// declared in this .cpp file, its moc output is included here.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
