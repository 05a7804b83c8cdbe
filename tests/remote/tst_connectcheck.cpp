// SPDX-License-Identifier: LicenseRef-Mervak
// connectCheck's attempts, messages and final dialog, and the remote call sequence
// (RemoteCall) against the real server. Dialogs are answered through the message hook.
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "support/freeport.h"
#include "support/messageanswerer.h"
#include "support/testserver.h"

#include <QTcpServer>
#include <QtConcurrent>
#include <QtTest>

using namespace Mervak;

namespace {

// One dialog the hook answered, and whether it ran on the application's main thread.
struct Shown
{
    ShownMessage message;
    bool onUiThread = false;
};

} // namespace

// Dialogs in every test are answered by a hook installed in init and removed in cleanup; one
// TestServer serves the whole class.
class tst_ConnectCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void nothingListening_data();
    void nothingListening();
    void acceptsAtTheThirdAttempt();
    void messagesShowOnTheUiThreadWhileAWorkerWaits();

    void remoteCallRunsTheSequence();
    void remoteCallCopiesTheSession();
    void remoteCallWithoutServerCallsNothing();
    void remoteCallCarriesTheServerText();
    void remoteCallOnAWorkerUsesAClone();
    void remoteCallDirectThrowsWhenItCannotOpen();

private:
    // Filled by the message hook and cleared before each test.
    QList<Shown> m_shown;
    Test::TestServer m_server;
};

void tst_ConnectCheck::initTestCase()
{
    QVERIFY2(m_server.start({QStringLiteral("--test-methods")}), qPrintable(m_server.errors()));
}

void tst_ConnectCheck::cleanupTestCase()
{
    m_server.stop();
}

void tst_ConnectCheck::init()
{
    m_shown.clear();
    // Each dialog is recorded and answered Ok at once, so no test waits for a user.
    Test::answerMessages([this](const ShownMessage &m) {
        m_shown.append({m, QThread::currentThread() == qApp->thread()});
        return int(ResultOk);
    });
}

void tst_ConnectCheck::cleanup()
{
    // An empty hook stops answering dialogs for later tests.
    Test::answerMessages({});
}

// Eleven quiet attempts; the one final dialog, with the technical text behind "Ayrıntılar",
// only when asked.
void tst_ConnectCheck::nothingListening_data()
{
    QTest::addColumn<int>("reportFlag");
    QTest::addColumn<bool>("finalDialog");
    // Only flag 1 shows the final dialog; 0 and 2 stay silent.
    QTest::newRow("reporting") << 1 << true;
    QTest::newRow("silent") << 0 << false;
    QTest::newRow("other flag is silent") << 2 << false;
}

void tst_ConnectCheck::nothingListening()
{
    QFETCH(int, reportFlag);
    QFETCH(bool, finalDialog);
    int failedAttempts = 0;
    ServerConnection connection;
    // Eleven attempts, with a callback that receives the number of failed attempts so far; the
    // last value it sees must be 11.
    connection.connectRetry = {11, 5, [&](int n) { failedAttempts = n; }};
    connection.HostName = QStringLiteral("127.0.0.1");
    connection.Port = QString::number(Test::freePort());
    QVERIFY(!connectCheck(&connection, reportFlag));
    QVERIFY(!connection.isOpen());
    QCOMPARE(failedAttempts, 11);

    QCOMPARE(m_shown.size(), finalDialog ? 1 : 0);
    if (finalDialog) {
        const ShownMessage &m = m_shown.last().message;
        QCOMPARE(m.text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QCOMPARE(m.type, MessageError);
        QCOMPARE(m.buttons, OkButtonOnly);
        // The details carry the same transport text that ServerConnection::open throws.
        QCOMPARE(m.details,
                 QStringLiteral("Sunucuya bağlanılamadı (127.0.0.1:%1): bağlantı reddedildi")
                     .arg(connection.Port));
    }
}

// The server starts listening after the second failed attempt: the third opens, and the
// user saw nothing.
void tst_ConnectCheck::acceptsAtTheThirdAttempt()
{
    const quint16 port = Test::freePort();
    QTcpServer late;
    ServerConnection connection;
    // Listening starts inside the callback after the second failure, so attempts 1 and 2 fail and
    // attempt 3 connects.
    connection.connectRetry = {11, 5, [&](int n) {
                                   if (n == 2)
                                       late.listen(QHostAddress::LocalHost, port);
                               }};
    connection.HostName = QStringLiteral("127.0.0.1");
    connection.Port = QString::number(port);
    QVERIFY(connectCheck(&connection, 1));
    QVERIFY(connection.isOpen());
    // Failed attempts followed by a success show no dialog at all.
    QVERIFY(m_shown.isEmpty());
}

void tst_ConnectCheck::messagesShowOnTheUiThreadWhileAWorkerWaits()
{
    ServerConnection connection;
    connection.connectRetry = {3, 5, {}};
    connection.HostName = QStringLiteral("127.0.0.1");
    connection.Port = QString::number(Test::freePort());
    // connectCheck runs on a worker thread while the hook records the thread each dialog appeared
    // on.
    QFuture<bool> done = QtConcurrent::run([&] { return connectCheck(&connection, 1); });
    // QTRY_VERIFY_WITH_TIMEOUT keeps processing the main thread's events while it waits, so the
    // dialog can be shown there.
    QTRY_VERIFY_WITH_TIMEOUT(done.isFinished(), 30000);
    QVERIFY(!done.result());
    QCOMPARE(m_shown.size(), 1);
    for (const Shown &s : std::as_const(m_shown))
        QVERIFY(s.onUiThread);
}

void tst_ConnectCheck::remoteCallRunsTheSequence()
{
    ServerConnection bagc;
    bagc.HostName = QStringLiteral("127.0.0.1");
    bagc.Port = QString::number(m_server.port());
    QString answer;
    // With no session given, the body receives an empty session copy; run opens bagc, calls the
    // body and returns true.
    QVERIFY(RemoteCall::run(bagc, nullptr, 1, [&](ServerMethodsClient &c, SessionCopy &s) {
        QVERIFY(!s);
        answer = c.EchoString(QStringLiteral("sıra"));
    }));
    QCOMPARE(answer, QStringLiteral("sıra"));
    // run closes the connection after the body.
    QVERIFY(!bagc.isOpen()); // closed again after the call
    QVERIFY(m_shown.isEmpty());
}

// The body gets a copy of the session, which the method frees; the session stays intact.
void tst_ConnectCheck::remoteCallCopiesTheSession()
{
    ServerConnection bagc;
    bagc.HostName = QStringLiteral("127.0.0.1");
    bagc.Port = QString::number(m_server.port());
    TSonucBilgisi sbilgi;
    sbilgi.setBILGISAYARID(QStringLiteral("OTURUM-1"));
    sbilgi.setCariAdi(QStringLiteral("Öz Yedek Parça"));
    QVERIFY(RemoteCall::run(bagc, &sbilgi, 1, [&](ServerMethodsClient &c, SessionCopy &s) {
        // The copy is a separate object, not sbilgi itself.
        QVERIFY(s && s.get() != &sbilgi);
        // Moved into CikisGonder, which frees it; sbilgi is checked unchanged right after.
        c.CikisGonder(std::move(s));
    }));
    QCOMPARE(sbilgi.CariAdi(), QStringLiteral("Öz Yedek Parça"));

    TSonucBilgisi back;
    QVERIFY(RemoteCall::run(bagc, &sbilgi, 1, [&](ServerMethodsClient &c, SessionCopy &) {
        // A body that does not pass the copy on: the sequence frees it.
        back.copyFrom(*c.BuyukGetir(QStringLiteral("OTURUM-1")));
    }));
    QVERIFY(back.sameFields(sbilgi));
}

void tst_ConnectCheck::remoteCallWithoutServerCallsNothing()
{
    ServerConnection bagc;
    // Two attempts, then one dialog with ConnectionFailedMessage, and the body never runs.
    bagc.connectRetry = {2, 1, {}};
    bagc.HostName = QStringLiteral("127.0.0.1");
    bagc.Port = QString::number(Test::freePort());
    bool called = false;
    QVERIFY(!RemoteCall::run(bagc, nullptr, 1,
                             [&](ServerMethodsClient &, SessionCopy &) { called = true; }));
    QVERIFY(!called);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.last().message.text, ConnectionFailedMessage);
}

void tst_ConnectCheck::remoteCallCarriesTheServerText()
{
    ServerConnection bagc;
    bagc.HostName = QStringLiteral("127.0.0.1");
    bagc.Port = QString::number(m_server.port());
    TSonucBilgisi sbilgi;
    try {
        // The server's RemoteError leaves run unchanged, and the connection is still closed
        // afterwards.
        RemoteCall::run(bagc, &sbilgi, 1, [](ServerMethodsClient &c, SessionCopy &s) {
            c.SepetSayisi(std::move(s));
        });
        QFAIL("no error");
    } catch (const RemoteError &e) {
        QCOMPARE(e.message(), QStringLiteral("Sepet sayısı okunamadı: deneme hatası"));
    }
    QVERIFY(!bagc.isOpen());
}

// Background work never touches the connection it was given: it works on a clone.
void tst_ConnectCheck::remoteCallOnAWorkerUsesAClone()
{
    ServerConnection bagc;
    bagc.HostName = QStringLiteral("127.0.0.1");
    bagc.Port = QString::number(m_server.port());
    QFuture<QString> result = QtConcurrent::run([&] {
        QString answer;
        // Flag 0 on a worker thread; the original bagc stays closed throughout.
        RemoteCall::run(bagc, nullptr, 0, [&](ServerMethodsClient &c, SessionCopy &) {
            answer = c.ReverseString(QStringLiteral("işçi"));
        });
        return answer;
    });
    QTRY_VERIFY_WITH_TIMEOUT(result.isFinished(), 30000);
    // "işçi" reversed is "içşi".
    QCOMPARE(result.result(), QStringLiteral("içşi"));
    QVERIFY(!bagc.isOpen());
}

void tst_ConnectCheck::remoteCallDirectThrowsWhenItCannotOpen()
{
    ServerConnection bagc;
    bagc.HostName = QStringLiteral("127.0.0.1");
    bagc.Port = QString::number(Test::freePort());
    // runDirect neither retries nor shows a dialog: a failed open throws a TransportError straight
    // to the caller.
    QVERIFY_THROWS_EXCEPTION(TransportError,
                             RemoteCall::runDirect(bagc, nullptr,
                                                   [](ServerMethodsClient &, SessionCopy &) {}));
    QVERIFY(m_shown.isEmpty()); // no retries, no messages
}

QTEST_MAIN(tst_ConnectCheck)
#include "tst_connectcheck.moc"
