// SPDX-License-Identifier: LicenseRef-Mervak
// TLS on the method port and the web port: the real server started with a certificate the
// test makes with openssl, the client trusting the test CA, another CA, or the system's.
#include "appcore/deploysettings.h"
#include "appcore/publicaddress.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/servermethodsclient.h"
#include "remote/tlstrust.h"
#include "support/messageanswerer.h"
#include "support/testcertificates.h"
#include "support/testserver.h"

#include <QtTest>

using namespace Mervak;

class tst_Tls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void callsWithTheRightCa();
    void refusedServer_data();
    void refusedServer();
    void connectCheckSaysItOnceWithDetails();
    void plainClientGetsNoAnswerFromATlsServer();
    void tlsClientAgainstAPlainServer();
    void webPortOverTls();
    void deploymentSettings_data();
    void deploymentSettings();
    void deploymentCaReachesTheServer();
    void serverOptions_data();
    void serverOptions();

private:
    std::unique_ptr<ServerConnection> connection(const QList<QSslCertificate> &ca,
                                                 const QString &host = QStringLiteral("127.0.0.1"));

    Test::TestCertificates m_certificates;
    Test::TestServer m_server;
};

void tst_Tls::initTestCase()
{
    // Whatever this machine has installed for its users stays out of the tests.
    DeploySettings::setSystemFile(m_certificates.caFile() + QStringLiteral(".yok.ini"));
    QString error;
    QVERIFY2(m_certificates.make(&error), qPrintable(error));
    QVERIFY(!m_certificates.ca().isEmpty());
    QVERIFY2(m_server.start(QStringList{QStringLiteral("--test-methods")}
                            + m_certificates.serverOptions()),
             qPrintable(m_server.errors()));
    QVERIFY(m_server.connection().useTls);
}

void tst_Tls::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

void tst_Tls::cleanup()
{
    Test::answerMessages({});
}

std::unique_ptr<ServerConnection> tst_Tls::connection(const QList<QSslCertificate> &ca,
                                                      const QString &host)
{
    auto c = m_server.connection().clone();
    c->HostName = host;
    c->tlsCaCertificates = ca;
    c->connectTimeoutMs = 10000;
    return c;
}

// Small and large calls go through; a request and a reply of several TLS records are read
// whole.
void tst_Tls::callsWithTheRightCa()
{
    const auto c = connection(m_certificates.ca());
    c->open();
    ServerMethodsClient client(c.get());
    QCOMPARE(client.EchoString(QStringLiteral("güvenli")), QStringLiteral("güvenli"));
    // A mail's body of 20,000 characters: read whole and answered by the method, whatever it
    // makes of a caller without a session.
    const QString body(20000, u'ş');
    try {
        client.MailGonserCariNormal({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                    body);
    } catch (const TransportError &) {
        throw;
    } catch (const RemoteError &e) {
        QVERIFY2(!e.message().contains(u"bayt"), qPrintable(e.message()));
    }
    qint64 size = 0;
    QString name;
    QIODevice *document = client.BelgeIndir(600000, size, name);
    QVERIFY(document);
    QCOMPARE(document->readAll().size(), 600000);
    QCOMPARE(client.EchoString(QStringLiteral("son")), QStringLiteral("son"));
    c->close();

    // A clone keeps the TLS settings.
    const auto copy = c->clone();
    copy->open();
    ServerMethodsClient again(copy.get());
    QCOMPARE(again.EchoString(QStringLiteral("klon")), QStringLiteral("klon"));
}

void tst_Tls::refusedServer_data()
{
    QTest::addColumn<bool>("otherCa");
    QTest::addColumn<bool>("systemCa");
    QTest::addColumn<QString>("host");
    QTest::newRow("issued by another CA") << true << false << QStringLiteral("127.0.0.1");
    QTest::newRow("not a system issuer") << false << true << QStringLiteral("127.0.0.1");
    // The certificate names 127.0.0.1 only.
    QTest::newRow("other host name") << false << false << QStringLiteral("localhost");
}

void tst_Tls::refusedServer()
{
    QFETCH(bool, otherCa);
    QFETCH(bool, systemCa);
    QFETCH(QString, host);
    const auto c = connection(systemCa  ? QList<QSslCertificate>()
                              : otherCa ? m_certificates.otherCa()
                                        : m_certificates.ca(),
                              host);
    try {
        c->open();
        QFAIL("the connection was opened");
    } catch (const ServerIdentityError &e) {
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("Sunucunun kimliği doğrulanamadı (%1:%2)").arg(host, c->Port)),
                 qPrintable(e.message()));
    }
    QVERIFY(!c->isOpen());
    // The server goes on serving those it can prove itself to.
    const auto good = connection(m_certificates.ca());
    good->open();
    QCOMPARE(ServerMethodsClient(good.get()).EchoString(QStringLiteral("x")), QStringLiteral("x"));
}

// A refused certificate is not tried again eleven times: one dialog with the reason
// behind "Ayrıntılar", and no "Bağlantı Kurulamıyor" on top of it.
void tst_Tls::connectCheckSaysItOnceWithDetails()
{
    QList<ShownMessage> shown;
    Test::answerMessages([&shown](const ShownMessage &m) {
        shown.append(m);
        return int(ResultOk);
    });
    const auto c = connection(m_certificates.otherCa());
    c->connectRetry = {11, 5, {}};
    QVERIFY(!connectCheck(c.get(), 1));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, ServerIdentityMessage);
    QCOMPARE(shown.first().type, MessageError);
    QVERIFY2(shown.first().details.contains(QStringLiteral("Mervak Test CA")),
             qPrintable(shown.first().details));
}

// A client set up without TLS gets an error, never a hang or a reply it misreads.
void tst_Tls::plainClientGetsNoAnswerFromATlsServer()
{
    auto c = connection({});
    c->useTls = false;
    c->callTimeoutMs = 10000;
    c->open();
    try {
        ServerMethodsClient(c.get()).EchoString(QStringLiteral("açık"));
        QFAIL("a plain call was answered");
    } catch (const TransportError &e) {
        QVERIFY(dynamic_cast<const ServerIdentityError *>(&e) == nullptr);
    }
}

// A TLS client against a server without TLS: a transport error, not a refused identity.
void tst_Tls::tlsClientAgainstAPlainServer()
{
    Test::TestServer plain;
    QVERIFY2(plain.start({QStringLiteral("--test-methods")}), qPrintable(plain.errors()));
    QVERIFY(!plain.connection().useTls);
    auto c = plain.connection().clone();
    c->useTls = true;
    c->tlsCaCertificates = m_certificates.ca();
    c->connectTimeoutMs = 5000;
    try {
        c->open();
        QFAIL("a TLS connection to a plain server was opened");
    } catch (const ServerIdentityError &e) {
        QFAIL(qPrintable(e.message()));
    } catch (const TransportError &e) {
        QVERIFY2(e.message().contains(plain.connection().Port), qPrintable(e.message()));
    }
    QVERIFY(!c->isOpen());
}

// The web port speaks HTTPS with the same certificate; the client's HTTPS requests trust the
// same CA as its method calls.
void tst_Tls::webPortOverTls()
{
    QVERIFY(m_server.httpBase().startsWith(QStringLiteral("https://")));
    PublicAddressRequest request;
    request.service = m_server.httpBase();
    request.attempts = 1;
    request.caCertificates = m_certificates.ca();
    QCOMPARE(fetchPublicAddress(request), QStringLiteral("127.0.0.1"));
    request.caCertificates = m_certificates.otherCa();
    request.attempts = 3;
    QString refused;
    QCOMPARE(fetchPublicAddress(request, &refused), QString());
    QVERIFY2(refused.startsWith(m_server.httpBase()), qPrintable(refused));
}

void tst_Tls::deploymentSettings_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("useTls");
    QTest::newRow("plain by default") << QStringList{} << true << false;
    QTest::newRow("tls=1") << QStringList{QStringLiteral("--tls"), QStringLiteral("1")} << true
                           << true;
    QTest::newRow("tls=evet") << QStringList{QStringLiteral("--tls=evet")} << true << true;
    QTest::newRow("tls=0") << QStringList{QStringLiteral("--tls"), QStringLiteral("0")} << true
                           << false;
    QTest::newRow("tls=Hayır") << QStringList{QStringLiteral("--tls=Hayır")} << true << false;
    QTest::newRow("tls=belki") << QStringList{QStringLiteral("--tls"), QStringLiteral("belki")}
                               << false << false;
    QTest::newRow("a CA file implies TLS")
        << QStringList{QStringLiteral("--tls-ca"), QString()} << true << true;
    QTest::newRow("CA file that is not there")
        << QStringList{QStringLiteral("--tls-ca"), QStringLiteral("/yok/ca.pem")} << false << false;
}

// "tls" and "tls-ca" of the deployment; a CA file that cannot be read stops the start
// instead of quietly trusting the system's issuers.
void tst_Tls::deploymentSettings()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(bool, useTls);
    for (QString &a : args) {
        if (a.isEmpty())
            a = m_certificates.caFile();
    }
    DeploySettings s;
    QString error;
    QString help;
    QCOMPARE(loadDeployment(QStringList{QStringLiteral("mervak-b2b")} + args, &s, &error, &help),
             ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(s.useTls(), useTls);
    QCOMPARE(s.tlsCaCertificates, args.contains(QStringLiteral("--tls-ca"))
                                      ? m_certificates.ca()
                                      : QList<QSslCertificate>());
}

// The CA named in the deployment file reaches the main connection and its clones.
void tst_Tls::deploymentCaReachesTheServer()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("mervak-b2b.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[dagitim]\nserver=127.0.0.1:%1\ntls-ca=%2\n")
                   .arg(m_server.port())
                   .arg(m_certificates.caFile())
                   .toUtf8());
    file.close();
    DeploySettings s;
    QString error;
    QString help;
    QVERIFY2(loadDeployment({QStringLiteral("mervak-b2b"), QStringLiteral("--config"),
                             file.fileName()},
                            &s, &error, &help),
             qPrintable(error));
    ServerConnection main;
    main.HostName = s.serverHost;
    applyDeployment(s, &main);
    const auto c = main.clone();
    c->open();
    QCOMPARE(ServerMethodsClient(c.get()).EchoString(QStringLiteral("dağıtım")),
             QStringLiteral("dağıtım"));
}

void tst_Tls::serverOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("certificate without key")
        << QStringList{QStringLiteral("--tls-cert"), QStringLiteral("x.pem")} << 2
        << QStringLiteral("--tls-cert ve --tls-key birlikte verilmelidir");
    QTest::newRow("missing certificate file")
        << QStringList{QStringLiteral("--tls-cert"), QStringLiteral("/yok/x.pem"),
                       QStringLiteral("--tls-key"), QStringLiteral("/yok/x.key")}
        << 1 << QStringLiteral("Sertifika dosyası okunamadı: /yok/x.pem");
}

// Wrong TLS options stop the server before it listens, with a Turkish reason.
void tst_Tls::serverOptions()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QString output;
    QCOMPARE(Test::TestServer::run(QStringList{QStringLiteral("--listen"),
                                               QStringLiteral("127.0.0.1:0")}
                                       + options,
                                   &output),
             exitCode);
    QVERIFY2(output.contains(message), qPrintable(output));
    QVERIFY(!output.contains(QStringLiteral("LISTENING")));
}

QTEST_MAIN(tst_Tls)
#include "tst_tls.moc"
