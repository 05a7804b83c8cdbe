// SPDX-License-Identifier: LicenseRef-Mervak
// ServerMethodsClient against the real mervak-server over TCP, with the server's test
// methods: every kind of value both ways, errors, ownership and time-outs.
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/servermethodsclient.h"
#include "remote/sessionrecords.h"
#include "remote/stockrecords.h"
#include "remote/streamreading.h"
#include "support/freeport.h"
#include "support/testserver.h"

#include <QPointer>
#include <QtTest>

using namespace Mervak;

// Each test function borrows a fresh, already opened ServerConnection, while one TestServer
// process serves the whole class, so a connection closed by one test (as in callTimeout) cannot
// reach the next.
class tst_Client : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void echoAndReverse();
    void recordRoundTrip();
    void nullRecordArgumentStillCalls();
    void recordArgumentHandedOver_data();
    void recordArgumentHandedOver();
    void recordResultOutlivesClient();
    void recordResults();
    void tableResult();
    void tableIntoCallersDataSet();
    void objectResultLivesUntilSameMethodAgain();
    void streams_data();
    void streams();
    void outParameters();
    void jsonArray();
    void errorReplies_data();
    void errorReplies();
    void severalCallsOnOneConnection();
    void everyMethodReachesTheServer();
    void refusesConnectionThatIsNotOpen();
    void callTimeout();
    void connectRefused();

private:
    // Started once with the server's test methods switched on; its port feeds every per-test
    // connection.
    Test::TestServer m_server;
    // Recreated in init and destroyed in cleanup around every test function; clients below only
    // borrow the raw pointer and never own it.
    std::unique_ptr<ServerConnection> m_connection;
};

void tst_Client::initTestCase()
{
    // On failure the server's own error output is shown, since without the test methods every
    // later call would fail.
    QVERIFY2(m_server.start({QStringLiteral("--test-methods")}), qPrintable(m_server.errors()));
}

void tst_Client::cleanupTestCase()
{
    // A zero exit code confirms the server shut down normally after all test functions.
    QCOMPARE(m_server.stop(), 0);
}

void tst_Client::init()
{
    // The connection is opened here because the client constructor refuses one that is not open
    // (see refusesConnectionThatIsNotOpen).
    m_connection = std::make_unique<ServerConnection>();
    m_connection->HostName = QStringLiteral("127.0.0.1");
    m_connection->Port = QString::number(m_server.port());
    m_connection->open();
}

void tst_Client::cleanup()
{
    m_connection.reset();
}

void tst_Client::echoAndReverse()
{
    ServerMethodsClient client(m_connection.get());
    // Non-ASCII letters, quotes, a character outside the basic plane and a newline together check
    // the string encoding in both directions.
    const QString text = QStringLiteral("Güncel \"fiyat\" listesi 😀\n");
    QCOMPARE(client.EchoString(text), text);
    // The surrogate pair must be reversed as one character: "abc😀" becomes "😀cba".
    QCOMPARE(client.ReverseString(QStringLiteral("abc😀")), QStringLiteral("😀cba"));
    // A null QString must come back equal to QString().
    QCOMPARE(client.EchoString(QString()), QString());
}

// A session record goes out with CikisGonder and comes back whole with BuyukGetir.
void tst_Client::recordRoundTrip()
{
    TSonucBilgisi session;
    session.setBILGISAYARID(QStringLiteral("DISK-1234"));
    session.setADI(QStringLiteral("Şükrü Öztürk"));
    session.setCARINO(4711);
    session.setVarmi(true);
    session.setMusteriTipi(3);
    session.setSaticiMail(QStringLiteral("satis@ornek.com.tr"));

    ServerMethodsClient client(m_connection.get());
    // CikisGonder takes a unique_ptr, so a separate copy goes out and session stays with the test
    // as the reference for sameFields.
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->copyFrom(session);
    client.CikisGonder(std::move(copy));
    QVERIFY(!copy); // handed over: the client frees it, as its type says

    // The lookup uses the BILGISAYARID that was sent, so it only succeeds if the server kept the
    // record from CikisGonder.
    const std::unique_ptr<TSonucBilgisi> back = client.BuyukGetir(QStringLiteral("DISK-1234"));
    QVERIFY(back);
    QVERIFY(back->sameFields(session));
    QVERIFY(!client.BuyukGetir(QStringLiteral("BILINMEYEN"))); // null record: none
}

void tst_Client::nullRecordArgumentStillCalls()
{
    ServerMethodsClient client(m_connection.get());
    try {
        // The call is still made with no record; the server rejects it with its own text, which
        // arrives as a RemoteError.
        client.CikisGonder(nullptr);
        QFAIL("no error");
    } catch (const RemoteError &e) {
        QCOMPARE(e.message(), QStringLiteral("Oturum bilgisi gelmedi"));
    }
}

// A record argument is freed once by the client whether the server takes it or refuses the
// call; the caller's pointer is empty afterwards (the address sanitizer watches for a second
// free).
void tst_Client::recordArgumentHandedOver_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("taken") << false;
    QTest::newRow("refused by the server") << true;
}

void tst_Client::recordArgumentHandedOver()
{
    QFETCH(bool, refused);
    // In the "taken" row the session gets a BILGISAYARID; in the "refused" row it stays empty,
    // which SepetSayisi rejects.
    auto session = std::make_unique<TSonucBilgisi>();
    if (!refused)
        session->setBILGISAYARID(QStringLiteral("DISK-77"));
    ServerMethodsClient client(m_connection.get());
    bool threw = false;
    try {
        if (refused)
            client.SepetSayisi(std::move(session)); // an empty session is refused
        else
            client.CikisGonder(std::move(session));
    } catch (const RemoteError &) {
        threw = true;
    }
    // The exception must appear exactly in the refused row, so the ownership check below runs on
    // both the success and the error path.
    QCOMPARE(threw, refused);
    // Both branches moved from the unique_ptr, so it is empty whether or not the call threw.
    QVERIFY(!session);
}

// A record result is the caller's: it stays valid after the client that fetched it is gone.
void tst_Client::recordResultOutlivesClient()
{
    std::unique_ptr<TSiparisDipAyrinti> footer;
    {
        ServerMethodsClient client(m_connection.get());
        // The result is moved into footer, declared outside this scope, before the client is
        // destroyed.
        footer = client.SiparisAytintisiDip(0, 55);
        // A second call of the same method does not take the first result away.
        const std::unique_ptr<TSiparisDipAyrinti> second = client.SiparisAytintisiDip(0, 56);
        QCOMPARE(second->SizinMesaj(), QStringLiteral("Sipariş 56"));
    }
    // The client was destroyed at the end of the block, so these checks show the result never
    // belonged to it.
    QVERIFY(footer);
    QCOMPARE(footer->SizinMesaj(), QStringLiteral("Sipariş 55"));
}

void tst_Client::recordResults()
{
    ServerMethodsClient client(m_connection.get());
    const std::unique_ptr<TSiparisDipAyrinti> footer = client.SiparisAytintisiDip(0, 55);
    QVERIFY(footer);
    QCOMPARE(footer->Durumu(), QStringLiteral("Onaylandı"));
    QCOMPARE(footer->SizinMesaj(), QStringLiteral("Sipariş 55"));

    // A record holding a list of nested records: Ekranlar has two entries and the second carries
    // the title "Duyuru 2".
    const std::unique_ptr<TAcilisEkranlariki> screens = client.AcilisEkranlarVer2();
    QVERIFY(screens);
    QCOMPARE(screens->Ekranlar().size(), 2);
    QCOMPARE(screens->Ekranlar().at(1).Baslik(), QStringLiteral("Duyuru 2"));
}

void tst_Client::tableResult()
{
    ServerMethodsClient client(m_connection.get());
    // Unlike record results, a table comes back as a raw DataSet pointer the client keeps (see
    // objectResultLivesUntilSameMethodAgain), so the test never deletes it.
    DataSet *table = client.TeslimVer();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->fieldCount(), 11);
    // Field metadata travels with the rows: TARIH is found by name and must arrive as a Date, and
    // field 1 must keep size 40.
    QCOMPARE(table->field(table->fieldIndex(QStringLiteral("TARIH"))).type, FieldType::Date);
    QCOMPARE(table->field(1).size, 40);
    // Quotes, a backslash and a newline inside a cell check escaping of table strings.
    QCOMPARE(table->stringAt(0, 1), QStringLiteral("Şanzıman \"ön\" \\ yağı\nçift satır"));
    // 5000000002 is beyond the 32-bit range, so intAt must return the full 64-bit value.
    QCOMPARE(table->intAt(2, 2), 5000000002LL);
    QCOMPARE(table->value(0, 7).toDate(), QDate(2026, 12, 11));
    // Milliseconds must survive: 14:05:00.250.
    QCOMPARE(table->value(0, 8).toTime(), QTime(14, 5, 0, 250));
    QCOMPARE(table->blobAt(2, 10).size(), 7);
    // Row 1 is null in all eleven columns, so nulls are checked for every field type.
    for (int c = 0; c < table->fieldCount(); ++c)
        QVERIFY(table->isNull(1, c));
}

void tst_Client::tableIntoCallersDataSet()
{
    DataSet mine;
    mine.addField(QStringLiteral("ESKI"), FieldType::String);
    {
        ServerMethodsClient client(m_connection.get());
        // KargolarVer fills the data set the caller passes and returns that same pointer; 2500
        // rows make this result far larger than the three-row table above.
        QCOMPARE(client.KargolarVer(2500, &mine), &mine);
    }
    // The client is gone; the caller's data set keeps the rows.
    QCOMPARE(mine.rowCount(), 2500);
    // Row 2499 is the last one, so all rows arrived in order.
    QCOMPARE(mine.stringAt(2499, 1), QStringLiteral("PARÇA 2499"));
}

// An object result belongs to the client until the same method runs again.
void tst_Client::objectResultLivesUntilSameMethodAgain()
{
    ServerMethodsClient client(m_connection.get());
    // QPointer turns null when the DataSet is deleted, which lets the test watch the client free
    // an earlier result.
    QPointer<DataSet> first = client.KargolarVer(3);
    QVERIFY(first);
    QPointer<DataSet> other = client.TeslimVer();
    QVERIFY(first); // another method leaves it alone
    QPointer<DataSet> second = client.KargolarVer(4);
    // The second KargolarVer call deleted the first result.
    QVERIFY(!first);
    QCOMPARE(second->rowCount(), 4);
    // TeslimVer's result is held apart from KargolarVer's and survives.
    QVERIFY(other);
}

void tst_Client::streams_data()
{
    // stokno drives the test method: 0 gives no stream, a positive value a stream of that many
    // bytes, and in the "short" row the announced 3100 bytes do not match the stream, so
    // readAnnouncedStream returns no value.
    QTest::addColumn<int>("stokno");
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no picture") << 0 << qint64(0) << false;
    QTest::newRow("picture") << 70000 << qint64(70000) << true;
    QTest::newRow("one block") << 1024 << qint64(1024) << true;
    QTest::newRow("short") << -3000 << qint64(3100) << false;
}

void tst_Client::streams()
{
    QFETCH(int, stokno);
    QFETCH(qint64, announced);
    QFETCH(bool, accepted);
    ServerMethodsClient client(m_connection.get());
    // boy starts at -1 so the test sees the out parameter written even when 0 is announced.
    qint64 boy = -1;
    QIODevice *stream = client.ResimVer5(stokno, boy);
    QCOMPARE(boy, announced);
    // The stream is null exactly when stokno is 0.
    QCOMPARE(stream == nullptr, stokno == 0);
    const std::optional<QByteArray> picture = readAnnouncedStream(stream, boy);
    QCOMPARE(picture.has_value(), accepted);
    if (accepted) {
        QCOMPARE(picture->size(), stokno);
        // Byte i of the picture holds i modulo 256, so byte 300 must be 44; both accepted rows are
        // longer than 300 bytes.
        QCOMPARE(quint8(picture->at(300)), quint8(300 % 256));
    }
}

void tst_Client::outParameters()
{
    ServerMethodsClient client(m_connection.get());
    double usd = 0, eur = 0;
    // KurlariAl returns 1 and fills both references.
    QCOMPARE(client.KurlariAl(usd, eur), 1);
    QCOMPARE(usd, 38.5);
    QCOMPARE(eur, 41.25);

    int sepet = 0, yenistok = 0, kampanyali = 0, duyuru = 0, bakiye = 0, dosya = 0;
    // BalonGetir2 returns its first argument and writes 101 to 106 into the six references, which
    // checks that out parameters land in the right order.
    QCOMPARE(client.BalonGetir2(100, sepet, yenistok, kampanyali, duyuru, bakiye, dosya), 100);
    QCOMPARE(QList<int>({sepet, yenistok, kampanyali, duyuru, bakiye, dosya}),
             QList<int>({101, 102, 103, 104, 105, 106}));

    qint64 size = 0;
    QString adi;
    // A stream, its size and a file name come back from one call; the optional is dereferenced
    // directly because 2049 bytes must be accepted.
    QIODevice *document = client.BelgeIndir(2049, size, adi);
    QCOMPARE(size, 2049);
    QCOMPARE(adi, QStringLiteral("belge-2049.pdf"));
    QCOMPARE(readAnnouncedStream(document, size)->size(), 2049);

    bool kalan = false;
    int toplam = 0;
    // Returns false while still filling kalan and toplam, with toplam 25.
    QVERIFY(!client.MobilStokaraAdimli(QStringLiteral("fren"), nullptr, 0, 0, 5, 20, kalan, toplam));
    QVERIFY(kalan);
    QCOMPARE(toplam, 25);
}

void tst_Client::jsonArray()
{
    ServerMethodsClient client(m_connection.get());
    // A raw pointer, not deleted here, like the other object results.
    QJsonArray *array = client.CarileriVer();
    QVERIFY(array);
    QCOMPARE(array->size(), 3);
    QCOMPARE(array->at(1).toString(), QStringLiteral("bir"));
    // Element 2 is an object whose "x" is true, checking nested JSON.
    QVERIFY(array->at(2).toObject().value(u"x").toBool());
}

void tst_Client::errorReplies_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("message");
    // Each row pairs a method with the exact text the server sends back; the second row uses a
    // callback parameter this server does not support.
    QTest::newRow("handler error") << "SepetSayisi"
                                   << "Sepet sayısı okunamadı: deneme hatası";
    QTest::newRow("callback")
        << "MobilStokaraGeri"
        << "TServerMethods1.MobilStokaraGeri: \"geri\" geri çağırma parametresi bu sunucuda "
           "desteklenmiyor";
}

void tst_Client::errorReplies()
{
    QFETCH(QString, which);
    QFETCH(QString, message);
    ServerMethodsClient client(m_connection.get());
    try {
        if (which == QLatin1String("SepetSayisi"))
            client.SepetSayisi(std::make_unique<TSonucBilgisi>());
        else
            client.MobilStokaraGeri(QStringLiteral("fren"), nullptr, 0, 10, nullptr);
        QFAIL("no error");
    } catch (const TransportError &e) {
        QFAIL(qPrintable(e.message()));
    } catch (const RemoteError &e) {
        QCOMPARE(e.message(), message);
    }
    // The connection is still good for the next call of the sequence.
    QCOMPARE(client.EchoString(QStringLiteral("sonra")), QStringLiteral("sonra"));
}

void tst_Client::severalCallsOnOneConnection()
{
    ServerMethodsClient client(m_connection.get());
    // Fifty calls, then a table, then another string on the same connection check that replies
    // stay in step with requests.
    for (int i = 0; i < 50; ++i)
        QCOMPARE(client.EchoString(QString::number(i)), QString::number(i));
    QCOMPARE(client.TeslimVer()->rowCount(), 3);
    QCOMPARE(client.EchoString(QStringLiteral("son")), QStringLiteral("son"));
}

// Each method of the table, with plain values for its parameters, reaches the server and
// gets a reply that the client reads: a result, or an error the server wrote.
void tst_Client::everyMethodReachesTheServer()
{
    TSonucBilgisi session;
    int answered = 0;
    // Requests are built straight from the method table with Wire::RequestWriter, bypassing the
    // typed client methods, so no method can be left out.
    for (const MethodInfo &m : ServerMethods::all()) {
        Wire::RequestWriter request(m);
        for (const ParamInfo &p : m.params) {
            // Out parameters carry no input and are sent as nulls.
            if (p.isOut()) {
                request.addNull();
                continue;
            }
            switch (p.kind) {
            case ParamKind::String:
                request.addString(QStringLiteral("1"));
                break;
            case ParamKind::Integer:
                request.addInteger(1);
                break;
            case ParamKind::Int64:
                request.addInt64(1);
                break;
            case ParamKind::Double:
                request.addDouble(46000);
                break;
            case ParamKind::Boolean:
                request.addBoolean(true);
                break;
            case ParamKind::Record:
                // Every record parameter gets the same empty session.
                request.addRecord(&session);
                break;
            // Any other kind of parameter is sent as null.
            default:
                request.addNull();
                break;
            }
        }
        // exchange sends the raw request for m and returns the raw reply; only constructing the
        // ReplyReader parses it and can throw.
        const QByteArray reply = m_connection->exchange(m, request.finish());
        try {
            Wire::ReplyReader reader(m, reply);
            ++answered;
        } catch (const TransportError &e) {
            QFAIL(qPrintable(e.message()));
        } catch (const RemoteError &e) {
            // Refused by the business or not implemented: but never a value of the wrong
            // kind, which the server names with its position.
            QVERIFY2(!e.message().contains(u". sıra)"), qPrintable(e.message()));
            ++answered;
        }
    }
    // Both branches count, so the total reaches the 107 the test expects only when every method's
    // reply was read.
    QCOMPARE(answered, 107);
}

void tst_Client::refusesConnectionThatIsNotOpen()
{
    const QString text = QStringLiteral(
        "Connection cannot be nil.  Make sure the connection has been opened.");
    // Never opened, so the constructor must refuse it.
    ServerConnection closed;
    try {
        ServerMethodsClient client(&closed);
        QFAIL("created");
    } catch (const RemoteError &e) {
        QCOMPARE(e.message(), text);
    }
    // A null connection is refused with a RemoteError as well.
    QVERIFY_THROWS_EXCEPTION(RemoteError, ServerMethodsClient(nullptr));
}

// A call that takes longer than the call time-out ends with an error, not a wait.
void tst_Client::callTimeout()
{
    // The call time-out is set on the connection before the client is made.
    m_connection->callTimeoutMs = 300;
    ServerMethodsClient client(m_connection.get());
    try {
        client.SepetSecimGuncelle(-1, 3000); // the test method sleeps 3 s
        QFAIL("no time-out");
    } catch (const TransportError &e) {
        QCOMPARE(e.message(), QStringLiteral("Sunucu 1 saniye içinde yanıt vermedi "
                                             "(TServerMethods1.SepetSecimGuncelle)"));
    }
    // The time-out closes the connection, so a later call on the same client fails with a
    // TransportError.
    QVERIFY(!m_connection->isOpen());
    QVERIFY_THROWS_EXCEPTION(TransportError, client.EchoString(QStringLiteral("x")));
}

void tst_Client::connectRefused()
{
    ServerConnection nowhere;
    nowhere.HostName = QStringLiteral("127.0.0.1");
    // freePort gives a port with nothing listening, so the connect is refused.
    nowhere.Port = QString::number(Test::freePort());
    try {
        nowhere.open();
        QFAIL("opened");
    } catch (const TransportError &e) {
        // The message names the host and port that were tried.
        QCOMPARE(e.message(), QStringLiteral("Sunucuya bağlanılamadı (127.0.0.1:%1): bağlantı "
                                             "reddedildi")
                                  .arg(nowhere.Port));
    }
    QVERIFY(!nowhere.isOpen());
    // An empty HostName also makes open throw a TransportError.
    nowhere.HostName.clear();
    QVERIFY_THROWS_EXCEPTION(TransportError, nowhere.open());
}

QTEST_GUILESS_MAIN(tst_Client)
#include "tst_client.moc"
