// SPDX-License-Identifier: LicenseRef-Mervak
// The business rules of mervak-server, against the real executable over TCP on a database
// with known numbers (fixture.h).
#include "tst_business.h"

#include "fixture.h"
#include "handlers/business.h"
#include "handlers/businesshandlers.h"
#include "remote/remoteerror.h"
#include "store/sqlstore.h"

#include "support/knownpasswords.h"
#include "support/testdatabase.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace Mervak;
using namespace Mervak::Test;
using namespace Mervak::Server;

// Registers std::function<QString(quint16)> with Qt's meta-type system, which QTest::addColumn and
// QFETCH need for the column of attempts in badInputIsRefused_data.
Q_DECLARE_METATYPE(std::function<QString(quint16)>)

namespace {

// Each of these three readers looks the column up by name on every call, so the checks do not
// depend on the column order of the server's reply.
double dbl(const DataSet &d, int row, const char *name)
{
    return d.doubleAt(row, column(d, name));
}
qint64 num(const DataSet &d, int row, const char *name)
{
    return d.intAt(row, column(d, name));
}
QString txt(const DataSet &d, int row, const char *name)
{
    return d.stringAt(row, column(d, name));
}

// Returns the first row whose integer field equals value, or -1 when none does; callers test r >=
// 0 before reading, or compare with -1 to show that a customer is absent from a list.
int rowOf(const DataSet &d, const char *field, qint64 value)
{
    for (int r = 0; r < d.rowCount(); ++r) {
        if (num(d, r, field) == value)
            return r;
    }
    return -1;
}

// A customer's list as the sales manager reads it (the checks look at any customer).
std::unique_ptr<DataSet> list(quint16 port, const char *method, int carino)
{
    // Each call fetches the manager's session token for PC-YONETICI afresh and passes carino as
    // the only argument after the method; the list returned is table 0 of the reply.
    return table(*callWithToken(port, sessionTokenFor(port, QStringLiteral("PC-YONETICI")), method,
                                carino),
                 0);
}

// Converts a date to the day count that the period and report methods take as their from and to
// arguments; fromDayCount turns a TARIH value back into a date.
double day(const QDate &d)
{
    return toDayCount(d);
}

} // namespace

// Builds the fixture database once for the whole class and starts two server processes on that one
// file; every test shares this data, so rows one test stores are seen by the tests that run after
// it.
void TestBusiness::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = testDatabase(m_dir.filePath(QStringLiteral("business.db")));
    // Fixture::build writes the known customers, items, orders and movements that the checks
    // compare against.
    Fixture::build(m_db);
    m_server.setDatabase(m_db);
    // start() returns false when the server does not come up, and the server's error output
    // becomes the failure message.
    QVERIFY2(m_server.start(), qPrintable(m_server.errors()));
    // Opens a manager session on the main server before any test runs; the returned record is not
    // kept.
    session(m_server.port(), QStringLiteral("PC-YONETICI"));
    // A second server on the same file, in demo mode and expecting another client version.
    m_demoServer.setDatabase(m_db);
    // The demo server shares the data file, so a computer it registers is also known to the main
    // server, which userLookup relies on; the client version 3 it is started with is the FVersion
    // userLookup expects from it.
    QVERIFY2(m_demoServer.start({QStringLiteral("--demo"), QStringLiteral("--client-version"),
                                 QStringLiteral("3")}),
             qPrintable(m_demoServer.errors()));
}

// Stops the demo server first, then the main one.
void TestBusiness::cleanupTestCase()
{
    m_demoServer.stop();
    m_server.stop();
}

// Every method of the interface answers: the business registers a handler for all but the
// three the call framework answers itself.
void TestBusiness::everyMethodHasAHandler()
{
    // A separate database is enough here: the handler list is only built from a Business object,
    // and no handler is called.
    SqlStore store(testDatabase(m_dir.filePath(QStringLiteral("handlers.db"))));
    Server::Business business(store, {});
    QSet<QString> handled;
    // A method registered twice fails the test and names the method.
    for (const Server::NamedHandler &h : Server::businessHandlers(business)) {
        QVERIFY2(!handled.contains(h.method), qPrintable(h.method));
        handled.insert(h.method);
    }
    const QSet<QString> framework{QStringLiteral("EchoString"), QStringLiteral("ReverseString"),
                                  QStringLiteral("MobilStokaraGeri")};
    // The != acts as exclusive or: a method passes only when the business handles it or it is one
    // of the three framework methods, never both and never neither.
    for (const MethodInfo &method : ServerMethods::all()) {
        QVERIFY2(handled.contains(method.name) != framework.contains(method.name),
                 qPrintable(method.name));
    }
}

// The stock list carries the customer's own prices: list or campaign price, the chain of
// his, his brand's and the item's discounts, VAT included; the client shows them as they come.
void TestBusiness::pricesAndDiscounts_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<int>("stokno");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("campaignPrice");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("withVat");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("campaign");
    QTest::addColumn<int>("status");

    // Worked: 100 less 20 %, 10 % and 2 % is 100 × 0.8 × 0.9 × 0.98 = 70.56 net, and 70.56 × 1.2 =
    // 84.672, shown as 84.67; INDIRIMYAZI spells out the same chain.
    QTest::newRow("customer, brand and cash discount")
        << "PC-2001" << 1 << 100.0 << 0.0 << 70.56 << 84.67 << "20+10+2" << 0 << 1;
    // Worked: 250 × 0.8 × 0.95 × 0.98 = 186.2 net, 223.44 with VAT; this item's status is 3 rather
    // than 1.
    QTest::newRow("item's own discount, on the way")
        << "PC-2001" << 2 << 250.0 << 0.0 << 186.2 << 223.44 << "20+5+2" << 0 << 3;
    // A campaign item takes its campaign price and only the 2 % cash discount: 60 × 0.98 = 58.8,
    // with VAT 70.56, and K reads 1.
    QTest::newRow("campaign price, cash discount only")
        << "PC-2001" << 3 << 60.0 << 60.0 << 58.8 << 70.56 << "%25+2" << 1 << 1;
    // Worked: 40 × 0.8 × 0.98 = 31.36, with VAT 37.632, shown as 37.63; KAMPFIYAT reads 0 and K 0.
    QTest::newRow("ended campaign is the list price")
        << "PC-2001" << 4 << 40.0 << 0.0 << 31.36 << 37.63 << "20+2" << 0 << 4;
    // Customer 2002 has no discount chain, so the net equals the list price and the text is "0".
    QTest::newRow("customer without discounts")
        << "PC-2002" << 1 << 100.0 << 0.0 << 100.0 << 120.0 << "0" << 0 << 1;
}

void TestBusiness::pricesAndDiscounts()
{
    // computer picks the session and so the customer whose prices are computed; stokno builds the
    // search text, e.g. 1 gives "tst-0001", zero-padded to four digits, and the test expects that
    // lower-case text to find the item.
    QFETCH(QString, computer);
    QFETCH(int, stokno);
    const TSonucBilgisi s = session(m_server.port(), computer);
    const auto rows = table(*call(m_server.port(), "StokAraGetir",
                                  QStringLiteral("tst-%1").arg(stokno, 4, 10, QLatin1Char('0')), s),
                            0);
    // The search may return more than one row, so the item is picked by its number rather than by
    // position.
    const int r = rowOf(*rows, "STOK_STOKNO", stokno);
    QVERIFY(r >= 0);
    QTEST(dbl(*rows, r, "FIYAT"), "price");
    QTEST(dbl(*rows, r, "KAMPFIYAT"), "campaignPrice");
    QTEST(dbl(*rows, r, "NETFIYAT"), "net");
    QTEST(dbl(*rows, r, "KDVDAHIL"), "withVat");
    QTEST(txt(*rows, r, "INDIRIMYAZI"), "text");
    QTEST(int(num(*rows, r, "K")), "campaign");
    QTEST(int(num(*rows, r, "DURUM")), "status");
}

// The client formats what is a double as money and what is a date as a date; the field
// classes of the lists are part of what it relies on.
void TestBusiness::fieldClasses_data()
{
    // The expected type is stored as int so that QTEST can compare it with the int cast of the
    // field's type in fieldClasses.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    const int f = int(FieldType::Float);
    const int i = int(FieldType::Integer);
    const int d = int(FieldType::Date);
    QTest::newRow("stock net price") << "StokAraGetir"
                                     << "NETFIYAT" << f;
    QTest::newRow("stock first discount") << "StokAraGetir"
                                          << "IND1" << f;
    QTest::newRow("stock number") << "StokAraGetir"
                                  << "STOK_STOKNO" << i;
    QTest::newRow("stock box quantity") << "StokAraGetir"
                                        << "OZELKOD1" << i;
    QTest::newRow("basket amount") << "SepetVer2"
                                   << "TUTAR" << f;
    QTest::newRow("basket net amount") << "SepetVer2"
                                       << "NETTUTAR" << f;
    QTest::newRow("basket tick") << "SepetVer2"
                                 << "SEC" << i;
    QTest::newRow("basket date") << "SepetVer2"
                                 << "VERILISTARIHI" << d;
    QTest::newRow("statement debit") << "CariEkstreVer"
                                     << "BORC" << f;
    QTest::newRow("statement date") << "CariEkstreVer"
                                    << "TARIH" << d;
    QTest::newRow("statement id") << "CariEkstreVer"
                                  << "IDNO" << i;
    QTest::newRow("orders total") << "OncekiSiparisler"
                                  << "TUTAR" << f;
    QTest::newRow("orders date") << "OncekiSiparisler"
                                 << "TARIH" << d;
    QTest::newRow("balances remaining") << "BakiyelerVer2"
                                        << "KALAN" << f;
}

void TestBusiness::fieldClasses()
{
    QFETCH(QString, method);
    QFETCH(QString, field);
    std::unique_ptr<DataSet> rows;
    // StokAraGetir takes a search text and a dealer's session instead of a customer number, so it
    // gets its own call; the other methods go through list as the manager.
    if (method == QLatin1String("StokAraGetir"))
        rows = table(*call(m_server.port(), "StokAraGetir", "TST-0001",
                           session(m_server.port(), QStringLiteral("PC-2001"))),
                     0);
    else
        rows = list(m_server.port(), qPrintable(method),
                    method == QLatin1String("SepetVer2") ? 2001 : 2002);
    // fieldIndex gives a negative index when the reply has no such column, which fails the check
    // before field(c) is read.
    const int c = rows->fieldIndex(field);
    QVERIFY(c >= 0);
    QTEST(int(rows->field(c).type), "type");
}

// A dealer's basket line takes the distributor's price whatever the client sends; its
// amounts are computed by the server; the same item twice is one line.
void TestBusiness::basketAmounts()
{
    const quint16 port = m_server.port();
    // Customer 2003 is a dealer, so the server puts its own unit price and discount in place of
    // the 1.00 and 50 % sent in the first SepetEkle2.
    TSonucBilgisi s = session(port, QStringLiteral("PC-2003"));
    // A forged price of 1.00 and discount of 50 % are not taken from a dealer.
    QCOMPARE(call(port, "SepetEkle2", s, 2003, 1, "x", "y", 8.0, 20.0, 1.0, 50.0, s.FSirano, 0, 0.0,
                  0.0, 0.0)
                 ->integer(0),
             1);
    // Worked: 8 pieces at the distributor's 100.00 less 10 % give TUTAR 800, a net unit price of
    // 90, NETTUTAR 720, a discount amount of 80 and, at the 20 % rate sent, VAT of 144; the new
    // line starts ticked (SEC 1).
    auto basket = list(port, "SepetVer2", 2003);
    QCOMPARE(basket->rowCount(), 1);
    QCOMPARE(dbl(*basket, 0, "BIRIMFIYAT"), 100.0);
    QCOMPARE(dbl(*basket, 0, "INDIRIMORANI1"), 10.0);
    QCOMPARE(dbl(*basket, 0, "TUTAR"), 800.0);
    QCOMPARE(dbl(*basket, 0, "NETBIRIMFIYAT"), 90.0);
    QCOMPARE(dbl(*basket, 0, "NETTUTAR"), 720.0);
    QCOMPARE(dbl(*basket, 0, "INDIRIMTUTAR"), 80.0);
    QCOMPARE(dbl(*basket, 0, "VERGITUTARI"), 144.0);
    QCOMPARE(num(*basket, 0, "SEC"), 1);
    // The basket line number, SIRANO, names the line in the update, tick and delete calls below.
    const int line = int(num(*basket, 0, "SIRANO"));

    // Adding the same item again grows the existing line instead of adding a row: 8 + 4 = 12
    // pieces, NETTUTAR 12 × 90 = 1080 and VAT 216.
    call(port, "SepetEkle2", s, 2003, 1, "x", "y", 4.0, 20.0, 100.0, 10.0, s.FSirano, 0, 0.0, 0.0,
         0.0);
    basket = list(port, "SepetVer2", 2003);
    QCOMPARE(basket->rowCount(), 1);
    QCOMPARE(dbl(*basket, 0, "MIKTAR"), 12.0);
    QCOMPARE(dbl(*basket, 0, "NETTUTAR"), 1080.0);
    QCOMPARE(dbl(*basket, 0, "VERGITUTARI"), 216.0);

    // SepetGuncelle2 names the line by its number, with 0 in the item position, and sets 2 pieces,
    // so TUTAR becomes 2 × 100 = 200; the integer 1 in the reply reports success.
    QCOMPARE(call(port, "SepetGuncelle2", s, 2003, 0, "x", "y", 2.0, 20.0, 100.0, 10.0, s.FSirano,
                  line, 0.0, 0.0, 0.0)
                 ->integer(0),
             1);
    // SepetSecimGuncelle with 0 unticks the line; the call with 5 below shows that other tick
    // values are refused with an error.
    call(port, "SepetSecimGuncelle", line, 0);
    basket = list(port, "SepetVer2", 2003);
    QCOMPARE(dbl(*basket, 0, "MIKTAR"), 2.0);
    QCOMPARE(dbl(*basket, 0, "TUTAR"), 200.0);
    QCOMPARE(num(*basket, 0, "SEC"), 0);
    QVERIFY(!callError(port, "SepetSecimGuncelle", line, 5).isEmpty());

    // Staff may set a price and discounts for the customer they work for.
    TSonucBilgisi manager = session(port, QStringLiteral("PC-YONETICI"));
    // FCARINO in the session record makes the manager act for customer 2003; his price of 500 with
    // 10 % on 2 pieces is kept: 1000 less 10 % is 900.
    manager.FCARINO = 2003;
    call(port, "SepetEkle2", manager, 2003, 6, "x", "y", 2.0, 20.0, 500.0, 10.0, manager.FSirano, 0,
         0.0, 0.0, 0.0);
    basket = list(port, "SepetVer2", 2003);
    const int r = rowOf(*basket, "STOKNO", 6);
    QVERIFY(r >= 0);
    QCOMPARE(dbl(*basket, r, "BIRIMFIYAT"), 500.0);
    QCOMPARE(dbl(*basket, r, "NETTUTAR"), 900.0);

    // Deleting the line returns 1, and the same line number a second time returns 0;
    // SepetHepsiniSil then removes the manager's item 6 line too, so the basket ends empty.
    QCOMPARE(call(port, "SepetSatirSil", s, line, "TST-0001-TEST PARÇA 1")->integer(0), 1);
    QCOMPARE(call(port, "SepetSatirSil", s, line, "again")->integer(0), 0);
    QCOMPARE(call(port, "SepetHepsiniSil", s)->integer(0), 1);
    QCOMPARE(list(port, "SepetVer2", 2003)->rowCount(), 0);
}

// Staff set a line's discounts: the one-discount methods set the first and clear the others,
// their "2" variants set all four, whether the line is added or updated.
void TestBusiness::staffDiscountsByMethod_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QList<double>>("rates");
    // The four expected values are INDIRIMORANI1 to INDIRIMORANI4 as read back; the one-discount
    // methods must leave zeros in the last three.
    QTest::newRow("SepetEkle") << QByteArray("SepetEkle") << QList<double>{10, 0, 0, 0};
    QTest::newRow("SepetEkle2") << QByteArray("SepetEkle2") << QList<double>{10, 5, 3, 2};
    QTest::newRow("SepetGuncelle") << QByteArray("SepetGuncelle") << QList<double>{7, 0, 0, 0};
    QTest::newRow("SepetGuncelle2") << QByteArray("SepetGuncelle2") << QList<double>{7, 4, 2, 1};
}

void TestBusiness::staffDiscountsByMethod()
{
    QFETCH(QByteArray, method);
    QFETCH(QList<double>, rates);
    const quint16 port = m_server.port();
    TSonucBilgisi manager = session(port, QStringLiteral("PC-YONETICI"));
    // The basket is emptied at the end of each row, so each row finds exactly one line for item 6
    // of customer 2003.
    manager.FCARINO = 2003;
    const int carino = 2003;
    const int stokno = 6;
    const bool update = method.startsWith("SepetGuncelle");
    // SepetEkle takes only the first rate and has no arguments for the three further ones.
    if (method == "SepetEkle") {
        QCOMPARE(call(port, "SepetEkle", manager, carino, stokno, "", "", 2.0, 20.0, 500.0,
                      rates[0], manager.FSirano, 0)
                     ->integer(0),
                 1);
    } else {
        // An update starts from other discounts than those it sets.
        const QList<double> added = update ? QList<double>{20, 9, 8, 6} : rates;
        // For an update row the line is first added with 20, 9, 8 and 6, so the stored rates can
        // only match when the update replaced all four; SepetGuncelle must turn 9, 8 and 6 into
        // zeros.
        QCOMPARE(call(port, "SepetEkle2", manager, carino, stokno, "", "", 2.0, 20.0, 500.0,
                      added[0], manager.FSirano, 0, added[1], added[2], added[3])
                     ->integer(0),
                 1);
    }
    if (update) {
        const auto basket = list(port, "SepetVer2", carino);
        const int r = rowOf(*basket, "STOKNO", stokno);
        QVERIFY(r >= 0);
        // The update names the line by the SIRANO read from the basket just written.
        const int line = int(num(*basket, r, "SIRANO"));
        const auto updated = method == "SepetGuncelle"
                                 ? call(port, "SepetGuncelle", manager, carino, stokno, "", "", 2.0,
                                        20.0, 500.0, rates[0], manager.FSirano, line)
                                 : call(port, "SepetGuncelle2", manager, carino, stokno, "", "",
                                        2.0, 20.0, 500.0, rates[0], manager.FSirano, line, rates[1],
                                        rates[2], rates[3]);
        QCOMPARE(updated->integer(0), 1);
    }
    // The basket is read before it is emptied, so even a failing comparison below leaves customer
    // 2003's basket empty for the next row.
    const auto basket = list(port, "SepetVer2", carino);
    call(port, "SepetHepsiniSil", manager);
    QCOMPARE(basket->rowCount(), 1);
    const QList<double> stored{dbl(*basket, 0, "INDIRIMORANI1"), dbl(*basket, 0, "INDIRIMORANI2"),
                               dbl(*basket, 0, "INDIRIMORANI3"), dbl(*basket, 0, "INDIRIMORANI4")};
    // The list comparison checks all four rates and their order at once.
    QCOMPARE(stored, rates);
}

// "Gönder" orders exactly the ticked lines: they leave the basket and become the order's
// lines with the same amounts; unticked lines stay; with nothing ticked nothing is stored.
void TestBusiness::orderMovesExactlyTheTickedLines()
{
    const quint16 port = m_server.port();
    const TSonucBilgisi s = session(port, QStringLiteral("PC-2004"));
    // Items 5, 6 and 7 with 1, 2 and 3 pieces; the price and discount arguments are 0, so the
    // amounts are the server's.
    for (const auto &[stokno, quantity] : {std::pair{5, 1.0}, {6, 2.0}, {7, 3.0}})
        call(port, "SepetEkle2", s, 2004, stokno, "", "", quantity, 20.0, 0.0, 0.0, s.FSirano, 0,
             0.0, 0.0, 0.0);
    auto basket = list(port, "SepetVer2", 2004);
    QCOMPARE(basket->rowCount(), 3);
    // ticked sums TUTAR of the lines left ticked, items 5 and 7; the stored order's total must
    // equal it.
    double ticked = 0;
    for (int r = 0; r < basket->rowCount(); ++r) {
        if (num(*basket, r, "STOKNO") == 6)
            call(port, "SepetSecimGuncelle", int(num(*basket, r, "SIRANO")), 0);
        else
            ticked += dbl(*basket, r, "TUTAR");
    }

    // The note "Acil lütfen" and cargo company 11, shown on the order as HIZLI KARGO, go with the
    // order; the boolean in the reply says whether an order was stored.
    const auto placed = call(port, "SiparisKaydet", s, 2004, 2, 1, "Acil lütfen", s.FSirano, 11);
    QVERIFY(placed->boolean(0));
    basket = list(port, "SepetVer2", 2004);
    QCOMPARE(basket->rowCount(), 1);
    QCOMPARE(num(*basket, 0, "STOKNO"), 6);

    // One order is listed for 2004, so its IDNO is the order just placed.
    const auto orders = list(port, "OncekiSiparisler", 2004);
    QCOMPARE(orders->rowCount(), 1);
    const int orderNo = int(num(*orders, 0, "IDNO"));
    // The reply names the order stored, beside its result.
    QCOMPARE(placed->members().value("siparisno"), qint64(orderNo));
    QCOMPARE(dbl(*orders, 0, "TUTAR"), ticked);
    QCOMPARE(txt(*orders, 0, "DURUM"), QStringLiteral("Sipariş Alındı"));
    QCOMPARE(txt(*orders, 0, "KARGOADI"), QStringLiteral("HIZLI KARGO"));

    // SiparisAyrintisi2 takes the customer and the order number; the order holds lines for items 5
    // and 7 only.
    const auto lines = table(*call(port, "SiparisAyrintisi2", 2004, orderNo), 0);
    QCOMPARE(lines->rowCount(), 2);
    QVERIFY(rowOf(*lines, "STOKNO", 5) >= 0 && rowOf(*lines, "STOKNO", 7) >= 0);
    const int r7 = rowOf(*lines, "STOKNO", 7);
    // A new order line has nothing delivered, so KALAN equals MIKTAR: 3 of 3.
    QCOMPARE(dbl(*lines, r7, "MIKTAR"), 3.0);
    QCOMPARE(dbl(*lines, r7, "KALAN"), 3.0);
    QCOMPARE(dbl(*lines, r7, "TESLIMEDILEN"), 0.0);

    // The footer record is cast to TSiparisDipAyrinti and checked before use, so a reply of
    // another record type fails the test instead of being dereferenced.
    const auto footer = call(port, "SiparisAytintisiDip", 0, orderNo)->record(0);
    const auto *dip = dynamic_cast<const TSiparisDipAyrinti *>(footer.get());
    QVERIFY(dip);
    QCOMPARE(dip->FSizinMesaj, QStringLiteral("Acil lütfen"));
    QCOMPARE(dip->FKargo, QStringLiteral("HIZLI KARGO"));
    QCOMPARE(dip->FKargoCinsi, QStringLiteral("Kargo"));
    QCOMPARE(dip->FTeslimCinsi, QStringLiteral("Kargo ile"));
    // FVeren is the user name of the dealer who placed the order.
    QCOMPARE(dip->FVeren, QStringLiteral("B2004"));

    // Only an unticked line is left: nothing to order.
    QVERIFY(!call(port, "SiparisKaydet", s, 2004, 2, 1, "", s.FSirano, 11)->boolean(0));
    // The refused second order leaves the order count at 1 and item 6's line in the basket.
    QCOMPARE(list(port, "OncekiSiparisler", 2004)->rowCount(), 1);
    QCOMPARE(list(port, "SepetVer2", 2004)->rowCount(), 1);
}

// An order that fails half-way (here the second line cannot be written) stores nothing:
// no order, and the basket keeps every line, ticked as it was.
void TestBusiness::failedOrderStoresNothing()
{
    const quint16 port = m_server.port();
    const TSonucBilgisi s = session(port, QStringLiteral("PC-2005"));
    // Two ticked lines, items 5 and 6, one piece each.
    for (const int stokno : {5, 6})
        call(port, "SepetEkle2", s, 2005, stokno, "", "", 1.0, 20.0, 0.0, 0.0, s.FSirano, 0, 0.0,
             0.0, 0.0);

    // A company of another cargo type is refused before anything is written.
    QVERIFY(callError(port, "SiparisKaydet", s, 2005, 2, 1, "", s.FSirano, 21).contains(u"Kargo"));

    {
        // A direct connection to the same database adds a trigger that aborts inserting customer
        // 2005's item 6 order line, so the order fails after its first line is written; the store
        // closes at the end of the block, before the server is called again.
        SqlStore store(m_db);
        QSqlQuery q(store.db());
        // testingOnPostgres picks the dialect: PostgreSQL needs a trigger function and then a
        // trigger that executes it, SQLite takes the condition and RAISE(ABORT) in one statement.
        const QStringList statements
            = testingOnPostgres()
                  ? QStringList{QStringLiteral(
                                    "CREATE FUNCTION fail_second_line() RETURNS trigger "
                                    "LANGUAGE plpgsql AS $$ BEGIN "
                                    "IF NEW.carino = 2005 AND NEW.stokno = 6 THEN "
                                    "RAISE EXCEPTION 'test'; END IF; RETURN NEW; END $$"),
                                QStringLiteral("CREATE TRIGGER fail_second_line BEFORE INSERT ON "
                                               "order_lines FOR EACH ROW "
                                               "EXECUTE FUNCTION fail_second_line()")}
                  : QStringList{
                      QStringLiteral("CREATE TRIGGER fail_second_line BEFORE INSERT ON order_lines "
                                     "WHEN NEW.carino = 2005 AND NEW.stokno = 6 BEGIN "
                                     "SELECT RAISE(ABORT, 'test'); END")};
        // Each statement runs on its own; a failing one is named in the failure message.
        for (const QString &statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(statement));
    }
    // The order call now ends in an error, and no order for 2005 is listed afterwards.
    QVERIFY(!callError(port, "SiparisKaydet", s, 2005, 2, 1, "", s.FSirano, 11).isEmpty());
    QCOMPARE(list(port, "OncekiSiparisler", 2005)->rowCount(), 0);
    auto basket = list(port, "SepetVer2", 2005);
    QCOMPARE(basket->rowCount(), 2);
    // Both lines are still there and still ticked: SEC 1 + 1 = 2, as an unticked line reads 0.
    QCOMPARE(num(*basket, 0, "SEC") + num(*basket, 1, "SEC"), 2);

    {
        SqlStore store(m_db);
        QSqlQuery q(store.db());
        // DROP TRIGGER names the table on PostgreSQL only.
        QVERIFY(q.exec(testingOnPostgres()
                           ? QStringLiteral("DROP TRIGGER fail_second_line ON order_lines")
                           : QStringLiteral("DROP TRIGGER fail_second_line")));
    }
    // With the trigger gone, the same call stores the order with both lines and empties the
    // basket.
    QVERIFY(call(port, "SiparisKaydet", s, 2005, 2, 1, "", s.FSirano, 11)->boolean(0));
    QCOMPARE(list(port, "SepetVer2", 2005)->rowCount(), 0);
    const auto orders = list(port, "OncekiSiparisler", 2005);
    QCOMPARE(orders->rowCount(), 1);
    QCOMPARE(table(*call(port, "SiparisAyrintisi2", 2005, int(num(*orders, 0, "IDNO"))), 0)
                 ->rowCount(),
             2);
}

// The three changes of an open balance: a new remaining quantity, a new price and discount
// (sales managers only), and deleting it; the line must be named exactly.
void TestBusiness::balanceChanges()
{
    const quint16 port = m_server.port();
    // Dealer 2007 has two open balances, items 5 and 6.
    const TSonucBilgisi dealer = session(port, QStringLiteral("PC-2007"));
    auto balances = list(port, "BakiyelerVer2", 2007);
    QCOMPARE(balances->rowCount(), 2);
    const int r5 = rowOf(*balances, "STOK_STOKNO", 5);
    // Worked: 10 ordered, 6 delivered, 4 still to come.
    QCOMPARE(dbl(*balances, r5, "MIKTAR"), 10.0);
    QCOMPARE(dbl(*balances, r5, "TESLIMEDILEN"), 6.0);
    QCOMPARE(dbl(*balances, r5, "KALAN"), 4.0);
    // STOKHAR_NO is the order line's id, used as order_lines.id in the UPDATEs below, and SIRANO
    // the basket line number; the balance calls need both.
    const int line5 = int(num(*balances, r5, "STOKHAR_NO"));
    const int basket5 = int(num(*balances, r5, "SIRANO"));
    // firstPrice is kept to show later that the price changes leave ILKFIYAT as it was.
    const double firstPrice = dbl(*balances, r5, "ILKFIYAT");
    const int r6 = rowOf(*balances, "STOK_STOKNO", 6);
    const int line6 = int(num(*balances, r6, "STOKHAR_NO"));
    const int basket6 = int(num(*balances, r6, "SIRANO"));

    // Setting the remaining quantity to 2 lowers the ordered quantity with it: 6 delivered + 2
    // remaining = 8, and TUTAR becomes 8 times the unit price.
    QCOMPARE(call(port, "BakiyeDegistir", dealer, 5, basket5, line5, 2.0, 2.0, "x")->integer(0), 1);
    balances = list(port, "BakiyelerVer2", 2007);
    // The list is read anew, so the line is found again by its id.
    int r = rowOf(*balances, "STOKHAR_NO", line5);
    QCOMPARE(dbl(*balances, r, "KALAN"), 2.0);
    QCOMPARE(dbl(*balances, r, "MIKTAR"), 8.0);
    QCOMPARE(dbl(*balances, r, "TUTAR"), 8 * dbl(*balances, r, "BIRIMFIYAT"));

    // The wrong basket line number, a balance of 0: refused, nothing changes.
    QVERIFY(!callError(port, "BakiyeDegistir", dealer, 5, basket5 + 1000, line5, 3.0, 3.0, "x")
                 .isEmpty());
    // A remaining quantity of 0 is refused like the wrong basket line number.
    QVERIFY(!callError(port, "BakiyeDegistir", dealer, 5, basket5, line5, 0.0, 0.0, "x").isEmpty());
    // A dealer may lower what is still to come, not raise it (nor take half a piece); his
    // representative may raise it.
    QVERIFY(callError(port, "BakiyeDegistir", dealer, 5, basket5, line5, 1000.0, 1000.0, "x")
                .contains(QStringLiteral("yalnızca azaltabilirsiniz")));
    // 1.5 is refused as not a whole number of pieces.
    QVERIFY(callError(port, "BakiyeDegistir", dealer, 5, basket5, line5, 1.5, 1.5, "x")
                .contains(QStringLiteral("tam sayı")));
    {
        // FCARINO points the representative's session at customer 2007; he raises the remaining
        // quantity from 2 to 3, then sets it back to 2, the value the checks below start from.
        TSonucBilgisi representative = session(port, QStringLiteral("PC-TEMSILCI"));
        representative.FCARINO = 2007;
        QCOMPARE(call(port, "BakiyeDegistir", representative, 5, basket5, line5, 3.0, 3.0, "x")
                     ->integer(0),
                 1);
        QCOMPARE(dbl(*list(port, "BakiyelerVer2", 2007), r, "KALAN"), 3.0);
        QCOMPARE(call(port, "BakiyeDegistir", representative, 5, basket5, line5, 2.0, 2.0, "x")
                     ->integer(0),
                 1);
    }
    // A dealer asking for a price change gets an error naming "yetki", and the remaining quantity
    // is still 2 afterwards.
    QVERIFY(
        callError(port, "BakiyeFiyatDegistir", dealer, 0, basket5, line5, 8.0, 8.0, "x", 12.5, 10.0)
            .contains(u"yetki"));
    QCOMPARE(dbl(*list(port, "BakiyelerVer2", 2007), r, "KALAN"), 2.0);

    TSonucBilgisi manager = session(port, QStringLiteral("PC-YONETICI"));
    manager.FCARINO = 2007;
    // Worked: a price of 12.5 less 10 % is 11.25 a piece, and 8 pieces make NETTUTAR 90.
    QCOMPARE(call(port, "BakiyeFiyatDegistir", manager, 0, basket5, line5, 8.0, 8.0, "x", 12.5, 10.0)
                 ->integer(0),
             1);
    balances = list(port, "BakiyelerVer2", 2007);
    r = rowOf(*balances, "STOKHAR_NO", line5);
    QCOMPARE(dbl(*balances, r, "BIRIMFIYAT"), 12.5);
    QCOMPARE(dbl(*balances, r, "INDIRIMORANI1"), 10.0);
    QCOMPARE(dbl(*balances, r, "NETBIRIMFIYAT"), 11.25);
    QCOMPARE(dbl(*balances, r, "NETTUTAR"), 90.0);
    // The call carries the first rate only: the line's further rates stay as they were.
    {
        SqlStore store(m_db);
        QSqlQuery q(store.db());
        // The UPDATE writes a second rate straight into the stored line, outside the server, to
        // see whether a price change keeps it.
        QVERIFY(q.exec(QStringLiteral("UPDATE order_lines SET ind2 = 5 WHERE id = %1").arg(line5)));
    }
    // With price 20 and first rate 10 the net is 20 × 0.9 × 0.95 = 17.1, which holds only if the 5
    // % second rate was kept.
    QCOMPARE(call(port, "BakiyeFiyatDegistir", manager, 0, basket5, line5, 8.0, 8.0, "x", 20.0, 10.0)
                 ->integer(0),
             1);
    balances = list(port, "BakiyelerVer2", 2007);
    r = rowOf(*balances, "STOKHAR_NO", line5);
    QCOMPARE(dbl(*balances, r, "INDIRIMORANI2"), 5.0);
    QCOMPARE(dbl(*balances, r, "NETBIRIMFIYAT"), 17.1); // 20 less 10 %, less 5 %
    {
        SqlStore store(m_db);
        QSqlQuery q(store.db());
        // The second rate goes back to 0 and the price back to 12.5, leaving the line as it was
        // before the 20.
        QVERIFY(q.exec(QStringLiteral("UPDATE order_lines SET ind2 = 0 WHERE id = %1").arg(line5)));
    }
    QCOMPARE(call(port, "BakiyeFiyatDegistir", manager, 0, basket5, line5, 8.0, 8.0, "x", 12.5, 10.0)
                 ->integer(0),
             1);
    // balances was read after the change to 20, and its first price still equals the one read
    // before any change.
    QCOMPARE(dbl(*balances, r, "ILKFIYAT"), firstPrice);

    // BakiyeDuzenle on item 6's line removes that open balance, so one balance row is left.
    QCOMPARE(call(port, "BakiyeDuzenle", dealer, 6, basket6, line6, 4.0, 4.0, "x")->integer(0), 1);
    balances = list(port, "BakiyelerVer2", 2007);
    QCOMPARE(balances->rowCount(), 1);
    // TumSiparislerVer for item 6 still lists the order line, with nothing remaining; with 0 as
    // the item it lists two lines.
    const auto movements = table(*call(port, "TumSiparislerVer", 2007, 6), 0);
    QCOMPARE(movements->rowCount(), 1);
    QCOMPARE(dbl(*movements, 0, "KALAN"), 0.0);
    QCOMPARE(table(*call(port, "TumSiparislerVer", 2007, 0), 0)->rowCount(), 2);
}

// The statement lists every movement in date order with a running balance (B owes,
// A in credit); the invoice behind a line adds up to its debit; a card collection has
// its receipt.
void TestBusiness::statementAndDocuments()
{
    const quint16 port = m_server.port();
    session(port, QStringLiteral("PC-2002"));
    const auto rows = list(port, "CariEkstreVer", 2002);
    // Five movements for 2002; the arrays below give each row's expected type, debit, credit and
    // running balance.
    QCOMPARE(rows->rowCount(), 5);
    const QStringList types{QStringLiteral("Devir Fişi"), QStringLiteral("Satış Faturası"),
                            QStringLiteral("Tahsilat"), QStringLiteral("Tahsilat"),
                            QStringLiteral("Tediye")};
    const double debit[] = {1000, 1014, 0, 0, 50};
    const double credit[] = {0, 0, 500, 300, 0};
    // Worked: 1000, + 1014 = 2014, − 500 = 1514, − 300 = 1214, + 50 = 1264; every balance is owed,
    // so D reads "B" in each row.
    const double running[] = {1000, 2014, 1514, 1214, 1264};
    QDate previous;
    for (int r = 0; r < rows->rowCount(); ++r) {
        QCOMPARE(txt(*rows, r, "TURADI"), types[r]);
        QCOMPARE(dbl(*rows, r, "BORC"), debit[r]);
        QCOMPARE(dbl(*rows, r, "ALACAK"), credit[r]);
        QCOMPARE(dbl(*rows, r, "BAKIYE"), running[r]);
        QCOMPARE(txt(*rows, r, "D"), QStringLiteral("B"));
        // TARIH is a day count; fromDayCount turns it back into a date to check that the rows
        // never go back in time.
        const QDate date = fromDayCount(dbl(*rows, r, "TARIH")).date();
        QVERIFY(!previous.isValid() || previous <= date);
        previous = date;
    }
    // CariDurumVer gives the final balance as text with two decimals.
    QCOMPARE(call(port, "CariDurumVer", 2002)->string(0), QStringLiteral("1264.00"));

    // Row 1 is the sales invoice; its IDNO opens the invoice.
    const int invoice = int(num(*rows, 1, "IDNO"));
    const auto lines = table(*call(port, "FaturaGetir", 2002, invoice), 0);
    QCOMPARE(lines->rowCount(), 2);
    double net = 0;
    for (int r = 0; r < lines->rowCount(); ++r)
        net += dbl(*lines, r, "STOKHAR_NETTLTUTAR");
    // The two lines' net amounts add up to 845; FaturaAltGetir's totals add 20 % VAT: 845 + 169 =
    // 1014, the invoice's debit in the statement.
    QCOMPARE(net, 845.0);
    const auto totals = table(*call(port, "FaturaAltGetir", invoice), 0);
    QCOMPARE(dbl(*totals, 0, "MATRAH"), 845.0);
    QCOMPARE(dbl(*totals, 0, "KDVTUTAR"), 169.0);
    QCOMPARE(dbl(*totals, 0, "KDVDAHIL"), 1014.0);
    // Even the manager, who reaches both customers, gets an invoice only with its own customer.
    QVERIFY(callErrorWithToken(port, sessionTokenFor(port, QStringLiteral("PC-YONETICI")),
                               "FaturaGetir", 2001, invoice)
                .contains(u"Fatura"));

    // Rows 2 and 3 are the two collections: the cash one has no receipt (0), the card one a
    // positive receipt number.
    const int cash = int(num(*rows, 2, "IDNO"));
    const int card = int(num(*rows, 3, "IDNO"));
    QCOMPARE(call(port, "SanalposSiranoVer", cash)->integer(0), 0);
    const int receipt = call(port, "SanalposSiranoVer", card)->integer(0);
    QVERIFY(receipt > 0);
    const auto entries = table(*call(port, "Tahsilat", card), 0);
    QCOMPARE(entries->rowCount(), 1);
    QCOMPARE(txt(*entries, 0, "Cins"), QStringLiteral("Kredi Kartı"));
    QCOMPARE(dbl(*entries, 0, "Tutar"), 300.0);
    // The reply carries the PDF bytes as stream 1 and their count as value 0, which must agree; a
    // missing stream becomes an empty array and fails the %PDF check.
    const auto pdf = call(port, "SAnalPosPdfVer", receipt, Out());
    const QByteArray bytes = pdf->stream(1).value_or(QByteArray());
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(pdf->int64(0), qint64(bytes.size()));
    // A receipt number that does not exist is refused.
    QVERIFY(!callError(port, "SAnalPosPdfVer", receipt + 1000, Out()).isEmpty());

    // A period opens with the balance carried from before it.
    const QDate from = Fixture::statementStart().addDays(3);
    // Worked: the period starts three days after the statement start; its first row debits 2014 =
    // 1000 + 1014, the two earlier movements carried as one, then the three later movements
    // follow, so 4 rows ending on the same 1264.
    const auto period = table(*call(port, "CariEkstreVer2", 2002, day(from),
                                    day(QDate::currentDate())),
                              0);
    QCOMPARE(period->rowCount(), 4);
    QCOMPARE(dbl(*period, 0, "BORC"), 2014.0);
    QCOMPARE(dbl(*period, period->rowCount() - 1, "BAKIYE"), 1264.0);
}

// BuyukGetir answers the user registered for the computer; an unknown computer is a
// request form, unless the server runs in demo mode, where it becomes the demo dealer.
void TestBusiness::userLookup_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("version");

    // FMusteriTipi is 0 for a dealer and 1 for the representative; an unknown computer also reads
    // 1, with FVarmi false.
    QTest::newRow("dealer") << "PC-2001" << false << true << "B2001" << 1 << 0 << 2;
    QTest::newRow("representative") << "PC-TEMSILCI" << false << true << "TEMSILCI" << 1 << 1 << 2;
    QTest::newRow("inactive user") << "PC-PASIF" << false << true << "PASIF" << 0 << 0 << 2;
    // An unknown or deactivated computer is not known to the main server and gets an empty name.
    QTest::newRow("unknown computer") << "YENI-PC-1" << false << false << "" << 0 << 1 << 2;
    QTest::newRow("deactivated computer") << "PC-KAPALI" << false << false << "" << 0 << 1 << 2;
    // The demo server registers an unknown computer as the DEMO user and reports version 3, the
    // value it was started with.
    QTest::newRow("unknown computer, demo") << "YENI-PC-2" << true << true << "DEMO" << 1 << 0 << 3;
    // Demo mode does not turn a deactivated computer into the demo user.
    QTest::newRow("deactivated computer, demo")
        << "PC-KAPALI" << true << false << "" << 0 << 1 << 3;
    // The demo registration lasts: the other server now knows the computer too.
    QTest::newRow("registered by the demo")
        << "YENI-PC-2" << false << true << "DEMO" << 1 << 0 << 2;
    // These two rows depend on running after the rows above: YENI-PC-2 was registered by the demo
    // server, while YENI-PC-1 was only looked up on the main one.
    QTest::newRow("not registered without demo")
        << "YENI-PC-1" << false << false << "" << 0 << 1 << 2;
}

void TestBusiness::userLookup()
{
    QFETCH(QString, computer);
    QFETCH(bool, demo);
    // demo picks the server that answers; session returns the TSonucBilgisi record it got.
    const TSonucBilgisi s = session(demo ? m_demoServer.port() : m_server.port(), computer);
    QTEST(s.FVarmi, "known");
    QTEST(s.FADI, "name");
    QTEST(s.FAKTIF, "active");
    QTEST(s.FMusteriTipi, "type");
    QTEST(s.FVersion, "version");
    QCOMPARE(s.FBILGISAYARID, computer);
    QVERIFY(s.FSIFRE.isEmpty()); // the password stays on the server
}

// The reports and the receipts are PDF files; only staff get reports.
void TestBusiness::reportsArePdfs_data()
{
    // report is passed twice to RaporGetir; rep is a representative's name or "."; pdf says
    // whether a PDF or an error is expected.
    QTest::addColumn<int>("report");
    QTest::addColumn<int>("carino");
    QTest::addColumn<QString>("rep");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("pdf");

    QTest::newRow("customer summary") << 6 << 2002 << "TEST TEMSİLCİ 2"
                                      << "YONETICI" << true;
    // With carino 0 and "." the receivables report covers every customer.
    QTest::newRow("receivables, all") << 6 << 0 << "."
                                      << "YONETICI" << true;
    QTest::newRow("receivables, a representative") << 6 << 0 << "TEMSILCI"
                                                   << "TEMSILCI" << true;
    QTest::newRow("purchases and sales") << 7 << 2002 << "TEST TEMSİLCİ 2"
                                         << "YONETICI" << true;
    // Refused: report 9, a dealer asking, and a representative name the server does not know.
    QTest::newRow("unknown report") << 9 << 2002 << "."
                                    << "YONETICI" << false;
    QTest::newRow("dealer") << 6 << 2002 << "."
                            << "B2002" << false;
    QTest::newRow("unknown representative") << 6 << 0 << "KİMSE"
                                            << "YONETICI" << false;
}

void TestBusiness::reportsArePdfs()
{
    QFETCH(int, report);
    QFETCH(int, carino);
    QFETCH(QString, rep);
    QFETCH(QString, user);
    QFETCH(bool, pdf);
    SqlStore store(m_db);
    // The user id is read from the database directly; the result is dereferenced, so every user in
    // the rows must exist.
    const int userId = store.userByName(user)->id;
    // The user asks from his own computer.
    session(m_server.port(), QStringLiteral("PC-") + (user.startsWith(u'B') ? user.mid(1) : user));
    // The period runs from the fixture's statement start to today, as day counts.
    const double from = day(Fixture::statementStart());
    const double to = day(QDate::currentDate());
    // A refusal row only checks that an error comes back.
    if (!pdf) {
        QVERIFY(!callError(m_server.port(), "RaporGetir", report, report, userId, carino, rep, from,
                           to, Out())
                     .isEmpty());
        return;
    }
    const auto reply = call(m_server.port(), "RaporGetir", report, report, userId, carino, rep,
                            from, to, Out());
    // As with the receipt, value 0 must equal the length of the bytes in stream 1.
    const QByteArray bytes = reply->stream(1).value_or(QByteArray());
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(reply->int64(0), qint64(bytes.size()));
}

// The tabular reports cover the period and the user's customers.
void TestBusiness::tabularReports()
{
    const quint16 port = m_server.port();
    const TSonucBilgisi manager = session(port, QStringLiteral("PC-YONETICI"));
    const double from = day(Fixture::statementStart());
    const double to = day(QDate::currentDate());
    // TST-0001 must show 8 pieces sold in the period across the manager's customers.
    const auto sold = table(*call(port, "RaporEnCokSatilanStoklar", manager, from, to), 0);
    int r = -1;
    for (int row = 0; row < sold->rowCount(); ++row) {
        if (txt(*sold, row, "KOD") == QLatin1String("TST-0001"))
            r = row;
    }
    QVERIFY(r >= 0);
    QCOMPARE(dbl(*sold, r, "MIKTAR"), 8.0);
    const auto orders = table(*call(port, "RaporAlinanSiparisler", manager, from, to), 0);
    QVERIFY(orders->rowCount() >= 2);
    // A representative's report holds his own customers' orders only.
    const TSonucBilgisi rep = session(port, QStringLiteral("PC-TEMSILCI"));
    const auto own = table(*call(port, "RaporAlinanSiparisler", rep, from, to), 0);
    // The representative's list is the manager's less one order and has no row for 2002, whose
    // representative is another.
    QCOMPARE(own->rowCount(), orders->rowCount() - 1);
    QCOMPARE(rowOf(*own, "CARINO", 2002), -1);
    // Dealers get no reports, whatever they send.
    const TSonucBilgisi dealer = session(port, QStringLiteral("PC-2002"));
    // With a dealer's session record both report methods answer with an error.
    QVERIFY(!callError(port, "RaporAlinanSiparisler", dealer, from, to).isEmpty());
    QVERIFY(!callError(port, "RaporEnCokSatilanStoklar", dealer, from, to).isEmpty());
}

// Several clients at once: each with its own basket, and several on one basket. Nothing
// is lost: every line arrives, the quantities of one item add up.
void TestBusiness::concurrentBasketsLoseNothing()
{
    const quint16 port = m_server.port();
    // Failures inside the worker threads are caught as exceptions, counted and collected, and
    // reported from the test thread after the joins; the mutex guards the shared list of messages.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    QStringList errors;
    QMutex errorsMutex;
    // guarded wraps work so that any std::exception becomes a counted failure with its message;
    // the inner lambda holds the counters by reference, which stays valid because every thread is
    // joined before they go out of scope.
    auto guarded = [&](std::function<void()> work) {
        return [&, work] {
            try {
                work();
            } catch (const std::exception &e) {
                ++failures;
                QMutexLocker lock(&errorsMutex);
                errors << QString::fromUtf8(e.what());
            }
        };
    };
    // Customers 2011 to 2014 each fill their own basket with items 5 to 24 in their own thread: 20
    // lines each.
    for (int carino = 2011; carino <= 2014; ++carino) {
        threads.emplace_back(guarded([port, carino] {
            const TSonucBilgisi s = session(port, QStringLiteral("PC-%1").arg(carino));
            for (int stokno = 5; stokno < 25; ++stokno)
                call(port, "SepetEkle2", s, carino, stokno, "", "", 1.0, 20.0, 0.0, 0.0, s.FSirano,
                     0, 0.0, 0.0, 0.0);
        }));
    }
    // Four clients share customer 2015: each adds item 30 ten times and five items of its own, 31
    // + client × 5 + n, so client 0 adds 31 to 35 and client 3 adds 46 to 50.
    for (int client = 0; client < 4; ++client) {
        threads.emplace_back(guarded([port, client] {
            const TSonucBilgisi s = session(port, QStringLiteral("PC-2015"));
            for (int n = 0; n < 10; ++n) {
                call(port, "SepetEkle2", s, 2015, 30, "", "", 1.0, 20.0, 0.0, 0.0, s.FSirano, 0,
                     0.0, 0.0, 0.0);
                if (n < 5)
                    call(port, "SepetEkle2", s, 2015, 31 + client * 5 + n, "", "", 1.0, 20.0, 0.0,
                         0.0, s.FSirano, 0, 0.0, 0.0, 0.0);
            }
        }));
    }
    // Every thread is joined before the baskets are read.
    for (std::thread &t : threads)
        t.join();
    QVERIFY2(failures == 0, qPrintable(errors.join(u'\n')));
    for (int carino = 2011; carino <= 2014; ++carino)
        QCOMPARE(list(port, "SepetVer2", carino)->rowCount(), 20);
    const auto shared = list(port, "SepetVer2", 2015);
    // Worked: 4 × 5 = 20 distinct items plus item 30 make 21 rows, and item 30 holds 4 × 10 = 40
    // pieces.
    QCOMPARE(shared->rowCount(), 21);
    QCOMPARE(dbl(*shared, rowOf(*shared, "STOKNO", 30), "MIKTAR"), 40.0);
}

// Bad input gets a clear Turkish refusal and leaves nothing behind.
void TestBusiness::badInputIsRefused_data()
{
    // Each row holds a callable that makes one refused call on the given port and returns its
    // error text, and the words the error must contain.
    QTest::addColumn<std::function<QString(quint16)>>("attempt");
    QTest::addColumn<QString>("expected");

    // Every dealer row works as PC-2016, whose basket badInputIsRefused checks stays empty.
    auto dealer = [](quint16 port) { return session(port, QStringLiteral("PC-2016")); };
    // Only the manager reaches every customer number, so he meets the unknown ones.
    auto manager = [](quint16 port) { return session(port, QStringLiteral("PC-YONETICI")); };
    // 100000 characters, long enough for the rows that expect an "en fazla" refusal.
    const QString huge(100000, u'A');
    QTest::newRow("unknown customer, basket")
        << std::function<QString(quint16)>([manager](quint16 port) {
               manager(port);
               return callError(port, "SepetVer2", 999999);
           })
        << "Cari hesap bulunamadı";
    QTest::newRow("unknown customer, statement")
        << std::function<QString(quint16)>([manager](quint16 port) {
               manager(port);
               return callError(port, "CariEkstreVer", 999999);
           })
        << "Cari hesap bulunamadı";
    QTest::newRow("unknown customer, new items")
        << std::function<QString(quint16)>([manager](quint16 port) {
               manager(port);
               // A negative customer number is refused as an unknown customer too.
               return callError(port, "YenilerVer2", -5);
           })
        << "Cari hesap bulunamadı";
    QTest::newRow("unknown customer, adding")
        << std::function<QString(quint16)>([manager](quint16 port) {
               const TSonucBilgisi s = manager(port);
               return callError(port, "SepetEkle2", s, 999999, 5, "", "", 1.0, 20.0, 0.0, 0.0,
                                s.FSirano, 0, 0.0, 0.0, 0.0);
           })
        << "Cari hesap bulunamadı";
    // Dealer 2016 may not add to customer 2001's basket.
    QTest::newRow("another dealer's basket")
        << std::function<QString(quint16)>([dealer](quint16 port) {
               const TSonucBilgisi s = dealer(port);
               return callError(port, "SepetEkle2", s, 2001, 5, "", "", 1.0, 20.0, 0.0, 0.0,
                                s.FSirano, 0, 0.0, 0.0, 0.0);
           })
        << "yetkiniz yok";
    // A quantity of -4 is refused.
    QTest::newRow("negative quantity") << std::function<QString(quint16)>([dealer](quint16 port) {
        const TSonucBilgisi s = dealer(port);
        return callError(port, "SepetEkle2", s, 2016, 5, "", "", -4.0, 20.0, 0.0, 0.0, s.FSirano, 0,
                         0.0, 0.0, 0.0);
    }) << "Miktar";
    // Items counted in pieces come whole: a thousand-millionth or half of one is no quantity.
    for (const double quantity : {1e-9, 0.5, 2.25}) {
        // The row name carries the quantity, e.g. "piece quantity 0.5".
        QTest::newRow(qPrintable(QStringLiteral("piece quantity %1").arg(quantity)))
            << std::function<QString(quint16)>([dealer, quantity](quint16 port) {
                   const TSonucBilgisi s = dealer(port);
                   return callError(port, "SepetEkle2", s, 2016, 5, "", "", quantity, 20.0, 0.0,
                                    0.0, s.FSirano, 0, 0.0, 0.0, 0.0);
               })
            << "tam sayı";
    }
    // A NUL or a line break in a computer ID would make a look-alike of a real computer.
    for (const QChar control : {QChar(u'\0'), QChar(u'\n')}) {
        // The row name carries the character's code, 0 or 10; the ID sent is PC-2001 followed by
        // that character and an x.
        QTest::newRow(qPrintable(QStringLiteral("computer ID with U+%1").arg(control.unicode())))
            << std::function<QString(quint16)>([control](quint16 port) {
                   return callError(port, "BuyukGetir", QStringLiteral("PC-2001") + control + u'x');
               })
            << "geçersiz karakter";
    }
    QTest::newRow("unknown item") << std::function<QString(quint16)>([dealer](quint16 port) {
        const TSonucBilgisi s = dealer(port);
        return callError(port, "SepetEkle2", s, 2016, 999999, "", "", 1.0, 20.0, 0.0, 0.0,
                         s.FSirano, 0, 0.0, 0.0, 0.0);
    }) << "Stok bulunamadı";
    // A null record is sent where the session record belongs.
    QTest::newRow("no session record") << std::function<QString(quint16)>([](quint16 port) {
        return callError(port, "SepetEkle2", static_cast<const TransferRecord *>(nullptr), 2016, 5,
                         "", "", 1.0, 20.0, 0.0, 0.0, 1, 0, 0.0, 0.0, 0.0);
    }) << "Oturum bilgisi";
    QTest::newRow("huge search text")
        << std::function<QString(quint16)>([dealer, huge](quint16 port) {
               return callError(port, "StokAraGetir", huge, dealer(port));
           })
        << "en fazla";
    QTest::newRow("huge deletion note")
        << std::function<QString(quint16)>([dealer, huge](quint16 port) {
               return callError(port, "SepetSatirSil", dealer(port), 1, huge);
           })
        << "en fazla";
    // The body is two huge strings, 200000 characters.
    QTest::newRow("huge mail") << std::function<QString(quint16)>([huge](quint16 port) {
        return callError(port, "MailGonserCariNormal", "PC-2016", "Konu", "", "", "", "", "", "",
                         "", "", "", "", "", "", "", "", huge + huge);
    }) << "en fazla";
    QTest::newRow("huge subject") << std::function<QString(quint16)>([huge](quint16 port) {
        return callError(port, "MailGonserCari", "PC-2016", huge, "", "", "", "", "", "", "", "",
                         "", "", "", "", "", "");
    }) << "en fazla";
    // KIMSE is not the computer of any session, so its mail is refused; badInputIsRefused also
    // checks that no mail from KIMSE is queued.
    QTest::newRow("mail from an unregistered computer")
        << std::function<QString(quint16)>([](quint16 port) {
               return callError(port, "MailGonserCariNormal", "KIMSE", "Konu", "", "", "", "", "",
                                "", "", "", "", "", "", "", "", "", "metin");
           })
        << "oturum açılan bilgisayar";
    // 9 is not one of the order states CariSepetVer accepts.
    QTest::newRow("order state selector") << std::function<QString(quint16)>([](quint16 port) {
        return callError(port, "CariSepetVer", session(port, QStringLiteral("PC-YONETICI")), 9);
    }) << "Geçersiz";
    // The end day 46000 lies before the start day 46100.
    QTest::newRow("period ending before it starts") << std::function<QString(quint16)>(
        [](quint16 port) { return callError(port, "CariEkstreVer2", 2016, 46100.0, 46000.0); })
                                                    << "Bitiş tarihi";
    // 5 is an advert index past the last one.
    QTest::newRow("advert past the end") << std::function<QString(quint16)>([](quint16 port) {
        return callError(port, "AcilisREklamVer", 5);
    }) << "Reklam bulunamadı";
}

void TestBusiness::badInputIsRefused()
{
    QFETCH(std::function<QString(quint16)>, attempt);
    QFETCH(QString, expected);
    // error is the refusal text; QVERIFY2 prints it when it lacks the expected words.
    const QString error = attempt(m_server.port());
    QVERIFY2(error.contains(expected), qPrintable(error));
    // Nothing was stored for the dealer who tried.
    QCOMPARE(list(m_server.port(), "SepetVer2", 2016)->rowCount(), 0);
    // Reads the outbox straight from the database: no mail may be queued from PC-2016 or KIMSE.
    SqlStore store(m_db);
    for (const QueuedMail &m : store.outbox())
        QVERIFY(m.mail.computerId != QLatin1String("PC-2016")
                && m.mail.computerId != QLatin1String("KIMSE"));
}

// Mail to the distributor lands in the outbox with the customer's particulars as sent.
void TestBusiness::mailGoesToTheOutbox()
{
    const quint16 port = m_server.port();
    session(port, QStringLiteral("PC-2001"));
    // Called with 0 and the session's own computer ID; the record is cast to TMobilCariBilgisi and
    // checked before use.
    const auto info = call(port, "MobilCariBilgisiGetir", 0, "PC-2001")->record(0);
    const auto *customer = dynamic_cast<const TMobilCariBilgisi *>(info.get());
    QVERIFY(customer);
    QCOMPARE(customer->FCARIADI, QStringLiteral("TEST BAYİ 2001"));
    QCOMPARE(customer->FKULLANICIADI, QStringLiteral("B2001"));
    // Another computer's customer is not given by its ID.
    QVERIFY(callError(port, "MobilCariBilgisiGetir", 0, "KIMSE").contains(u"oturum açılan"));

    // The particulars read above are sent back as they came; the subject keeps its leading and
    // trailing spaces and the body its comma and quotes; the reply's integer is the id of the
    // queued mail.
    const int id = call(port, "MailGonserCariNormal", "PC-2001", " Sipariş hakkında ",
                        customer->FCARIADI, customer->FADRES1, "", customer->FILCE,
                        customer->FSEHIR, customer->FTEL1, "", customer->FVERGIDAIRESI,
                        customer->FVERGINO, "YETKİLİ", "B2001", "S2001", "b2001@test.com.tr", "",
                        "Merhaba,\"Teslim tarihi nedir?\"")
                       ->integer(0);
    QVERIFY(id > 0);
    SqlStore store(m_db);
    const QList<QueuedMail> outbox = store.outbox();
    // The mail is found by the id the call returned, as other mails may be queued too.
    const auto it = std::find_if(outbox.begin(), outbox.end(),
                                 [id](const QueuedMail &m) { return m.id == id; });
    QVERIFY(it != outbox.end());
    QCOMPARE(it->mail.subject, QStringLiteral(" Sipariş hakkında "));
    QCOMPARE(it->mail.body, QStringLiteral("Merhaba,\"Teslim tarihi nedir?\""));
    QCOMPARE(it->mail.carino, 2001);
    // kind records the method that queued the mail.
    QCOMPARE(it->mail.kind, QStringLiteral("MailGonserCariNormal"));
}

// Passwords travel in calls (the request form's "sifre") and in answers (the session
// record); the call log names methods and errors only, also when such a call fails.
void TestBusiness::logHoldsNoPassword()
{
    const quint16 port = m_server.port();
    // A distinctive password, so that any copy in the log or in the error text can be found by
    // search.
    const QString secret = QStringLiteral("GIZLI-Sifre-7351");
    // MailGonserCari takes the password right after the user name; the call succeeds with a
    // positive id.
    QVERIFY(call(port, "MailGonserCari", "PC-2001", "Başvuru", "FİRMA", "", "", "", "", "", "", "",
                 "", "YETKİLİ", "B2001", secret, "b2001@test.com.tr", "")
                ->integer(0)
            > 0);
    // The same call with a password over 100000 characters is refused for its length, and the
    // refusal must not quote the password.
    const QString refused = callError(port, "MailGonserCari", "PC-2001", "Başvuru", "", "", "", "",
                                      "", "", "", "", "", "", "B2001",
                                      secret + QString(100000, u'x'), "", "");
    QVERIFY2(refused.contains(QStringLiteral("en fazla")), qPrintable(refused));
    QVERIFY(!refused.contains(secret));
    // errors() returns the server's log, which names the method as TServerMethods1.MailGonserCari.
    const QString log = m_server.errors();
    QVERIFY(log.contains(QStringLiteral("TServerMethods1.MailGonserCari")));
    QVERIFY(!log.contains(secret));
    // S2001 is what mailGoesToTheOutbox sends in the password's position, so it must not appear in
    // the log either.
    QVERIFY(!log.contains(QStringLiteral("S2001")));
}

// Sales staff see their own customers: a representative those of his representative
// number, a manager all.
void TestBusiness::customersByState()
{
    const quint16 port = m_server.port();
    const TSonucBilgisi rep = session(port, QStringLiteral("PC-TEMSILCI"));
    const TSonucBilgisi manager = session(port, QStringLiteral("PC-YONETICI"));
    // An empty search text lists every customer the user may see: 16 for the manager, 15 for the
    // representative, who does not have 2002.
    const auto all = table(*call(port, "CariAra", manager, ""), 0);
    QCOMPARE(all->rowCount(), 16);
    const auto own = table(*call(port, "CariAra", rep, ""), 0);
    QCOMPARE(own->rowCount(), 15);
    QCOMPARE(rowOf(*own, "CARINO", 2002), -1);
    // A search text finds the one matching customer, with the representative, the balance of 1264
    // and state B that the statement showed.
    const auto found = table(*call(port, "CariAra", manager, "bayi 2002"), 0);
    QCOMPARE(found->rowCount(), 1);
    QCOMPARE(txt(*found, 0, "SATICISI"), QStringLiteral("TEST TEMSİLCİ 2"));
    QCOMPARE(dbl(*found, 0, "TLBAKIYE"), 1264.0);
    QCOMPARE(txt(*found, 0, "DURUM"), QStringLiteral("B"));

    // State 2 lists customers by order state, and 2004, who placed an order in
    // orderMovesExactlyTheTickedLines, must be among them.
    const auto received = table(*call(port, "CariSepetVer", manager, 2), 0);
    QVERIFY(rowOf(*received, "CARINO", 2004) >= 0);
    // TusSonuclariVer's record holds counts by state: exactly 2 shipped and at least 1 received.
    const auto counts = call(port, "TusSonuclariVer", manager)->record(0);
    const auto *tus = dynamic_cast<const TTusSonuclari *>(counts.get());
    QVERIFY(tus);
    QCOMPARE(tus->FSevkEdildi, 2);
    QVERIFY(tus->FAlindi >= 1);
    QVERIFY(call(port, "SepetSayisi", manager)->integer(0) >= 1);

    // Dealers get none of these, whatever they send.
    const TSonucBilgisi dealer = session(port, QStringLiteral("PC-2002"));
    // A dealer's session record gets an error from each of the four calls.
    QVERIFY(!callError(port, "CariAra", dealer, "").isEmpty());
    QVERIFY(!callError(port, "CariSepetVer", dealer, 2).isEmpty());
    QVERIFY(!callError(port, "TusSonuclariVer", dealer).isEmpty());
    QVERIFY(!callError(port, "SepetSayisi", dealer).isEmpty());
}

// The administration commands register and switch off users and computers; the running
// server sees the change at once.
void TestBusiness::administrationCommands()
{
    QString output;
    // TestServer::run returns the command's exit code and puts its printed output in output;
    // user-add creates YENI with type 3 for customer 2001.
    QCOMPARE(TestServer::run({QStringLiteral("--db"), m_db, QStringLiteral("user-add"),
                              QStringLiteral("--name"), QStringLiteral("YENI"),
                              QStringLiteral("--password"), QStringLiteral("GIZLI"),
                              QStringLiteral("--type"), QStringLiteral("3"),
                              QStringLiteral("--carino"), QStringLiteral("2001")},
                             &output),
             0);
    // computer-add ties computer PC-YENI to user YENI.
    QCOMPARE(TestServer::run({QStringLiteral("--db"), m_db, QStringLiteral("computer-add"),
                              QStringLiteral("PC-YENI"), QStringLiteral("YENI")}),
             0);
    // rememberPassword lets session() sign in as YENI with the password given to user-add.
    rememberPassword(QStringLiteral("YENI"), QStringLiteral("GIZLI"));
    // The running server sees the new user at once: known, named YENI, type 3.
    TSonucBilgisi s = session(m_server.port(), QStringLiteral("PC-YENI"));
    QVERIFY(s.FVarmi);
    QCOMPARE(s.FADI, QStringLiteral("YENI"));
    QCOMPARE(s.FMusteriTipi, 3);

    // As an administrator runs them against the service: the database named by its
    // configuration file.
    QTemporaryDir configDir;
    QFile config(configDir.filePath(QStringLiteral("mervak-server.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The configuration file gives a listen address and the database path, and user-list reads the
    // database from it instead of from --db.
    config.write("listen = 0.0.0.0:9090\ndb = " + m_db.toUtf8() + '\n');
    config.close();
    QCOMPARE(TestServer::run({QStringLiteral("--config"), config.fileName(),
                              QStringLiteral("user-list")},
                             &output),
             0);
    QVERIFY(output.contains(QLatin1String("YENI")));
    // After user-deactivate the computer is still known but FAKTIF reads 0; after
    // computer-deactivate it is not known at all.
    QCOMPARE(TestServer::run({QStringLiteral("--db"), m_db, QStringLiteral("user-deactivate"),
                              QStringLiteral("YENI")}),
             0);
    QCOMPARE(session(m_server.port(), QStringLiteral("PC-YENI")).FAKTIF, 0);
    QCOMPARE(TestServer::run({QStringLiteral("--db"), m_db, QStringLiteral("computer-deactivate"),
                              QStringLiteral("PC-YENI")}),
             0);
    QVERIFY(!session(m_server.port(), QStringLiteral("PC-YENI")).FVarmi);

    // Refusals: a name taken, a missing option, an unknown user.
    QCOMPARE(TestServer::run({QStringLiteral("--db"), m_db, QStringLiteral("user-add"),
                              QStringLiteral("--name"), QStringLiteral("YENI"),
                              QStringLiteral("--password"), QStringLiteral("X"),
                              QStringLiteral("--type"), QStringLiteral("0"),
                              QStringLiteral("--carino"), QStringLiteral("2001")}),
             1);
    // Exit code 1 marks a refusal, the name taken or the unknown user; 2 marks user-add without
    // --password, --type and --carino.
    QCOMPARE(TestServer::run({QStringLiteral("--db"), m_db, QStringLiteral("user-add"),
                              QStringLiteral("--name"), QStringLiteral("EKSIK")}),
             2);
    QCOMPARE(TestServer::run({QStringLiteral("--db"), m_db, QStringLiteral("computer-add"),
                              QStringLiteral("PC-X"), QStringLiteral("KIMSE")}),
             1);
}

// Keys given explicitly (the demo data, imports) leave the keys the database generates later
// above them, on either database.
void TestBusiness::generatedKeysFollowGivenOnes()
{
    // A new database of its own, so its keys start from nothing.
    SqlStore store(testDatabase(m_dir.filePath(QStringLiteral("keys.db"))));
    // The given key 7 is kept, and a key of 0 lets the database choose, which gives 8.
    QCOMPARE(store.addSalesRep({7, QStringLiteral("VERİLEN"), QString(), QString()}), 7);
    QCOMPARE(store.addSalesRep({0, QStringLiteral("ÜRETİLEN"), QString(), QString()}), 8);

    Customer given;
    given.carino = 500;
    given.code = QStringLiteral("120.500");
    given.name = QStringLiteral("VERİLEN NO");
    // Likewise customer number 500 is kept and the next generated one is 501.
    QCOMPARE(store.addCustomer(given), 500);
    Customer generated;
    generated.code = QStringLiteral("120.X");
    generated.name = QStringLiteral("ÜRETİLEN NO");
    QCOMPARE(store.addCustomer(generated), 501);

    Item item;
    item.stokno = 40;
    item.code = QStringLiteral("VERILEN-40");
    item.name = QStringLiteral("VERİLEN STOK");
    item.listPrice = 10;
    item.addedOn = QDate::currentDate();
    // next copies item and clears stokno, so the two differ only in number and code.
    Item next = item;
    next.stokno = 0;
    next.code = QStringLiteral("URETILEN");
    // Two calls, so the generated number is chosen after the given 40 is stored; 41 must follow
    // it.
    store.addItems({item});
    store.addItems({next});
    QSqlQuery q(store.db());
    // The generated number is read straight from the items table by its code.
    QVERIFY(q.exec(QStringLiteral("SELECT stokno FROM items WHERE code = 'URETILEN'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 41);
}
