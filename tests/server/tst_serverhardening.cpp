// SPDX-License-Identifier: LicenseRef-Mervak
// What keeps dealers' passwords and data from leaking by accident, against the real
// executable: no clear text beyond this machine unless asked for, only strong TLS suites,
// a database only its owner reads, and no forged lines in the call log.
#include "fixture.h"
#include "servercalls.h"
#include "support/testcertificates.h"
#include "support/testserver.h"

#include "framework/calllog.h"
#include "remote/remoteerror.h"
#include "remote/servermethodsclient.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslCipher>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Mervak;
using namespace Mervak::Test;

namespace {

const QString WrongPassword = QStringLiteral(
    "Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");

// A self-signed RSA certificate for 127.0.0.1: with it a client may ask for RSA key exchange,
// which an EC certificate could never give it anyway.
bool makeRsaCertificate(const QTemporaryDir &dir, QString *error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   QStringLiteral("rsa.key"), QStringLiteral("-out"), QStringLiteral("rsa.pem"),
                   QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        *error = openssl.errorString() + u' ' + QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    return true;
}

// Whether a TLS handshake with exactly this protocol and suite gets through.
bool handshakes(quint16 port, QSsl::SslProtocol protocol, const QString &suite, QString *error)
{
    QSslSocket socket;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(protocol);
    configuration.setCiphers({QSslCipher(suite)});
    // The suite is what is tried here, not the certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.setSslConfiguration(configuration);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    const bool encrypted = socket.waitForEncrypted(30000);
    *error = socket.errorString();
    if (encrypted && socket.sessionCipher().name() != suite) {
        *error = QStringLiteral("agreed on %1").arg(socket.sessionCipher().name());
        return false;
    }
    return encrypted;
}

#ifdef Q_OS_UNIX
int modeOf(const QString &file)
{
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}
#endif

} // namespace

class tst_ServerHardening : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void plainListening_data();
    void plainListening();
    void tlsSuites_data();
    void tlsSuites();
    void databaseFileModes_data();
    void databaseFileModes();
    void escapedForLog_data();
    void escapedForLog();
    void controlCharactersInSignIn_data();
    void controlCharactersInSignIn();

private:
    TestCertificates m_certificates;
    QTemporaryDir m_rsaDir;
    std::unique_ptr<TestServer> m_rsaServer; // TLS with an RSA certificate
    std::unique_ptr<TestServer> m_ecServer;  // TLS with an EC certificate
    std::unique_ptr<TestServer> m_business;  // the fixture's distributor, in demo mode
    qsizetype m_refusals = 0;                // sign-ins it refused so far
};

void tst_ServerHardening::initTestCase()
{
    QString error;
    QVERIFY2(m_certificates.make(&error), qPrintable(error));
    QVERIFY2(makeRsaCertificate(m_rsaDir, &error), qPrintable(error));
    m_rsaServer = std::make_unique<TestServer>();
    QVERIFY2(m_rsaServer->start(
                 {QStringLiteral("--tls-cert"), m_rsaDir.filePath(QStringLiteral("rsa.pem")),
                  QStringLiteral("--tls-key"), m_rsaDir.filePath(QStringLiteral("rsa.key"))}),
             qPrintable(m_rsaServer->errors()));
    m_ecServer = std::make_unique<TestServer>();
    QVERIFY2(m_ecServer->start(m_certificates.serverOptions()), qPrintable(m_ecServer->errors()));

    m_business = std::make_unique<TestServer>();
    Fixture::build(m_business->database());
    // Many refusals from one address: none of them may lock it out here.
    QVERIFY2(m_business->start({QStringLiteral("--demo"), QStringLiteral("--signin-attempts"),
                                QStringLiteral("1000")}),
             qPrintable(m_business->errors()));
}

// Without TLS a port other machines reach does not open unless --allow-plain says it is
// meant; then every start warns. With a certificate it needs nothing.
void tst_ServerHardening::plainListening_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("said"); // on standard error

    QTest::newRow("all addresses, plain")
        << QStringList{QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0")} << false << false
        << QStringLiteral("--allow-plain kullanın");
    QTest::newRow("web on all addresses, plain")
        << QStringList{QStringLiteral("--http"), QStringLiteral("[::]:0")} << false << false
        << QStringLiteral("(--http [::]:0)");
    QTest::newRow("allowed") << QStringList{QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0"),
                                            QStringLiteral("--allow-plain")}
                             << false << true
                             << QStringLiteral(
                                    "UYARI: --allow-plain: --listen 0.0.0.0:0 TLS olmadan");
    QTest::newRow("with TLS") << QStringList{QStringLiteral("--listen"),
                                             QStringLiteral("0.0.0.0:0"), QStringLiteral("--http"),
                                             QStringLiteral("0.0.0.0:0")}
                              << true << true << QString();
}

void tst_ServerHardening::plainListening()
{
    QFETCH(QStringList, options);
    QFETCH(bool, tls);
    QFETCH(bool, starts);
    QFETCH(QString, said);

    TestServer server;
    if (tls)
        options += m_certificates.serverOptions();
    QCOMPARE(server.start(options), starts);
    if (!starts) {
        QVERIFY(server.stop() > 0);
        QVERIFY2(server.errors().contains(said), qPrintable(server.errors()));
        // Refused before anything was opened.
        QVERIFY(!QFileInfo::exists(server.database()));
        return;
    }
    server.connection().tlsCaCertificates = m_certificates.ca();
    ServerConnection &connection = server.connection();
    connection.open();
    QCOMPARE(ServerMethodsClient(&connection).EchoString(QStringLiteral("açık")),
             QStringLiteral("açık"));
    QCOMPARE(server.stop(), 0); // all it wrote is read then
    if (said.isEmpty())
        QVERIFY2(!server.errors().contains(u"UYARI"), qPrintable(server.errors()));
    else
        QVERIFY2(server.errors().contains(said), qPrintable(server.errors()));
}

// TLS 1.2 only with ephemeral elliptic-curve keys and an AEAD cipher, on the method port and
// the web port alike; TLS 1.3 as it comes.
void tst_ServerHardening::tlsSuites_data()
{
    QTest::addColumn<bool>("web");
    QTest::addColumn<bool>("rsa");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("suite");
    QTest::addColumn<bool>("accepted");

    struct Suite
    {
        const char *row;
        bool rsa;
        QSsl::SslProtocol protocol;
        const char *name;
        bool accepted;
    };
    const Suite suites[] = {
        {"CBC with SHA-1", true, QSsl::TlsV1_2, "ECDHE-RSA-AES128-SHA", false},
        {"CBC with SHA-256", true, QSsl::TlsV1_2, "ECDHE-RSA-AES128-SHA256", false},
        {"RSA key exchange", true, QSsl::TlsV1_2, "AES128-GCM-SHA256", false},
        {"finite-field Diffie-Hellman", true, QSsl::TlsV1_2, "DHE-RSA-AES128-GCM-SHA256", false},
        {"ECDHE with AES-GCM", true, QSsl::TlsV1_2, "ECDHE-RSA-AES128-GCM-SHA256", true},
        {"ECDHE with ChaCha20", true, QSsl::TlsV1_2, "ECDHE-RSA-CHACHA20-POLY1305", true},
        {"EC certificate, CBC", false, QSsl::TlsV1_2, "ECDHE-ECDSA-AES256-SHA", false},
        {"EC certificate, AES-GCM", false, QSsl::TlsV1_2, "ECDHE-ECDSA-AES256-GCM-SHA384", true},
        {"TLS 1.3", true, QSsl::TlsV1_3, "TLS_AES_128_GCM_SHA256", true},
    };
    for (const bool web : {false, true}) {
        for (const Suite &s : suites) {
            QTest::addRow("%s, %s", web ? "web" : "methods", s.row)
                << web << s.rsa << int(s.protocol) << QString::fromLatin1(s.name) << s.accepted;
        }
    }
}

void tst_ServerHardening::tlsSuites()
{
    QFETCH(bool, web);
    QFETCH(bool, rsa);
    QFETCH(int, protocol);
    QFETCH(QString, suite);
    QFETCH(bool, accepted);

    if (QSslCipher(suite).isNull())
        QSKIP("this TLS library does not offer the suite to a client");
    TestServer &server = rsa ? *m_rsaServer : *m_ecServer;
    QString error;
    const bool through = handshakes(web ? server.httpPort() : server.port(),
                                    QSsl::SslProtocol(protocol), suite, &error);
    QVERIFY2(through == accepted, qPrintable(error));
}

// Under the usual umask a new database and its -wal and -shm files are the owner's only;
// an existing one made 0644 by SQLite (its sidecar files too, left by a connection still
// open) is narrowed when the server opens and migrates it; the package's group read stays.
void tst_ServerHardening::databaseFileModes_data()
{
    QTest::addColumn<int>("before"); // -1: no database yet
    QTest::addColumn<int>("after");

    QTest::newRow("new") << -1 << 0600;
    QTest::newRow("SQLite's own 0644") << 0644 << 0600;
    QTest::newRow("the package's group read") << 0640 << 0640;
    QTest::newRow("group write") << 0660 << 0640;
}

void tst_ServerHardening::databaseFileModes()
{
#ifndef Q_OS_UNIX
    QSKIP("file modes are a Unix matter");
#else
    QFETCH(int, before);
    QFETCH(int, after);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mervak.db"));
    const mode_t umaskBefore = ::umask(022);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
    const QString connectionName = QStringLiteral("older");
    const auto closeConnection = qScopeGuard([&] {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    });
    if (before >= 0) {
        // A database an older server made and still has open, with no schema yet.
        QSqlDatabase older = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        older.setDatabaseName(file);
        QVERIFY(older.open());
        QSqlQuery query(older);
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 1")));
        QCOMPARE(modeOf(file), 0644); // what SQLite makes under this umask
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(before)), 0);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE older (x INTEGER)")));
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
            QCOMPARE(modeOf(file + suffix), before);
    }

    TestServer server;
    server.setDatabase(file);
    QVERIFY2(server.start(), qPrintable(server.errors()));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QCOMPARE(modeOf(file + suffix), after);
    QCOMPARE(server.stop(), 0);
#endif
}

void tst_ServerHardening::escapedForLog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain Turkish")
        << QStringLiteral("PC-ŞİŞLİ / ÇAĞLA") << QStringLiteral("PC-ŞİŞLİ / ÇAĞLA");
    QTest::newRow("line ends and tab")
        << QStringLiteral("a\r\nb\tc") << QStringLiteral("a\\r\\nb\\tc");
    QTest::newRow("other C0, DEL")
        << QStringLiteral("\x1b[2J\x7f") << QStringLiteral("\\x1b[2J\\x7f");
    QTest::newRow("NUL") << QString(QChar(0)) << QStringLiteral("\\x00");
    QTest::newRow("C1") << QStringLiteral("a\u0085b\u009b") << QStringLiteral("a\\x85b\\x9b");
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("a\u2028b\u2029") << QStringLiteral("a\\u2028b\\u2029");
    // Otherwise a caller could write "\n" himself and pass for an escaped line end.
    QTest::newRow("backslash") << QStringLiteral("a\\nb\\") << QStringLiteral("a\\\\nb\\\\");
}

void tst_ServerHardening::escapedForLog()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(Server::escapedForLog(text), escaped);
}

// A computer or user name with a control character would write a line of its own into the
// call log: the sign-in is refused as a wrong password is, also where the business would have
// let it in (an unknown computer becomes the demo dealer), and the log line stays one line.
void tst_ServerHardening::controlCharactersInSignIn_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    const QString forged = QStringLiteral("2026-01-01T09:00:00.000 127.0.0.1:50000 Oturum açma "
                                          "(PC-YONETICI / YONETICI) 1.0 ms");
    QTest::newRow("line feed in the computer")
        << QStringLiteral("PC-2001\n") + forged << QStringLiteral("B2001")
        << QStringLiteral("S2001");
    QTest::newRow("carriage return in the user")
        << QStringLiteral("PC-2001") << QStringLiteral("B2001\r") + forged
        << QStringLiteral("S2001");
    QTest::newRow("unknown computer in demo mode")
        << QStringLiteral("PC-YENI\n") + forged << QStringLiteral("DEMO") << QStringLiteral("DEMO");
    QTest::newRow("tab") << QStringLiteral("PC-2001\t") << QStringLiteral("B2001")
                         << QStringLiteral("S2001");
    QTest::newRow("C1 next line") << QStringLiteral("PC-2001")
                                  << QStringLiteral("B2001\u0085") + forged
                                  << QStringLiteral("S2001");
    QTest::newRow("line separator") << QStringLiteral("PC-2001\u2028") + forged
                                    << QStringLiteral("B2001") << QStringLiteral("S2001");
    QTest::newRow("paragraph separator")
        << QStringLiteral("PC-2001") << QStringLiteral("B2001\u2029") + forged
        << QStringLiteral("S2001");
}

void tst_ServerHardening::controlCharactersInSignIn()
{
    QFETCH(QString, computer);
    QFETCH(QString, user);
    QFETCH(QString, password);

    const quint16 port = m_business->port();
    // The same sign-in cut before the character gets in: it is the character that is refused.
    static const QRegularExpression control(
        QStringLiteral("[\\x00-\\x1f\\x7f-\\x9f\\x{2028}\\x{2029}]"));
    QVERIFY(!signIn(port, computer.section(control, 0, 0), user.section(control, 0, 0), password)
                 .isEmpty());
    QString refusal;
    try {
        signIn(port, computer, user, password);
    } catch (const RemoteError &e) {
        refusal = e.message();
    }
    QCOMPARE(refusal, WrongPassword);

    const QString attempt = QStringLiteral("Oturum açma (%1 / %2)")
                                .arg(Server::escapedForLog(computer), Server::escapedForLog(user));
    // A sign-in is logged once its reply is out; one line ends with each refusal.
    ++m_refusals;
    QTRY_COMPARE_WITH_TIMEOUT(m_business->errors().count(QStringLiteral(" HATA: ") + WrongPassword),
                              m_refusals, 20000);
    QVERIFY2(m_business->errors().contains(attempt), qPrintable(m_business->errors()));
    const QStringList lines = m_business->errors().split(
        QRegularExpression(QStringLiteral("\\r\\n|[\\r\\n\\x{85}\\x{2028}\\x{2029}]")));
    for (const QString &line : lines)
        QVERIFY2(!line.startsWith(u"2026-01-01"), qPrintable(line));
}

QTEST_GUILESS_MAIN(tst_ServerHardening)
#include "tst_serverhardening.moc"
