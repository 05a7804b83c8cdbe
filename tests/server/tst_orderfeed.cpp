// SPDX-License-Identifier: LicenseRef-Mervak
// The order feed and the HTTP API against the real executable: the cursor across a restart,
// the export, acknowledgements and states the dealer sees in his order list, the keys, the
// rate limit, and every answer against the OpenAPI document the server serves.
#include "fixture.h"
#include "servercalls.h"
#include "store/sqlstore.h"
#include "support/testdatabase.h"
#include "support/testserver.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Mervak;
using namespace Mervak::Test;

namespace {

// What request keeps of one reply: the HTTP status, the body parsed as a JSON object, the raw
// bytes it came from, and the Retry-After header that rateLimitPerKey reads. The status stays 0
// when the reply carried no status attribute.
struct Answer
{
    int status = 0;
    QJsonObject body;
    // Kept beside body because parsing anything that is not a JSON object leaves body empty, and
    // the raw bytes then still show what came back.
    QByteArray raw;
    QByteArray retryAfter;
};

// One call of the API: the status, the JSON body, and what the OpenAPI check needs.
struct Recorded
{
    // Lower case, as the method keys of an OpenAPI path item are; request lowers the verb it sent.
    QString method;
    QString path; // as the document names it: "/api/v1/orders/{orderNo}/ack"
    int status = 0;
    QJsonObject body;
};

// Hands the exit code of TestServer::run back through code and returns the text run wrote into the
// string it was given.
QString runOutput(const QStringList &arguments, int *code)
{
    QString output;
    *code = TestServer::run(arguments, &output);
    return output;
}

// The key apikey-add prints: its first line of output.
QString addKey(const QString &db, const QString &name, const QString &scopes)
{
    int code = 0;
    const QString output = runOutput({QStringLiteral("--db"), db, QStringLiteral("apikey-add"),
                                      name, QStringLiteral("--scopes"), scopes},
                                     &code);
    // A failing command yields a null string, so callers see an empty key rather than error text.
    // An output of "K\nrest" gives "K".
    return code == 0 ? output.section(u'\n', 0, 0).trimmed() : QString();
}

} // namespace

// Qt Test runs the private slots in declaration order against one database and, apart from
// restarts, one server. Later slots build on earlier ones: cursorSurvivesRestart leaves a placed
// order and a restarted server, and answersMatchOpenApi, declared last, checks every call the
// others recorded.
class TestOrderFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void olderDatabaseGetsTheFeed();
    void cursorSurvivesRestart();
    void exportHandsOnTheSameOrders();
    void ackAndStatusReachTheDealer();
    void keys_data();
    void keys();
    void rateLimitPerKey();
    void answersMatchOpenApi();

private:
    Answer request(quint16 httpPort, const QByteArray &method, const QString &pathAndQuery,
                   const QString &key, const QByteArray &body = {});
    // Places an order of the dealer of customer 2004 and returns its number.
    int placeOrder(quint16 port, int stokno);

    // Holds feed.db, older.db and the export files, and is removed with the test object.
    QTemporaryDir m_dir;
    QString m_db;
    QString m_key;       // orders
    QString m_importKey; // import only
    // A new one for a restart: each server announces its own web port.
    std::unique_ptr<TestServer> m_server;
    // Assigning a new TestServer destroys the previous one, if any, before the new one starts on
    // m_db.
    bool startServer();
    QNetworkAccessManager m_network;
    // Filled by request only, in call order, and read by answersMatchOpenApi.
    QList<Recorded> m_recorded;
};

// Sends one HTTP call and blocks in a nested event loop until the reply finishes or 20 seconds
// pass. A null key sends no Authorization header, while an empty non-null key sends "Bearer "
// alone; this is how keys() tells its "none" row from its "empty" row. Every call is recorded
// whatever its status.
Answer TestOrderFeed::request(quint16 httpPort, const QByteArray &method,
                              const QString &pathAndQuery, const QString &key,
                              const QByteArray &body)
{
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(httpPort).arg(pathAndQuery)));
    if (!key.isNull())
        request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    // Content-Type is set only when there is a body, so GET and bodiless POST calls carry none.
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
    // sendCustomRequest takes the verb from the caller, so one helper sends GET, POST, and the GET
    // on an ack path that must give 405.
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply has not finished when this timer fires, the loop quits anyway. The status
    // attribute is then unset and reads as 0, so the caller's comparison fails instead of the test
    // hanging.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.raw = reply->readAll();
    // An invalid body, or one that is not a JSON object, gives an empty object here.
    answer.body = QJsonDocument::fromJson(answer.raw).object();
    answer.retryAfter = reply->rawHeader("Retry-After");
    reply->deleteLater();

    // Folds numeric order numbers into the template segment so the recorded path matches a key of
    // the document's paths object. For example, "/api/v1/orders/17/ack?x=1" is first cut at '?'
    // and then becomes "/api/v1/orders/{orderNo}/ack". The pattern needs a slash after the digits,
    // so "/api/v1/orders" itself is left as it is.
    static const QRegularExpression orderNo(QStringLiteral("/orders/[0-9]+/"));
    QString path = pathAndQuery.section(u'?', 0, 0);
    path.replace(orderNo, QStringLiteral("/orders/{orderNo}/"));
    m_recorded.append({QString::fromLatin1(method).toLower(), path, answer.status, answer.body});
    return answer;
}

// Signs in as PC-2004 on the dealer port, adds the given stock number to the basket with
// SepetEkle2, then saves it with SiparisKaydet. Returns the siparisno member of the answer, or 0
// when the answer's first boolean reports failure.
int TestOrderFeed::placeOrder(quint16 port, int stokno)
{
    const TSonucBilgisi s = session(port, QStringLiteral("PC-2004"));
    call(port, "SepetEkle2", s, 2004, stokno, "", "", 2.0, 20.0, 0.0, 0.0, s.FSirano, 0, 0.0, 0.0,
         0.0);
    const auto placed = call(port, "SiparisKaydet", s, 2004, 2, 1, "Feed", s.FSirano, 11);
    if (!placed->boolean(0))
        return 0;
    return int(placed->members().value("siparisno"));
}

// Builds the fixture database and creates both keys with apikey-add before the shared server
// starts. The orders key must carry the mvk_ prefix.
void TestOrderFeed::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = testDatabase(m_dir.filePath(QStringLiteral("feed.db")));
    Fixture::build(m_db);
    m_key = addKey(m_db, QStringLiteral("ERP"), QStringLiteral("orders,import"));
    // Import-only key. It must differ from the orders key, because keys() expects a 403 for it.
    m_importKey = addKey(m_db, QStringLiteral("AKTARIM"), QStringLiteral("import"));
    QVERIFY(m_key.startsWith(u"mvk_"));
    QVERIFY(!m_importKey.isEmpty() && m_importKey != m_key);
    QVERIFY2(startServer(), qPrintable(m_server->errors()));
}

bool TestOrderFeed::startServer()
{
    m_server = std::make_unique<TestServer>();
    m_server->setDatabase(m_db);
    return m_server->start();
}

void TestOrderFeed::cleanupTestCase()
{
    m_server->stop();
}

// A database of the version before the feed gets its orders into the feed, oldest first, when
// it is opened; new orders follow them.
void TestOrderFeed::olderDatabaseGetsTheFeed()
{
    // A database of its own, so the schema of the shared m_db is left untouched.
    const QString db = testDatabase(m_dir.filePath(QStringLiteral("older.db")));
    Fixture::build(db);
    QList<int> orderNos;
    {
        // This first store is closed at the end of the block. The second open below is the one
        // that must rebuild what the statements remove.
        Server::SqlStore store(db);
        QSqlQuery q(store.db());
        QVERIFY(q.exec(QStringLiteral("SELECT idno FROM orders ORDER BY idno")));
        while (q.next())
            orderNos << q.value(0).toInt();
        // Removes the feed and key tables, the two order columns and the schema_version row 7, so
        // the next open sees a database of the earlier version.
        for (const char *statement : {"DROP TABLE order_feed", "DROP TABLE api_keys",
                                      "ALTER TABLE orders DROP COLUMN tracking",
                                      "ALTER TABLE orders DROP COLUMN taken_over_at",
                                      "DELETE FROM schema_version WHERE version = 7"}) {
            QVERIFY2(q.exec(QString::fromUtf8(statement)), statement);
        }
    }
    QVERIFY(orderNos.size() >= 2);
    Server::SqlStore store(db);
    // Every fixture order must be listed, in order number order, each with at least one line.
    const QList<Server::FeedOrder> feed = store.orderFeed(0, -1);
    QList<int> fed;
    for (const Server::FeedOrder &o : feed) {
        fed << o.orderNo;
        // Positions start at 1 and have no gaps: the nth entry has position n.
        QCOMPARE(o.position, qint64(fed.size()));
        QVERIFY(!o.lines.isEmpty());
    }
    QCOMPARE(fed, orderNos);
    // The first argument is exclusive. After position 1, held by orderNos[0], a request for one
    // entry gives the second order, orderNos[1].
    QCOMPARE(store.orderFeed(1, 1).size(), 1);
    QCOMPARE(store.orderFeed(1, 1).first().orderNo, orderNos[1]);
}

// A caller reading on from "next" gets every order once, also when the server restarted in
// between: the positions are kept with the orders.
void TestOrderFeed::cursorSurvivesRestart()
{
    const Answer first = request(m_server->httpPort(), "GET", QStringLiteral("/api/v1/orders"),
                                 m_key);
    QCOMPARE(first.status, 200);
    const QJsonArray before = first.body.value(u"orders").toArray();
    QVERIFY(!before.isEmpty()); // the fixture's orders
    // next is the position of the last order handed on, and positions rise strictly through the
    // page.
    const qint64 cursor = first.body.value(u"next").toInteger();
    QCOMPARE(cursor, before.last().toObject().value(u"position").toInteger());
    // Starting from 0 also checks that the first position is at least 1.
    qint64 previous = 0;
    for (const QJsonValue &o : before) {
        QVERIFY(o.toObject().value(u"position").toInteger() > previous);
        previous = o.toObject().value(u"position").toInteger();
    }

    // The order goes in through the dealer port. The server is then stopped, with exit code 0
    // required, and a new one is started on the same database, so the cursor taken before must
    // still be valid.
    const int orderNo = placeOrder(m_server->port(), 5);
    QVERIFY(orderNo > 0);
    QCOMPARE(m_server->stop(), 0);
    // The new server may announce a different web port, which is why httpPort() is asked again
    // below.
    QVERIFY2(startServer(), qPrintable(m_server->errors()));

    const Answer after = request(m_server->httpPort(), "GET",
                                 QStringLiteral("/api/v1/orders?since=%1").arg(cursor), m_key);
    QCOMPARE(after.status, 200);
    const QJsonArray fresh = after.body.value(u"orders").toArray();
    // Only the order placed before the restart comes back; nothing at or before the cursor is
    // repeated.
    QCOMPARE(fresh.size(), 1);
    const QJsonObject order = fresh.first().toObject();
    QCOMPARE(order.value(u"orderNo").toInt(), orderNo);
    QCOMPARE(order.value(u"customer").toObject().value(u"carino").toInt(), 2004);
    QCOMPARE(order.value(u"delivery").toObject().value(u"cargoCompany").toString(),
             QStringLiteral("HIZLI KARGO"));
    QCOMPARE(order.value(u"lines").toArray().size(), 1);
    QCOMPARE(order.value(u"lines").toArray().first().toObject().value(u"stokno").toInt(), 5);
    // A newly placed order appears in the feed as "received".
    QCOMPARE(order.value(u"status").toString(), QStringLiteral("received"));
    const qint64 next = after.body.value(u"next").toInteger();
    QVERIFY(next > cursor);

    // Nothing new: nothing handed on, the cursor stays.
    const Answer empty = request(m_server->httpPort(), "GET",
                                 QStringLiteral("/api/v1/orders?since=%1").arg(next), m_key);
    QCOMPARE(empty.body.value(u"orders").toArray().size(), 0);
    QCOMPARE(empty.body.value(u"next").toInteger(), next);

    // Pages: limit 1 hands on one order and says more wait.
    const Answer page = request(m_server->httpPort(), "GET",
                                QStringLiteral("/api/v1/orders?since=0&limit=1"), m_key);
    // From position 0 there are at least the fixture orders plus the one placed above, so a page
    // of one must report more.
    QCOMPARE(page.body.value(u"orders").toArray().size(), 1);
    QVERIFY(page.body.value(u"more").toBool());
    // A negative since is refused with 400.
    QCOMPARE(request(m_server->httpPort(), "GET", QStringLiteral("/api/v1/orders?since=-1"), m_key)
                 .status,
             400);
}

// The export gives what the API gives for the same cursor, and names the cursor to go on from.
void TestOrderFeed::exportHandsOnTheSameOrders()
{
    // A since of 1 skips the first order, so the comparison also covers a cursor other than 0.
    const Answer api = request(m_server->httpPort(), "GET",
                               QStringLiteral("/api/v1/orders?since=1"), m_key);
    QCOMPARE(api.status, 200);
    for (const QString &format : {QStringLiteral("json"), QStringLiteral("csv")}) {
        const QString file = m_dir.filePath(QStringLiteral("export.") + format);
        int code = 0;
        // Runs the export command as a separate process on the database the shared server is still
        // serving.
        const QString output = runOutput({QStringLiteral("--db"), m_db,
                                          QStringLiteral("orders-export"), QStringLiteral("--since"),
                                          QStringLiteral("1"), QStringLiteral("--format"), format,
                                          QStringLiteral("--out"), file},
                                         &code);
        QCOMPARE(code, 0);
        // The last position the command prints must equal the API's next for the same since.
        QVERIFY2(output.contains(
                     QStringLiteral("Son konum: %1").arg(api.body.value(u"next").toInteger())),
                 qPrintable(output));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QSet<int> orderNos;
        if (format == QLatin1String("json")) {
            for (const QJsonValue &o :
                 QJsonDocument::fromJson(bytes).object().value(u"orders").toArray())
                orderNos.insert(o.toObject().value(u"orderNo").toInt());
        } else {
            // The CSV has a header row and ';' between fields; the order number is the second
            // field. Blank rows, such as the one after a final newline, are skipped.
            const QList<QByteArray> rows = bytes.split('\n');
            QVERIFY(rows.first().startsWith("position;orderNo;"));
            for (qsizetype r = 1; r < rows.size(); ++r) {
                if (!rows[r].trimmed().isEmpty())
                    orderNos.insert(rows[r].split(';').value(1).toInt());
            }
        }
        // Compared as sets, so only which orders appear matters, not their order.
        QSet<int> expected;
        for (const QJsonValue &o : api.body.value(u"orders").toArray())
            expected.insert(o.toObject().value(u"orderNo").toInt());
        QCOMPARE(orderNos, expected);
    }
    // xml is not an accepted format, and the command must exit with code 2.
    int code = 0;
    runOutput({QStringLiteral("--db"), m_db, QStringLiteral("orders-export"),
               QStringLiteral("--format"), QStringLiteral("xml")},
              &code);
    QCOMPARE(code, 2);
}

// What the distributor's system reports is what the dealer sees in "Önceki Siparişler".
void TestOrderFeed::ackAndStatusReachTheDealer()
{
    // Dealer calls go to port() and API calls go to httpPort() of the same server.
    const quint16 port = m_server->port();
    const quint16 http = m_server->httpPort();
    const int orderNo = placeOrder(port, 6);
    QVERIFY(orderNo > 0);
    // Opens a fresh dealer session and returns the DURUM of the row whose IDNO is the order. When
    // the order is not listed it returns a null string, which fails every comparison below.
    const auto dealerState = [&] {
        session(port, QStringLiteral("PC-2004"));
        const auto orders = table(*call(port, "OncekiSiparisler", 2004), 0);
        for (int r = 0; r < orders->rowCount(); ++r) {
            if (orders->intAt(r, column(*orders, "IDNO")) == orderNo)
                return orders->stringAt(r, column(*orders, "DURUM"));
        }
        return QString();
    };
    QCOMPARE(dealerState(), QStringLiteral("Sipariş Alındı"));

    const QString ack = QStringLiteral("/api/v1/orders/%1/ack").arg(orderNo);
    const QString status = QStringLiteral("/api/v1/orders/%1/status").arg(orderNo);
    // Acknowledging twice must give 200 and "seen" both times, so a repeated ack is accepted.
    for (int twice = 0; twice < 2; ++twice) {
        const Answer a = request(http, "POST", ack, m_key);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body.value(u"status").toString(), QStringLiteral("seen"));
    }
    QCOMPARE(dealerState(), QStringLiteral("Görüldü"));

    // One status POST: the body sent, the HTTP status expected, what the dealer sees afterwards,
    // and the tracking expected in a 200 answer.
    struct Step
    {
        QByteArray body;
        int status;
        QString dealerSees;
        QString tracking;
    };
    // The steps run in order, each building on the state the previous one left. Refused bodies (an
    // unknown status, a non-string tracking, text that is not JSON) keep the shipped state. The
    // delivered step keeps the tracking from the shipped step without sending it again, and
    // cancelling after delivery gives 409.
    const Step steps[] = {
        {R"({"status":"preparing"})", 200, QStringLiteral("Hazırlanıyor"), QString()},
        {R"({"status":"shipped","tracking":"YK-123456"})", 200, QStringLiteral("Sevk Edildi"),
         QStringLiteral("YK-123456")},
        {R"({"status":"lost"})", 400, QStringLiteral("Sevk Edildi"), QString()},
        {R"({"status":"shipped","tracking":7})", 400, QStringLiteral("Sevk Edildi"), QString()},
        {"not json", 400, QStringLiteral("Sevk Edildi"), QString()},
        {R"({"status":"delivered"})", 200, QStringLiteral("Teslim Edildi"),
         QStringLiteral("YK-123456")},
        // Delivered is final.
        {R"({"status":"cancelled"})", 409, QStringLiteral("Teslim Edildi"), QString()},
    };
    for (const Step &step : steps) {
        const Answer a = request(http, "POST", status, m_key, step.body);
        QVERIFY2(a.status == step.status, step.body.constData());
        // Tracking is compared only on success. An expected QString() equals the empty string that
        // toString() gives for a missing field.
        if (a.status == 200)
            QCOMPARE(a.body.value(u"tracking").toString(), step.tracking);
        QCOMPARE(dealerState(), step.dealerSees);
    }
    // An acknowledgement after the order moved on does not move it back.
    QCOMPARE(request(http, "POST", ack, m_key).body.value(u"statusText").toString(),
             QStringLiteral("Teslim Edildi"));
    // An unknown order number is 404, a GET on the ack path is 405, and an unknown path is 404.
    QCOMPARE(request(http, "POST", QStringLiteral("/api/v1/orders/999999/ack"), m_key).status, 404);
    QCOMPARE(request(http, "GET", ack, m_key).status, 405);
    QCOMPARE(request(http, "GET", QStringLiteral("/api/v1/nothing"), m_key).status, 404);
}

void TestOrderFeed::keys_data()
{
    // Some rows hold placeholders that keys() replaces at run time: "%1" is the orders key, "%1x"
    // is that key with one character added, and "import" and "revoked" stand for keys that keys()
    // obtains itself.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("status");
    QTest::newRow("none") << QString() << 401;
    QTest::newRow("empty") << QStringLiteral("") << 401;
    QTest::newRow("wrong") << QStringLiteral("mvk_AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")
                           << 401;
    QTest::newRow("key with a letter more") << QStringLiteral("%1x") << 401;
    QTest::newRow("other scope") << QStringLiteral("import") << 403;
    QTest::newRow("revoked") << QStringLiteral("revoked") << 401;
    QTest::newRow("right") << QStringLiteral("%1") << 200;
}

// 401 for no key, a wrong or a revoked one; 403 for a key without the scope.
void TestOrderFeed::keys()
{
    QFETCH(QString, key);
    QFETCH(int, status);
    // Replaces the placeholder rows with real keys before the call; the other rows are sent as
    // they stand.
    if (key == QLatin1String("import")) {
        key = m_importKey;
    } else if (key == QLatin1String("revoked")) {
        // A fresh orders key named ESKI is first shown to work, then revoked by name. A second
        // revoke of the same name must exit with 1.
        key = addKey(m_db, QStringLiteral("ESKI"), QStringLiteral("orders"));
        QCOMPARE(request(m_server->httpPort(), "GET", QStringLiteral("/api/v1/orders"), key).status,
                 200);
        const QStringList revoke = {QStringLiteral("--db"), m_db, QStringLiteral("apikey-revoke"),
                                    QStringLiteral("ESKI")};
        QCOMPARE(TestServer::run(revoke), 0);
        QCOMPARE(TestServer::run(revoke), 1); // revoked already
        int code = 0;
        const QString list = runOutput({QStringLiteral("--db"), m_db, QStringLiteral("apikey-list")},
                                       &code);
        // apikey-list prints tab-separated rows. The row for ESKI must show its scope and end in
        // the marker the pattern names.
        QVERIFY(list.contains(QRegularExpression(QStringLiteral("ESKI\torders\t.*\tiptal "))));
        // The list names keys, never shows one.
        QVERIFY(!list.contains(key));
    } else if (key.contains(u"%1")) {
        // "%1" becomes the orders key, and "%1x" becomes that key followed by x.
        key = key.arg(m_key);
    }
    const Answer a = request(m_server->httpPort(), "GET", QStringLiteral("/api/v1/orders"), key);
    QCOMPARE(a.status, status);
    // Every 401 carries a string error field.
    if (status == 401)
        QVERIFY(a.body.value(u"error").isString());
    // The log names the key, never shows it.
    if (!key.isEmpty())
        QVERIFY(!m_server->errors().contains(key));
}

// A key beyond its calls of a minute waits (429 with Retry-After); another key does not.
void TestOrderFeed::rateLimitPerKey()
{
    // Added before the limited server starts, like the other keys.
    const QString other = addKey(m_db, QStringLiteral("IKINCI"), QStringLiteral("orders"));
    // A second server on the same database with a limit of 3, so the counts of the shared server
    // are not touched.
    TestServer limited;
    limited.setDatabase(m_db);
    QVERIFY2(limited.start({QStringLiteral("--api-rate"), QStringLiteral("3")}),
             qPrintable(limited.errors()));
    // Three calls fit within the limit, and the fourth with the same key is refused.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(request(limited.httpPort(), "GET", QStringLiteral("/api/v1/orders"), m_key).status,
                 200);
    const Answer refused = request(limited.httpPort(), "GET", QStringLiteral("/api/v1/orders"),
                                   m_key);
    QCOMPARE(refused.status, 429);
    // Retry-After must name a wait of at least one second.
    QVERIFY(refused.retryAfter.toInt() >= 1);
    QCOMPARE(request(limited.httpPort(), "GET", QStringLiteral("/api/v1/orders"), other).status,
             200);
    // An address that keeps bringing wrong keys waits as well.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(request(limited.httpPort(), "GET", QStringLiteral("/api/v1/orders"),
                         QStringLiteral("yanlis"))
                     .status,
                 401);
    // Wrong keys are counted per client address. After three 401s the fourth call gets 429, even
    // though no key is involved.
    QCOMPARE(request(limited.httpPort(), "GET", QStringLiteral("/api/v1/orders"),
                     QStringLiteral("yanlis"))
                 .status,
             429);
    limited.stop();
}

namespace {

// Follows local $ref pointers until it reaches a schema without one. A "#/a/b" reference drops its
// first two characters and walks "a", then "b", from the document root. A reference to a missing
// name yields an empty object, which breaks() accepts for any value.
QJsonObject resolved(const QJsonObject &doc, QJsonObject schema)
{
    while (schema.contains(u"$ref")) {
        QJsonValue at = doc;
        for (const QString &part : schema.value(u"$ref").toString().mid(2).split(u'/'))
            at = at.toObject().value(part);
        schema = at.toObject();
    }
    return schema;
}

// Where value breaks the schema (type, required, properties, items, enum); empty: nowhere.
QString breaks(const QJsonObject &doc, const QJsonObject &schemaRef, const QJsonValue &value,
               const QString &where)
{
    // Checks in this order: a null allowed by nullable, then type, enum, required members, each
    // named member, and array items. It returns the first failure found, labelled with a dotted
    // path such as what + ".orders[0].lines".
    const QJsonObject schema = resolved(doc, schemaRef);
    if (value.isNull() && schema.value(u"nullable").toBool())
        return {};
    const QString type = schema.value(u"type").toString();
    // integer accepts a JSON number only when it has no fraction: 3.0 passes and 3.5 gives "not
    // integer". A schema without a type accepts any kind of value.
    const bool typed = (type == u"object" && value.isObject())
                       || (type == u"array" && value.isArray())
                       || (type == u"string" && value.isString())
                       || (type == u"boolean" && value.isBool())
                       || (type == u"number" && value.isDouble())
                       || (type == u"integer" && value.isDouble()
                           && value.toDouble() == double(value.toInteger()))
                       || type.isEmpty();
    if (!typed)
        return where + QStringLiteral(": not ") + type;
    // The enum is checked by value equality against the array's entries.
    if (schema.contains(u"enum") && !schema.value(u"enum").toArray().contains(value))
        return where + QStringLiteral(": not in the enum");
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const QJsonValue &name : schema.value(u"required").toArray()) {
            if (!object.contains(name.toString()))
                return where + QStringLiteral(".") + name.toString() + QStringLiteral(" missing");
        }
        const QJsonObject properties = schema.value(u"properties").toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A member the schema does not name is an error only when the schema lists properties.
            // A schema without properties lets every member through unchecked.
            if (!properties.contains(it.key())) {
                if (!properties.isEmpty())
                    return where + QStringLiteral(".") + it.key()
                           + QStringLiteral(" not in the document");
                continue;
            }
            const QString inner = breaks(doc, properties.value(it.key()).toObject(), it.value(),
                                         where + u'.' + it.key());
            if (!inner.isEmpty())
                return inner;
        }
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            // When items is missing, the empty schema accepts every element.
            const QString inner = breaks(doc, schema.value(u"items").toObject(), array[i],
                                         where + QStringLiteral("[%1]").arg(i));
            if (!inner.isEmpty())
                return inner;
        }
    }
    return {};
}

} // namespace

// Every answer the tests above got is one the document describes: its path and method,
// its status, and a body of the schema given for that status.
void TestOrderFeed::answersMatchOpenApi()
{
    // Fetched without a key. This call is recorded as well, so the document's own answer is
    // checked against the document.
    const Answer served = request(m_server->httpPort(), "GET",
                                  QStringLiteral("/api/v1/openapi.json"), QString());
    QCOMPARE(served.status, 200);
    const QJsonObject doc = served.body;
    QVERIFY(doc.value(u"openapi").toString().startsWith(u"3."));
    const QJsonObject paths = doc.value(u"paths").toObject();
    QSet<QString> statuses;
    int checked = 0;
    // Runs last among the slots, so m_recorded holds the calls of every earlier slot, including
    // those to the rate-limited server.
    for (const Recorded &r : std::as_const(m_recorded)) {
        // Refusals of the web port itself and unknown paths are not the document's.
        if (r.status == 404 && !paths.contains(r.path))
            continue;
        // A 405 is skipped whatever the path, and a 404 only when the path is not in the document,
        // so a 404 for an unknown order on a documented path is checked.
        if (r.status == 405)
            continue;
        const QString what = QStringLiteral("%1 %2 %3").arg(r.method, r.path).arg(r.status);
        QVERIFY2(paths.contains(r.path), qPrintable(what));
        const QJsonObject operation = paths.value(r.path).toObject().value(r.method).toObject();
        QVERIFY2(!operation.isEmpty(), qPrintable(what));
        // A response may itself be a $ref, which resolved follows. The key is the status as text,
        // such as "429".
        const QJsonObject response = resolved(doc, operation.value(u"responses")
                                                       .toObject()
                                                       .value(QString::number(r.status))
                                                       .toObject());
        QVERIFY2(!response.isEmpty(), qPrintable(what + QStringLiteral(": status not described")));
        // A response without JSON content gives an empty schema, which accepts any body.
        const QJsonObject schema = response.value(u"content")
                                       .toObject()
                                       .value(u"application/json")
                                       .toObject()
                                       .value(u"schema")
                                       .toObject();
        const QString broken = breaks(doc, schema, r.body, what);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        statuses.insert(QString::number(r.status));
        ++checked;
    }
    // The calls above reached every kind of answer.
    for (const char *status : {"200", "400", "401", "403", "404", "409", "429"})
        QVERIFY2(statuses.contains(QLatin1String(status)), status);
    // More than 20 calls must have been checked, so the test cannot pass by skipping most of them.
    QVERIFY(checked > 20);
}

QTEST_GUILESS_MAIN(TestOrderFeed)
#include "tst_orderfeed.moc"
