// SPDX-License-Identifier: LicenseRef-Mervak
// Passwords: none leaves the server, the database keeps only hashes, and each way a password
// changes (the administrator, a forgotten password, a change the user asked for) leaves exactly
// the right one working, against the real executable over TCP (fixture.h).
#include "tst_credentials.h"

#include "fixture.h"
#include "remote/remoteerror.h"
#include "remote/stockrecords.h"
#include "store/sqlstore.h"
#include "support/knownpasswords.h"
#include "support/testdatabase.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <functional>

using namespace Mervak;
using namespace Mervak::Test;

namespace {

const QString WrongPassword = QStringLiteral("yanlis-sifre");

// Whether the server takes the password: a session token, or the one refusal for a wrong
// name or password.
bool accepted(quint16 port, const QString &computer, const QString &user, const QString &password)
{
    try {
        return !signIn(port, computer, user, password).isEmpty();
    } catch (const RemoteError &e) {
        if (e.message() != QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !"))
            qWarning("unexpected refusal: %s", qPrintable(e.message()));
        return false;
    }
}

// The one-time password in the newest reminder of the outbox for the user.
QString oneTimePassword(const QString &db, const QString &userName)
{
    Server::SqlStore store(db);
    const QList<Server::QueuedMail> outbox = store.outbox();
    static const QRegularExpression line(QStringLiteral("Tek kullanımlık yeni şifreniz: (\\S+)"));
    for (auto it = outbox.crbegin(); it != outbox.crend(); ++it) {
        if (it->mail.userName != userName)
            continue;
        if (const QRegularExpressionMatch m = line.match(it->mail.body); m.hasMatch())
            return m.captured(1);
    }
    return {};
}

// Every text of every table, one line a row, to look for what must not be stored.
QString everyText(const QString &db)
{
    Server::SqlStore store(db);
    QSqlDatabase d = store.db();
    QString all;
    for (const QString &table : d.tables()) {
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(table)))
            continue;
        while (q.next()) {
            for (int c = 0; c < q.record().count(); ++c)
                all += q.value(c).toString() + u'|';
            all += u'\n';
        }
    }
    return all;
}

void execute(const QString &db, const QString &statement)
{
    Server::SqlStore store(db);
    QSqlQuery q(store.db());
    QVERIFY2(q.exec(statement), qPrintable(statement));
}

enum class Change { UserPassword, OneTimeUsed, OneTimeExpired, RequestApproved, RequestRejected };

} // namespace

Q_DECLARE_METATYPE(Change)

void TestCredentials::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = testDatabase(m_dir.filePath(QStringLiteral("credentials.db")));
    Fixture::build(m_db);
    m_server.setDatabase(m_db);
    // Wrong passwords are part of every case here, not an attack.
    QVERIFY2(m_server.start({QStringLiteral("--signin-attempts"), QStringLiteral("1000")}),
             qPrintable(m_server.errors()));
}

void TestCredentials::cleanupTestCase()
{
    m_server.stop();
}

QString TestCredentials::admin(const QStringList &arguments, const QByteArray &input)
{
    QString output;
    const int code = TestServer::run(QStringList{QStringLiteral("--db"), m_db} + arguments, &output,
                                     input);
    if (code != 0)
        qWarning("%s: %d %s", qPrintable(arguments.join(u' ')), code, qPrintable(output));
    return output;
}

// The records that once carried the password (the login's look-up, the customer facts of the
// mail dialog) carry none, hashed or clear, whoever asks.
void TestCredentials::noAnswerCarriesAPassword_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("BuyukGetir without a session") << "BuyukGetir" << false;
    QTest::newRow("BuyukGetir in a session") << "BuyukGetir" << true;
    QTest::newRow("MobilCariBilgisiGetir in a session") << "MobilCariBilgisiGetir" << true;
}

void TestCredentials::noAnswerCarriesAPassword()
{
    QFETCH(QString, method);
    QFETCH(bool, signedIn);
    const quint16 port = m_server.port();
    const QString computer = QStringLiteral("PC-2010");
    QString token;
    if (signedIn)
        token = signIn(port, computer, QStringLiteral("B2010"), QStringLiteral("S2010"));
    const auto reply = method == QLatin1String("BuyukGetir")
                           ? callWithToken(port, token, "BuyukGetir", computer)
                           : callWithToken(port, token, "MobilCariBilgisiGetir", 0, computer);
    const std::unique_ptr<TransferRecord> record = reply->record(0);
    QVERIFY(record);
    const QByteArray json = record->toJson();
    QVERIFY2(json.contains("B2010"), json.constData()); // the record is the user's
    QVERIFY2(!json.contains("S2010"), json.constData());
    QVERIFY2(!json.contains("argon2"), json.constData());
}

// After each way a password changes: the right one signs in, a wrong one and the one it
// replaced do not.
void TestCredentials::signInAfterEachChange_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("dealer");
    QTest::newRow("set by the administrator") << Change::UserPassword << 2003;
    QTest::newRow("one-time password used") << Change::OneTimeUsed << 2004;
    QTest::newRow("one-time password expired") << Change::OneTimeExpired << 2005;
    QTest::newRow("requested change approved") << Change::RequestApproved << 2006;
    QTest::newRow("requested change rejected") << Change::RequestRejected << 2007;
}

void TestCredentials::signInAfterEachChange()
{
    QFETCH(Change, change);
    QFETCH(int, dealer);
    const quint16 port = m_server.port();
    const QString computer = QStringLiteral("PC-%1").arg(dealer);
    const QString user = QStringLiteral("B%1").arg(dealer);
    const QString before = QStringLiteral("S%1").arg(dealer);
    const QString asked = QStringLiteral("Yeni-Şifre-%1").arg(dealer);
    QString right;
    QString old;

    switch (change) {
    case Change::UserPassword:
        QVERIFY(admin({QStringLiteral("user-password"), user}, asked.toUtf8() + "\n")
                    .contains(QStringLiteral("Şifre değiştirildi")));
        right = asked;
        old = before;
        break;
    case Change::OneTimeUsed:
    case Change::OneTimeExpired: {
        QVERIFY(call(port, "SifremiUnuttum", computer, Out())->boolean(1));
        const QString once = oneTimePassword(m_db, user);
        QVERIFY(once.size() >= 10);
        // Until the new one is used, the old one still works: the mail may not be the user's.
        QVERIFY(accepted(port, computer, user, before));
        if (change == Change::OneTimeExpired) {
            execute(m_db, QStringLiteral("UPDATE password_resets SET expires_at = "
                                         "'2000-01-01T00:00:00'"));
            right = before;
            old = once;
        } else {
            QVERIFY(accepted(port, computer, user, once));
            right = once;
            old = before;
        }
        break;
    }
    case Change::RequestApproved:
    case Change::RequestRejected: {
        const TSonucBilgisi me = session(port, computer);
        QVERIFY(call(port, "MailGonserCari", computer, "Şifre Değiştirme İsteği", "FİRMA", "Adres",
                     "", "İlçe", "Şehir", "0312", "", "", "", "Yetkili", user, asked,
                     "b@test.com.tr", "")
                    ->integer(0)
                > 0);
        // Nothing changes before the distributor decides.
        QVERIFY(accepted(port, computer, user, before));
        QVERIFY(!accepted(port, computer, user, asked));
        const QString list = admin({QStringLiteral("password-requests")});
        const QRegularExpression row(QStringLiteral("^(\\d+)\\t[^\\t]*\\t%1\\t%2\\tbekliyor$")
                                         .arg(user, computer),
                                     QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = row.match(list);
        QVERIFY2(m.hasMatch(), qPrintable(list));
        const bool approve = change == Change::RequestApproved;
        QVERIFY(
            admin({approve ? QStringLiteral("password-approve") : QStringLiteral("password-reject"),
                   m.captured(1), QStringLiteral("--reason"), QStringLiteral("Kimlik teyidi")})
                .contains(approve ? QStringLiteral("onaylandı") : QStringLiteral("reddedildi")));
        right = approve ? asked : before;
        old = approve ? before : asked;
        // A decided request is not decided again.
        QString output;
        QCOMPARE(TestServer::run({QStringLiteral("--db"), m_db, QStringLiteral("password-approve"),
                                  m.captured(1)},
                                 &output),
                 1);
        QVERIFY2(output.contains(QStringLiteral("zaten sonuçlanmış")), qPrintable(output));
        break;
    }
    }
    QVERIFY(accepted(port, computer, user, right));
    QVERIFY(!accepted(port, computer, user, WrongPassword));
    QVERIFY(!accepted(port, computer, user, old));
    // No password the user ever had is kept readable: no cell holds one, and the one asked
    // for is nowhere, not even in the request's mail.
    const QString stored = everyText(m_db);
    for (const QString &password : {right, old})
        QVERIFY2(!stored.contains(u'|' + password + u'|'), qPrintable(password));
    QVERIFY(!stored.contains(asked));
}

// At most three one-time passwords a day for one user: the fourth is refused, and no mail
// goes out for it.
void TestCredentials::oneTimePasswordsAreLimited()
{
    const quint16 port = m_server.port();
    const QString computer = QStringLiteral("PC-2008");
    for (int i = 0; i < 3; ++i)
        QVERIFY(call(port, "SifremiUnuttum", computer, Out())->boolean(1));
    const QString refused = callError(port, "SifremiUnuttum", computer, Out());
    QVERIFY2(refused.contains(QStringLiteral("yarın tekrar deneyiniz")), qPrintable(refused));
    Server::SqlStore store(m_db);
    int mails = 0;
    for (const Server::QueuedMail &m : store.outbox())
        mails += m.mail.userName == QLatin1String("B2008") ? 1 : 0;
    QCOMPARE(mails, 3);
    // The listing for the administrator does not show the passwords either.
    QVERIFY(!admin({QStringLiteral("outbox-list")})
                 .contains(oneTimePassword(m_db, QStringLiteral("B2008"))));

    // One address cannot go round the users instead: within the hour it is refused for
    // every further user, and nothing is mailed for the refused one.
    QString addressRefusal;
    int dealer = 2009;
    for (; dealer <= 2016 && addressRefusal.isEmpty(); ++dealer) {
        addressRefusal = callError(port, "SifremiUnuttum", QStringLiteral("PC-%1").arg(dealer),
                                   Out());
    }
    QVERIFY2(addressRefusal.contains(QStringLiteral("Bu adresten")), qPrintable(addressRefusal));
    const QString refusedUser = QStringLiteral("B%1").arg(dealer - 1);
    for (const Server::QueuedMail &m : Server::SqlStore(m_db).outbox())
        QVERIFY(m.mail.userName != refusedUser);
}

// A database of an older version, whose users' passwords and outbox are in clear, holds
// only hashes once a server has started on it; the same passwords still sign in.
void TestCredentials::migrationHashesClearPasswords()
{
    const QString db = testDatabase(m_dir.filePath(QStringLiteral("older.db")));
    Fixture::build(db);
    {
        // Back to the older version: passwords in clear, as it kept them.
        Server::SqlStore store(db);
        QSqlDatabase d = store.db();
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("SELECT id, name FROM users")));
        QList<std::pair<int, QString>> users;
        while (q.next())
            users.append({q.value(0).toInt(), q.value(1).toString()});
        for (const auto &[id, name] : users) {
            QSqlQuery u(d);
            u.prepare(QStringLiteral("UPDATE users SET password = ? WHERE id = ?"));
            u.addBindValue(knownPassword(name));
            u.addBindValue(id);
            QVERIFY(u.exec());
        }
        for (const char *statement :
             {"DROP TABLE password_resets", "DROP TABLE password_requests",
              // The versions after it undone as well: the migrations run from the newest
              // version the database records.
              "DROP TABLE order_feed", "DROP TABLE api_keys",
              "ALTER TABLE orders DROP COLUMN tracking",
              "ALTER TABLE orders DROP COLUMN taken_over_at",
              "DELETE FROM schema_version WHERE version >= 6",
              "INSERT INTO outbox (created_at, kind, computer_id, subject, user_name, password, "
              "mail, body) VALUES ('2026-01-01T10:00:00', 'SifremiUnuttum', 'PC-2001', "
              "'Şifre Hatırlatma', 'B2001', 'S2001', 'b2001@test.com.tr', "
              "'Kullanıcı adınız: B2001\nŞifreniz: S2001')"}) {
            QVERIFY2(q.exec(QString::fromUtf8(statement)), statement);
        }
    }
    QVERIFY(everyText(db).contains(QStringLiteral("|TEMSILCI|")));

    TestServer server;
    server.setDatabase(db);
    QVERIFY2(server.start(), qPrintable(server.errors()));
    {
        Server::SqlStore store(db);
        QSqlQuery q(store.db());
        QVERIFY(q.exec(QStringLiteral("SELECT name, password FROM users")));
        int users = 0;
        while (q.next()) {
            ++users;
            QVERIFY2(q.value(1).toString().startsWith(QStringLiteral("$argon2id$")),
                     qPrintable(q.value(0).toString()));
        }
        QCOMPARE(users, 20);
    }
    // The dealers' passwords are no user's name: no trace of them may stay, the old
    // reminder's text included.
    const QString stored = everyText(db);
    for (const QString &password : {QStringLiteral("S2001"), QStringLiteral("S2016")})
        QVERIFY2(!stored.contains(password), qPrintable(password));
    const quint16 port = server.port();
    QVERIFY(accepted(port, QStringLiteral("PC-2001"), QStringLiteral("B2001"),
                     QStringLiteral("S2001")));
    QVERIFY(!accepted(port, QStringLiteral("PC-2001"), QStringLiteral("B2001"), WrongPassword));
    QVERIFY(accepted(port, QStringLiteral("PC-TEMSILCI"), QStringLiteral("TEMSILCI"),
                     QStringLiteral("TEMSILCI")));
}

// Deactivating a computer or a user ends the sessions already open at once, not at their
// next sign-in.
void TestCredentials::deactivationEndsOpenSessions_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("dealer");
    QTest::newRow("computer-deactivate")
        << QStringList{QStringLiteral("computer-deactivate"), QStringLiteral("PC-2011")} << 2011;
    QTest::newRow("user-deactivate")
        << QStringList{QStringLiteral("user-deactivate"), QStringLiteral("B2012")} << 2012;
}

void TestCredentials::deactivationEndsOpenSessions()
{
    QFETCH(QStringList, command);
    QFETCH(int, dealer);
    const quint16 port = m_server.port();
    const QString token = signIn(port, QStringLiteral("PC-%1").arg(dealer),
                                 QStringLiteral("B%1").arg(dealer),
                                 QStringLiteral("S%1").arg(dealer));
    QVERIFY(callWithToken(port, token, "SepetVer2", dealer));
    admin(command);
    try {
        callWithToken(port, token, "SepetVer2", dealer);
        QFAIL("the session still answers");
    } catch (const RemoteError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("oturumun süresi dolmuş")),
                 qPrintable(e.message()));
    }
}
