// SPDX-License-Identifier: LicenseRef-Mervak
// The demo distributor as the client sees it: the same numbers in every list, pictures
// and banners that decode, and the web pages.
#include "tst_demoserver.h"

#include "remote/displayformat.h"
#include "store/sqlstore.h"
#include "web/webserver.h"

#include "support/testdatabase.h"

#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Mervak;
using namespace Mervak::Test;

namespace {

// Item count given to demo-generate. generatorIsDeterministic builds its second database with the
// same count, and its dumps only match if the counts agree.
constexpr int DemoItems = 400;

// Reads a cell by column name, not by position. num and txt below do the same for integers and
// text.
double dbl(const DataSet &d, int row, const char *name)
{
    return d.doubleAt(row, d.fieldIndex(QLatin1String(name)));
}
qint64 num(const DataSet &d, int row, const char *name)
{
    return d.intAt(row, d.fieldIndex(QLatin1String(name)));
}
QString txt(const DataSet &d, int row, const char *name)
{
    return d.stringAt(row, d.fieldIndex(QLatin1String(name)));
}

// Status stays 0 when the reply carries no HTTP status code.
struct HttpReply
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Sends one request to the local web server and blocks in a private event loop until the reply has
// finished. A null form means GET, and any other form is posted as URL-encoded fields.
HttpReply http(quint16 port, const QString &path, const QByteArray &form = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    QNetworkReply *reply = nullptr;
    // The test is isNull, not isEmpty: an empty but non-null QByteArray would still be sent as a
    // POST with an empty body.
    if (form.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = manager.post(request, form);
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpReply out;
    // The status attribute is missing when no HTTP answer arrived, and it then converts to 0.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    out.body = reply->readAll();
    reply->deleteLater();
    return out;
}

// Calls a method that takes only the customer number and returns the first table of its reply.
std::unique_ptr<DataSet> list(quint16 port, const char *method, int carino)
{
    return table(*call(port, method, carino), 0);
}

// The rows of a query, as text, to compare two databases.
QStringList dump(const QString &database, const QString &statement)
{
    // Turns each row into its cells as text joined by '|'. Two databases then compare as plain
    // string lists, row by row and in query order.
    QStringList rows;
    {
        Server::SqlStore store(database);
        QSqlQuery q(store.db());
        q.exec(statement);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << q.value(c).toString();
            rows << cells.join(u'|');
        }
    }
    return rows;
}

} // namespace

// Generates the demo distributor with DemoItems items, then starts the shared server with --demo.
// cardPaymentPage needs that mode for its simulated payment, and the web tests need the HTTP port
// checked here.
void TestDemoServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = testDatabase(m_dir.filePath(QStringLiteral("demo.db")));
    QString output;
    QCOMPARE(TestServer::run({QStringLiteral("--db"), m_db, QStringLiteral("demo-generate"),
                              QStringLiteral("--items"), QString::number(DemoItems)},
                             &output),
             0);
    m_server.setDatabase(m_db);
    QVERIFY2(m_server.start({QStringLiteral("--demo")}), qPrintable(m_server.errors()));
    QVERIFY(m_server.httpPort() > 0);
}

void TestDemoServer::cleanupTestCase()
{
    m_server.stop();
}

// Demo users of every type sign in with their name as password, as the README says.
void TestDemoServer::demoUsersOfEveryType_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    // Each DEMO-TIPn computer signs in as a different customer type n, from 0 to 4. A computer
    // that is not known, such as the last row, falls back to the DEMO dealer of type 0.
    QTest::newRow("dealer") << "DEMO-TIP0"
                            << "DEMO" << 0;
    QTest::newRow("representative") << "DEMO-TIP1"
                                    << "TEMSILCI" << 1;
    QTest::newRow("manager") << "DEMO-TIP2"
                             << "YONETICI" << 2;
    QTest::newRow("dealer without status") << "DEMO-TIP3"
                                           << "BAYI3" << 3;
    QTest::newRow("dealer without campaigns") << "DEMO-TIP4"
                                              << "BAYI4" << 4;
    QTest::newRow("any other computer") << "BILINMEYEN-PC"
                                        << "DEMO" << 0;
}

void TestDemoServer::demoUsersOfEveryType()
{
    QFETCH(QString, computer);
    // Signs in as the computer. The QTEST lines compare the name and the type with this row's name
    // and type columns.
    const TSonucBilgisi s = session(m_server.port(), computer);
    QVERIFY(s.FVarmi);
    QCOMPARE(s.FAKTIF, 1);
    QTEST(s.FADI, "name");
    QTEST(s.FMusteriTipi, "type");
    QVERIFY(s.FSIFRE.isEmpty()); // the password stays on the server
    QCOMPARE(s.FVersion, 2);
    QVERIFY(s.FCARINO > 0);
    QVERIFY(!s.FSaticiAdi.isEmpty());
}

// The balloon counters, the balances, the statement, the order totals and the card
// payment's balance all tell the same story.
void TestDemoServer::numbersAgreeAcrossMethods()
{
    const quint16 port = m_server.port();
    const TSonucBilgisi s = session(port, QStringLiteral("DEMO-TIP0"));
    const int carino = s.FCARINO;
    // BalonGetir answers with a single row whose columns are read by position. Column 0 must equal
    // the basket count from SepetVer2 and 1 the new-items count. Column 2 is the campaign count, 4
    // the sum of the open balances and 5 the number of balance rows.
    const auto balloon = table(*call(port, "BalonGetir", s), 0);
    QCOMPARE(balloon->rowCount(), 1);
    QCOMPARE(balloon->intAt(0, 0), qint64(list(port, "SepetVer2", carino)->rowCount()));
    QCOMPARE(balloon->intAt(0, 1), qint64(list(port, "YenilerVer2", carino)->rowCount()));
    QCOMPARE(balloon->intAt(0, 2),
             qint64(table(*call(port, "KampanyaliVer2", carino, 0), 0)->rowCount()));
    const auto balances = list(port, "BakiyelerVer2", carino);
    double open = 0;
    for (int r = 0; r < balances->rowCount(); ++r)
        open += dbl(*balances, r, "KALAN");
    // QCOMPARE compares doubles fuzzily, so a sum of many KALAN values still matches the balloon's
    // figure despite rounding in the last bits.
    QCOMPARE(balloon->doubleAt(0, 4), open);
    QCOMPARE(balloon->intAt(0, 5), qint64(balances->rowCount()));

    const auto statement = list(port, "CariEkstreVer", carino);
    // More than ten statement rows are required so that the invoice loop below has rows to check.
    QVERIFY(statement->rowCount() > 10);
    const double last = dbl(*statement, statement->rowCount() - 1, "BAKIYE");
    // The last BAKIYE is the running balance. CariDurumVer returns it as text with two decimals,
    // so 1234.5 must come back as "1234.50".
    QCOMPARE(call(port, "CariDurumVer", carino)->string(0), QString::number(last, 'f', 2));
    QVERIFY(!call(port, "CariVadeGunGecmismiBul", carino)->string(0).isEmpty());

    // Every invoice of the statement adds up to its lines.
    int invoices = 0;
    // Checks no more than the first ten rows whose TURADI contains "Fatura". For each one, the
    // VAT-inclusive total from FaturaAltGetir must equal the statement's debit, and FaturaGetir
    // must return lines.
    for (int r = 0; r < statement->rowCount() && invoices < 10; ++r) {
        if (!txt(*statement, r, "TURADI").contains(QLatin1String("Fatura")))
            continue;
        ++invoices;
        const int id = int(num(*statement, r, "IDNO"));
        const auto totals = table(*call(port, "FaturaAltGetir", id), 0);
        QCOMPARE(dbl(*totals, 0, "KDVDAHIL"), dbl(*statement, r, "BORC"));
        QVERIFY(table(*call(port, "FaturaGetir", carino, id), 0)->rowCount() > 0);
    }
    // Without at least one invoice the loop above would have proved nothing.
    QVERIFY(invoices > 0);

    // Every order's total is the sum of its lines.
    const auto orders = list(port, "OncekiSiparisler", carino);
    // For up to ten orders, the order's TUTAR is compared with its lines' TUTAR values. Each
    // partial sum passes through roundDecimal with 2 before the next line is added.
    for (int r = 0; r < qMin(10, orders->rowCount()); ++r) {
        const auto lines = table(*call(port, "SiparisAyrintisi2", carino,
                                       int(num(*orders, r, "IDNO"))),
                                 0);
        double sum = 0;
        for (int l = 0; l < lines->rowCount(); ++l)
            sum = roundDecimal(sum + dbl(*lines, l, "TUTAR"), 2);
        QCOMPARE(dbl(*orders, r, "TUTAR"), sum);
    }

    // A searched item costs the same in the search, the campaign list and the basket.
    const auto campaign = table(*call(port, "KampanyaliVer2", carino, 0), 0);
    QVERIFY(campaign->rowCount() > 0);
    // The search by the first campaign item's code may return other items as well. The loop keeps
    // the last row whose KOD equals the code exactly.
    const QString code = txt(*campaign, 0, "KOD");
    const auto found = table(*call(port, "StokAraGetir", code, s), 0);
    int r = -1;
    for (int row = 0; row < found->rowCount(); ++row) {
        if (txt(*found, row, "KOD") == code)
            r = row;
    }
    QVERIFY(r >= 0);
    // The search must report the same net price as the campaign list, and the matched row's K must
    // be 1.
    QCOMPARE(dbl(*found, r, "NETFIYAT"), dbl(*campaign, 0, "NETFIYAT"));
    QCOMPARE(num(*found, r, "K"), 1);
}

void TestDemoServer::ordersInEveryState()
{
    const auto orders = list(m_server.port(), "OncekiSiparisler",
                             session(m_server.port(), QStringLiteral("DEMO-TIP0")).FCARINO);
    // Collects the distinct DURUM texts of the demo dealer's orders. Each of the six states must
    // appear at least once, so the demo data must hold orders in every state.
    QSet<QString> states;
    for (int r = 0; r < orders->rowCount(); ++r)
        states.insert(txt(*orders, r, "DURUM"));
    for (const char *state : {"Sipariş Alındı", "Onaylandı", "Görüldü", "Parçalı Hazırlandı",
                              "Hazırlandı", "Sevk Edildi"})
        QVERIFY2(states.contains(QString::fromUtf8(state)), state);
}

// Pictures arrive with their announced size and decode: item photos as JPEG, the banners
// as GIF, GIF and Windows bitmap.
void TestDemoServer::picturesAndBanners()
{
    const quint16 port = m_server.port();
    const TSonucBilgisi s = session(port, QStringLiteral("DEMO-TIP0"));
    const auto items = table(*call(port, "StokAraGetir", "FREN", s), 0);
    int with = -1;
    int without = -1;
    for (int r = 0; r < items->rowCount(); ++r)
        (num(*items, r, "RESIM") ? with : without) = r;
    QVERIFY(with >= 0 && without >= 0);
    // Slot 0 of the reply is the announced size and slot 1 the picture stream. A missing stream
    // becomes an empty array, so it fails the size or decoding check instead of throwing.
    const auto picture = call(port, "ResimVer5", int(num(*items, with, "STOK_STOKNO")), Out());
    const QByteArray jpeg = picture->stream(1).value_or(QByteArray());
    QCOMPARE(picture->int64(0), qint64(jpeg.size()));
    QVERIFY(!QImage::fromData(jpeg, "JPG").isNull());
    // An item without a picture announces the size 0.
    QCOMPARE(call(port, "ResimVer5", int(num(*items, without, "STOK_STOKNO")), Out())->int64(0),
             qint64(0));

    // Each banner method, paired with the image format its bytes must decode as when given to
    // QImage::fromData.
    const std::pair<const char *, const char *> banners[] = {{"BannerResimVer", "GIF"},
                                                             {"BannerResimVer2", "GIF"},
                                                             {"BannerResimVer3", "BMP"}};
    for (const auto &[method, format] : banners) {
        const auto reply = call(port, method, Out());
        const QByteArray bytes = reply->stream(1).value_or(QByteArray());
        QCOMPARE(reply->int64(0), qint64(bytes.size()));
        QVERIFY2(!QImage::fromData(bytes, format).isNull(), method);
    }
}

// Announcement and advert pictures travel as hexadecimal text of JPEG files; the tags
// lead to the campaign and new-product tabs.
void TestDemoServer::announcementsAndAdverts()
{
    const quint16 port = m_server.port();
    const auto screens = call(port, "AcilisEkranlarVer2")->record(0);
    // dynamic_cast gives null if the reply holds some other record class, so the QVERIFY checks
    // the concrete type.
    const auto *holder = dynamic_cast<const TAcilisEkranlariki *>(screens.get());
    QVERIFY(holder);
    QCOMPARE(holder->FEkranlar.size(), 4);
    QCOMPARE(holder->FEkranlar[0].FArama, QStringLiteral("#KAMPANYA#"));
    QCOMPARE(holder->FEkranlar[1].FArama, QStringLiteral("#YENİ#"));
    for (const TAcilisEkran &screen : holder->FEkranlar)
        QVERIFY(!QImage::fromData(QByteArray::fromHex(screen.FResim.toLatin1()), "JPG").isNull());

    const int adverts = call(port, "AcilisReklamAdet")->integer(0);
    // Three adverts are expected, so the valid indices are 0 to 2.
    QCOMPARE(adverts, 3);
    for (int i = 0; i < adverts; ++i) {
        const auto advert = call(port, "AcilisREklamVer", i)->record(0);
        const auto *screen = dynamic_cast<const TAcilisEkran *>(advert.get());
        QVERIFY(screen);
        QVERIFY(!screen->FBaslik.isEmpty());
    }
    // The index equal to the count is one past the end and must come back as an error message.
    QVERIFY(!callError(port, "AcilisREklamVer", adverts).isEmpty());
    const QString ticker = call(port, "KayanYaziGetir")->string(0);
    QVERIFY(ticker.contains(QLatin1String("<b>")));
}

void TestDemoServer::webPages()
{
    const quint16 web = m_server.httpPort();
    // /ip echoes the caller's address, which here is the loopback.
    const HttpReply ip = http(web, QStringLiteral("/ip"));
    QCOMPARE(ip.status, 200);
    QCOMPARE(ip.body.trimmed(), QByteArray("127.0.0.1"));

    const HttpReply setup = http(web, QStringLiteral("/exe/MervakSetup.exe"));
    QCOMPARE(setup.status, 200);
    QVERIFY(setup.contentType.startsWith("application/octet-stream"));
    // The installer served over HTTP must be byte for byte the stream that DosyaIndir returns.
    QCOMPARE(setup.body,
             call(m_server.port(), "DosyaIndir", Out())->stream(1).value_or(QByteArray()));

    const HttpReply home = http(web, QStringLiteral("/"));
    QCOMPARE(home.status, 200);
    QVERIFY(QString::fromUtf8(home.body).contains(QLatin1String("MERVAK")));

    // A page that does not exist must answer 404.
    QCOMPARE(http(web, QStringLiteral("/yok.html")).status, 404);
}

// In demo mode the card-payment page, opened with the dealer's session as the client opens
// it, books a simulated payment into the statement, marked as such, with its receipt; a
// wrong card number stores nothing; the page never echoes markup from its address.
void TestDemoServer::cardPaymentPage()
{
    const quint16 web = m_server.httpPort();
    const quint16 port = m_server.port();
    const int carino = session(port, QStringLiteral("DEMO-TIP0")).FCARINO;
    // The session token goes into oturum, so the page is opened as the signed-in dealer, the way
    // the client opens it.
    const QString token = sessionTokenFor(port, QStringLiteral("DEMO-TIP0"));
    const QString path = QStringLiteral("/morlenkart.html?carino=%1&sube=MERKEZ&firmasi=DEMO%20OTO"
                                        "&bakiye=1234.50&oturum=%2")
                             .arg(carino)
                             .arg(token);
    const HttpReply form = http(web, path);
    QCOMPARE(form.status, 200);
    // The balance shown and offered is the server's own, written as Turkish writes amounts.
    const double owed = call(port, "CariDurumVer", carino)->string(0).toDouble();
    // Requires the owed amount to be above the 100,50 paid further down.
    QVERIFY(owed > 100.5);
    QVERIFY(QString::fromUtf8(form.body).contains(QLocale(QLocale::Turkish).toString(owed, 'f', 2)
                                                  + QLatin1String(" TL")));

    // firmasi decodes to "<script>". The page must print it escaped as "&lt;script&gt;" and never
    // as raw markup.
    const HttpReply script = http(web,
                                  QStringLiteral(
                                      "/morlenkart.html?carino=%1&firmasi=%3Cscript%3E&oturum=%2")
                                      .arg(carino)
                                      .arg(token));
    QVERIFY(!script.body.contains("<script>"));
    QVERIFY(script.body.contains("&lt;script&gt;"));

    const int before = list(port, "CariEkstreVer", carino)->rowCount();
    // This card number differs from the one accepted below only in its last digit, and it must be
    // refused with no statement row added. Amounts use a decimal comma, so "100%2C00" is "100,00".
    const HttpReply refused = http(web, path,
                                   "kartsahibi=TEST+KISI&kartno=4111111111111112&"
                                   "skt=12%2F39&cvv=123&tutar=100%2C00&taksit=1");
    QVERIFY(QString::fromUtf8(refused.body).contains(QStringLiteral("Kart numarası geçersiz")));
    QCOMPARE(list(port, "CariEkstreVer", carino)->rowCount(), before);

    // The card number is written with spaces, encoded as "+". The amount "100,50" must book as
    // ALACAK 100.5, with three installments requested.
    const HttpReply paid = http(web, path,
                                "kartsahibi=TEST+KISI&kartno=4111+1111+1111+1111&"
                                "skt=12%2F39&cvv=123&tutar=100%2C50&taksit=3");
    QVERIFY2(QString::fromUtf8(paid.body).contains(QStringLiteral("Deneme ödemesi kaydedildi")),
             paid.body.constData());
    const auto statement = list(port, "CariEkstreVer", carino);
    // Exactly one row is added, and it is read as the last row of the statement.
    QCOMPARE(statement->rowCount(), before + 1);
    const int last = statement->rowCount() - 1;
    QCOMPARE(txt(*statement, last, "TURADI"), QStringLiteral("Tahsilat"));
    QCOMPARE(dbl(*statement, last, "ALACAK"), 100.5);
    QCOMPARE(txt(*statement, last, "ACIKLAMA"),
             QString::fromUtf8(Server::SimulatedPaymentDescription));
    // The new movement's IDNO leads to a receipt number. That receipt then gives the PDF, checked
    // by its "%PDF" signature, and the stored payment.
    const int receipt = call(port, "SanalposSiranoVer", int(num(*statement, last, "IDNO")))
                            ->integer(0);
    QVERIFY(receipt > 0);
    const auto entries = table(*call(port, "Tahsilat", int(num(*statement, last, "IDNO"))), 0);
    QCOMPARE(txt(*entries, 0, "Cins"), QStringLiteral("Kredi Kartı"));
    QVERIFY(call(port, "SAnalPosPdfVer", receipt, Out())
                ->stream(1)
                .value_or(QByteArray())
                .startsWith("%PDF"));
    Server::SqlStore store(m_db);
    const std::optional<Server::CardPayment> payment = store.cardPayment(receipt);
    QVERIFY(payment);
    // The stored card shows only its last four digits.
    QCOMPARE(payment->cardMasked, QStringLiteral("**** **** **** 1111"));
}

// Without demo mode the page has no payment provider: it says so, offers no form, and a
// posted card changes no account.
void TestDemoServer::cardPaymentPageWithoutProvider()
{
    // A second server on the same database, started without --demo, so it runs with its own ports
    // and without a payment provider.
    TestServer live;
    live.setDatabase(m_db);
    QVERIFY2(live.start(), qPrintable(live.errors()));
    const quint16 web = live.httpPort();
    const quint16 port = live.port();
    // Signed in on this server, as the client would be: the statement is read as the dealer.
    const int carino = session(port, QStringLiteral("DEMO-TIP0")).FCARINO;
    const QString path = QStringLiteral("/morlenkart.html?carino=%1&sube=MERKEZ&firmasi=DEMO%20OTO"
                                        "&bakiye=1234.50&oturum=%2")
                             .arg(carino)
                             .arg(sessionTokenFor(port, QStringLiteral("DEMO-TIP0")));
    const HttpReply page = http(web, path);
    QCOMPARE(page.status, 200);
    QVERIFY(QString::fromUtf8(page.body).contains(QStringLiteral("ödeme sağlayıcısı")));
    // Without a provider the page offers no form at all.
    QVERIFY(!page.body.contains("<form"));

    const int before = list(port, "CariEkstreVer", carino)->rowCount();
    // Posting a valid card anyway must report that nothing changed and leave the statement's row
    // count as it was.
    const HttpReply posted = http(web, path,
                                  "kartsahibi=TEST+KISI&kartno=4111+1111+1111+1111&"
                                  "skt=12%2F39&cvv=123&tutar=100%2C50&taksit=1");
    QVERIFY(QString::fromUtf8(posted.body).contains(QStringLiteral("değişiklik yapılmadı")));
    QCOMPARE(list(port, "CariEkstreVer", carino)->rowCount(), before);
    live.stop();
}

// The request form of an unregistered computer reaches the outbox; an incomplete one
// does not.
void TestDemoServer::requestForm()
{
    const quint16 web = m_server.httpPort();
    // carino=0 and a user name of a single space stand for a computer that is not registered. The
    // id ABC-123 must come back in the page, which offers the request form.
    const QString path = QStringLiteral("/formmailgonder.aspx?carino=0&kullanici=%20&id=ABC-123");
    const HttpReply page = http(web, path);
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("ABC-123"));
    QVERIFY(page.body.contains("<form"));

    // A form with only the id and the firm name is refused as having empty fields.
    const HttpReply incomplete = http(web, path, "id=ABC-123&firmaadi=YENI+OTO");
    QVERIFY(QString::fromUtf8(incomplete.body).contains(QStringLiteral("boş olamaz")));
    // "YEN%C4%B0" is the UTF-8 encoding of "YENİ", so the stored firm must read "YENİ OTO". The
    // aciklama field becomes the mail body.
    const HttpReply sent
        = http(web, path,
               "id=ABC-123&firmaadi=YEN%C4%B0+OTO&adres=SANAYI+1&ilce=MERKEZ&"
               "sehir=ANKARA&telefon=0312+000+00+00&yetkili=ALI+VELI&"
               "kullaniciadi=YENIOTO&mail=a%40b.com&aciklama=Bayi+olmak+istiyoruz");
    QVERIFY(QString::fromUtf8(sent.body).contains(QStringLiteral("İsteğiniz alınmıştır")));

    Server::SqlStore store(m_db);
    int found = 0;
    for (const Server::QueuedMail &m : store.outbox()) {
        if (m.mail.computerId == QLatin1String("ABC-123")) {
            ++found;
            QCOMPARE(m.mail.firm, QStringLiteral("YENİ OTO"));
            QCOMPARE(m.mail.body, QStringLiteral("Bayi olmak istiyoruz"));
        }
    }
    // Exactly one mail for ABC-123 is expected, which shows that the incomplete post queued
    // nothing.
    QCOMPARE(found, 1);
}

// The same seed gives the same distributor.
void TestDemoServer::generatorIsDeterministic()
{
    // The second database is generated with the same item count and no seed argument, so both runs
    // use the generator's default seed.
    const QString second = testDatabase(m_dir.filePath(QStringLiteral("demo2.db")));
    QCOMPARE(TestServer::run({QStringLiteral("--db"), second, QStringLiteral("demo-generate"),
                              QStringLiteral("--items"), QString::number(DemoItems)}),
             0);
    const QString items = QStringLiteral(
        "SELECT stokno, code, name, barcode, oem1, list_price, campaign_price, stock, "
        "box_quantity, picture_id FROM items ORDER BY stokno");
    // Only the 400 movements with the lowest idno are selected. Rows added later by the tests have
    // higher idno values.
    const QString movements = QStringLiteral(
        "SELECT carino, date, kind, debit, credit, document_no FROM account_movements "
        "WHERE idno IN (SELECT idno FROM account_movements ORDER BY idno LIMIT 400) "
        "ORDER BY idno");
    const QString lines = QStringLiteral(
        "SELECT idno, stokno, quantity, delivered, net_amount FROM order_lines ORDER BY id");
    // The first database has since taken the tests' payments and requests: compare what
    // the generator wrote.
    QCOMPARE(dump(second, items), dump(m_db, items));
    QCOMPARE(dump(second, lines), dump(m_db, lines));
    const QStringList a = dump(second, movements);
    const QStringList b = dump(m_db, movements);
    // Only the first 300 rows of the two movement dumps are compared.
    QCOMPARE(a.mid(0, 300), b.mid(0, 300));
}
