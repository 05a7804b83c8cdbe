// SPDX-License-Identifier: LicenseRef-Mervak
// The outbox on its way to the distributor: the server hands every mail and request to a
// relay (a sink of the test on a free loopback port) with Turkish subject and text intact,
// keeps a mail that could not go and delivers it once the relay is there, and leaves the
// passwords out of its log.
#include "fixture.h"
#include "mail/mailmessage.h"
#include "remote/stockrecords.h"
#include "servercalls.h"
#include "smtpsink.h"
#include "store/sqlstore.h"
#include "support/freeport.h"
#include "support/testdatabase.h"
#include "support/testserver.h"

#include <QFile>
#include <QRegularExpression>

#include <QTemporaryDir>
#include <QTest>
#include <array>

using namespace Mervak;
using namespace Mervak::Test;

namespace {

const QString Distributor = QStringLiteral("siparis@dagitici.com.tr");
const QString RelayUser = QStringLiteral("relay-kullanici");
const QString RelayPassword = QStringLiteral("Relay-Gizli-4821");

QString outboxList(const QString &db)
{
    QString output;
    TestServer::run({QStringLiteral("--db"), db, QStringLiteral("outbox-list")}, &output);
    return output;
}

// A mail to the distributor in the name of customer 2001, as the client sends it.
int sendMail(quint16 port, const QString &subject, const QString &body)
{
    session(port, QStringLiteral("PC-2001"));
    return call(port, "MailGonserCariNormal", "PC-2001", subject, "TEST BAYİ 2001", "Adres 1", "",
                "Çankaya", "Ankara", "0312 000 00 00", "", "Çankaya VD", "1234567890",
                "Yetkili Kişi", "B2001", "S2001", "b2001@test.com.tr", "", body)
        ->integer(0);
}

} // namespace

class tst_MailDelivery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // A mail body in comma-text form becomes its lines again.
    void commaTextLines_data();
    void commaTextLines();
    // The relay gets the mail and the password-change request for the distributor's address
    // with the Turkish subject and text intact; the relay's user signs in; the outbox says
    // sent; neither the relay's password nor the request's shows in the log.
    void deliversToTheRelay();
    // While the relay is down the mail waits with the reason; once the relay is up it goes,
    // once.
    void retriesUntilTheRelayIsUp();
    // Two servers on one database, both with the relay: each mail goes once.
    void twoServersSendEachMailOnce();
    // A forgotten password: a one-time password reaches the user's own address, signs in,
    // and leaves the outbox once sent. A change the user asked for waits until the
    // administrator approves it, and the user is told.
    void passwordMailsReachTheUser();

private:
    QTemporaryDir m_dir;
    QString m_credentials;
};

void tst_MailDelivery::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_credentials = m_dir.filePath(QStringLiteral("relay.txt"));
    QFile file(m_credentials);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((RelayUser + u'\n' + RelayPassword + u'\n').toUtf8());
}

void tst_MailDelivery::commaTextLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one word") << QStringLiteral("Merhaba")
                              << QStringList{QStringLiteral("Merhaba")};
    QTest::newRow("word and quoted words")
        << QStringLiteral("Merhaba,\"iki kelime\"")
        << QStringList{QStringLiteral("Merhaba"), QStringLiteral("iki kelime")};
    QTest::newRow("comma and quotes inside")
        << QStringLiteral("\"a, \"\"b\"\"\",c")
        << QStringList{QStringLiteral("a, \"b\""), QStringLiteral("c")};
    QTest::newRow("empty line between")
        << QStringLiteral("a,\"\",b")
        << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
}

void tst_MailDelivery::commaTextLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(Server::fromCommaText(text), lines);
}

void tst_MailDelivery::deliversToTheRelay()
{
    SmtpSink sink;
    QVERIFY(sink.listen());
    const QString db = testDatabase(m_dir.filePath(QStringLiteral("deliver.db")));
    Fixture::build(db);
    TestServer server;
    server.setDatabase(db);
    QVERIFY2(server.start({QStringLiteral("--smtp"),
                           QStringLiteral("smtp://127.0.0.1:%1").arg(sink.port()),
                           QStringLiteral("--smtp-credentials"), m_credentials,
                           QStringLiteral("--mail-to"), Distributor}),
             qPrintable(server.errors()));

    const QString subject = QStringLiteral(" Sipariş hakkında: ğüşıöç ĞÜŞİÖÇ ");
    QVERIFY(sendMail(server.port(), subject,
                     QStringLiteral("Merhaba,\"Teslim tarihi, \"\"acil\"\" değil mi?\""))
            > 0);
    const QString requestPassword = QStringLiteral("İstenen-Şifre-9157");
    QVERIFY(call(server.port(), "MailGonserCari", "PC-2001", "Şifre Değiştirme İsteği",
                 "TEST BAYİ 2001", "Adres 1", "", "Çankaya", "Ankara", "0312", "", "", "",
                 "Yetkili", "B2001", requestPassword, "b2001@test.com.tr", "")
                ->integer(0)
            > 0);
    QTRY_COMPARE_WITH_TIMEOUT(sink.mails().size(), 2, 30000);

    const SmtpSink::Mail &mail = sink.mails().at(0);
    QCOMPARE(mail.recipients, QList<QByteArray>{"<" + Distributor.toUtf8() + ">"});
    QCOMPARE(mail.credentials,
             QByteArray(1, '\0') + RelayUser.toUtf8() + '\0' + RelayPassword.toUtf8());
    QCOMPARE(SmtpSink::header(mail.data, "Subject"), subject);
    const QString text = SmtpSink::body(mail.data);
    QVERIFY2(text.contains(QStringLiteral("\r\nMerhaba\r\nTeslim tarihi, \"acil\" değil mi?\r\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Firma Adı: TEST BAYİ 2001\r\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("İlçe: Çankaya\r\n")), qPrintable(text));
    // The user's current password, which a plain mail carries, stays out of the e-mail.
    QVERIFY2(!text.contains(QStringLiteral("S2001")), qPrintable(text));

    const SmtpSink::Mail &request = sink.mails().at(1);
    QCOMPARE(SmtpSink::header(request.data, "Subject"), QStringLiteral("Şifre Değiştirme İsteği"));
    // The password asked for waits on the server; the mail only says that it waits.
    const QString requestText = SmtpSink::body(request.data);
    QVERIFY2(requestText.contains(QStringLiteral("onay bekliyor (İstek No: ")),
             qPrintable(requestText));
    QVERIFY(!requestText.contains(requestPassword));

    QTRY_VERIFY_WITH_TIMEOUT(outboxList(db).count(QStringLiteral("Durum: gönderildi")) == 2, 10000);
    const QString log = server.errors();
    QVERIFY2(log.contains(QStringLiteral("gönderildi")), qPrintable(log));
    QVERIFY(!log.contains(RelayPassword));
    QVERIFY(!log.contains(requestPassword));
    QVERIFY(!log.contains(QStringLiteral("S2001")));
}

void tst_MailDelivery::retriesUntilTheRelayIsUp()
{
    const quint16 relayPort = freePort();
    const QString db = testDatabase(m_dir.filePath(QStringLiteral("retry.db")));
    Fixture::build(db);
    TestServer server;
    server.setDatabase(db);
    QVERIFY2(server.start({QStringLiteral("--smtp"),
                           QStringLiteral("smtp://127.0.0.1:%1").arg(relayPort),
                           QStringLiteral("--mail-to"), Distributor, QStringLiteral("--smtp-retry"),
                           QStringLiteral("200")}),
             qPrintable(server.errors()));
    QVERIFY(sendMail(server.port(), QStringLiteral("Beklemede"), QStringLiteral("Gidecek")) > 0);

    // Tried and kept, with the reason.
    QTRY_VERIFY_WITH_TIMEOUT(outboxList(db).contains(QStringLiteral("Durum: bekliyor (")), 20000);
    QVERIFY2(outboxList(db).contains(QStringLiteral("SMTP")), qPrintable(outboxList(db)));

    SmtpSink sink;
    QVERIFY(sink.listen(relayPort));
    QTRY_COMPARE_WITH_TIMEOUT(sink.mails().size(), 1, 30000);
    QCOMPARE(SmtpSink::header(sink.mails().at(0).data, "Subject"), QStringLiteral("Beklemede"));
    QTRY_VERIFY_WITH_TIMEOUT(outboxList(db).contains(QStringLiteral("Durum: gönderildi")), 10000);
    // Delivered once: a sent mail is not tried again.
    QTest::qWait(1500);
    QCOMPARE(sink.mails().size(), 1);
}

void tst_MailDelivery::twoServersSendEachMailOnce()
{
    const quint16 relayPort = freePort();
    const QString db = testDatabase(m_dir.filePath(QStringLiteral("shared-outbox.db")));
    Fixture::build(db);
    std::array<TestServer, 2> servers;
    for (TestServer &server : servers) {
        server.setDatabase(db);
        QVERIFY2(server.start({QStringLiteral("--smtp"),
                               QStringLiteral("smtp://127.0.0.1:%1").arg(relayPort),
                               QStringLiteral("--mail-to"), Distributor,
                               QStringLiteral("--smtp-retry"), QStringLiteral("100")}),
                 qPrintable(server.errors()));
    }
    // Queued while the relay is down, so that both servers find every mail due at once.
    constexpr int Mails = 12;
    for (int k = 0; k < Mails; ++k) {
        QVERIFY(sendMail(servers[std::size_t(k % 2)].port(), QStringLiteral("Posta %1").arg(k),
                         QStringLiteral("Gövde"))
                > 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(outboxList(db).count(QStringLiteral("Durum: bekliyor (")) == Mails,
                             20000);

    SmtpSink sink;
    QVERIFY(sink.listen(relayPort));
    QTRY_VERIFY_WITH_TIMEOUT(outboxList(db).count(QStringLiteral("Durum: gönderildi")) == Mails,
                             30000);
    QTest::qWait(1000);
    QStringList subjects;
    for (const SmtpSink::Mail &mail : sink.mails())
        subjects << SmtpSink::header(mail.data, "Subject");
    subjects.sort();
    QStringList expected;
    for (int k = 0; k < Mails; ++k)
        expected << QStringLiteral("Posta %1").arg(k);
    expected.sort();
    QCOMPARE(subjects, expected);
}

void tst_MailDelivery::passwordMailsReachTheUser()
{
    SmtpSink sink;
    QVERIFY(sink.listen());
    const QString db = testDatabase(m_dir.filePath(QStringLiteral("passwords.db")));
    Fixture::build(db);
    TestServer server;
    server.setDatabase(db);
    QVERIFY2(server.start({QStringLiteral("--smtp"),
                           QStringLiteral("smtp://127.0.0.1:%1").arg(sink.port()),
                           QStringLiteral("--mail-to"), Distributor}),
             qPrintable(server.errors()));
    const quint16 port = server.port();

    QVERIFY(call(port, "SifremiUnuttum", "PC-2002", Out())->boolean(1));
    QTRY_COMPARE_WITH_TIMEOUT(sink.mails().size(), 1, 30000);
    const SmtpSink::Mail &reminder = sink.mails().at(0);
    QCOMPARE(reminder.recipients, QList<QByteArray>{"<b2002@test.com.tr>"});
    const QString text = SmtpSink::body(reminder.data);
    const QRegularExpressionMatch once
        = QRegularExpression(QStringLiteral("Tek kullanımlık yeni şifreniz: (\\S{10,})")).match(text);
    QVERIFY2(once.hasMatch(), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("PC-2002")), qPrintable(text)); // which computer asked
    QVERIFY(!text.contains(QStringLiteral("S2002")));
    QVERIFY(!signIn(port, QStringLiteral("PC-2002"), QStringLiteral("B2002"), once.captured(1))
                 .isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(outboxList(db).contains(QStringLiteral("Durum: gönderildi")), 10000);
    QVERIFY(!outboxList(db).contains(once.captured(1)));
    {
        Server::SqlStore store(db);
        QVERIFY(!store.outbox().constFirst().mail.body.contains(once.captured(1)));
    }

    const QString asked = QStringLiteral("Yeni-Şifre-2003");
    session(port, QStringLiteral("PC-2003"));
    QVERIFY(call(port, "MailGonserCari", "PC-2003", "Şifre Değiştirme İsteği", "TEST BAYİ 2003",
                 "Adres", "", "İlçe", "Şehir", "0312", "", "", "", "Yetkili", "B2003", asked,
                 "b2003@test.com.tr", "")
                ->integer(0)
            > 0);
    QTRY_COMPARE_WITH_TIMEOUT(sink.mails().size(), 2, 30000);
    QVERIFY(!SmtpSink::body(sink.mails().at(1).data).contains(asked));
    QString output;
    QCOMPARE(TestServer::run({QStringLiteral("--db"), db, QStringLiteral("password-requests")},
                             &output),
             0);
    const QRegularExpressionMatch request = QRegularExpression(QStringLiteral(
                                                                   "^(\\d+)\\t.*\\tB2003\\t"),
                                                               QRegularExpression::MultilineOption)
                                                .match(output);
    QVERIFY2(request.hasMatch(), qPrintable(output));
    QCOMPARE(TestServer::run({QStringLiteral("--db"), db, QStringLiteral("password-approve"),
                              request.captured(1)}),
             0);
    QTRY_COMPARE_WITH_TIMEOUT(sink.mails().size(), 3, 30000);
    QCOMPARE(sink.mails().at(2).recipients, QList<QByteArray>{"<b2003@test.com.tr>"});
    QVERIFY(SmtpSink::body(sink.mails().at(2).data).contains(QStringLiteral("onaylandı")));
    QVERIFY(!signIn(port, QStringLiteral("PC-2003"), QStringLiteral("B2003"), asked).isEmpty());
}

QTEST_GUILESS_MAIN(tst_MailDelivery)
#include "tst_maildelivery.moc"
