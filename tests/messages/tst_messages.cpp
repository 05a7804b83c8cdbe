// SPDX-License-Identifier: LicenseRef-Mervak
// Mail to the distributor and the password-change request against the reference server: the
// checks in their order with their messages, what reaches the server's outbox (the body as
// comma text, the request as typed), sending again, and a mail dialog closed during its send.
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "messages/commatext.h"
#include "messages/maildialog.h"
#include "messages/passwordrequestdialog.h"
#include "remote/serverconnection.h"
#include "remote/stockrecords.h"
#include "store/sqlstore.h"
#include "support/freeport.h"
#include "support/testserver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace Mervak;
using Mervak::Test::TestServer;
using Field = PasswordRequestDialog::Field;

namespace {

// The outbox entries queued after the first \a from of them.
QList<Server::QueuedMail> outboxFrom(const QString &db, qsizetype from)
{
    Server::SqlStore store(db);
    return store.outbox().mid(from);
}

qsizetype outboxSize(const QString &db)
{
    Server::SqlStore store(db);
    return store.outbox().size();
}

} // namespace

class tst_Messages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Lines joined with commas; a line with a blank, comma or quote in quotes.
    void commaText_data();
    void commaText();
    // The subject is checked before the body; blanks alone count as empty.
    void mailChecks_data();
    void mailChecks();
    // Two lines reach the server as the first, a comma and the quoted second; the subject
    // as typed; a second send from the same dialog goes too.
    void mailSentTwice();
    // During a send "Kapat" does nothing; closed by its frame the dialog lives on until the
    // send's completion has told the user, and is freed then.
    void mailDialogClosedDuringSend();
    // Computer ID, the session's firm and user, the server's address and tax facts.
    void requestPrefilled();
    // The nine required fields in order, each with its message.
    void requestChecks_data();
    void requestChecks();
    // Every field reaches the server as typed, blanks around it kept; each press sends.
    void requestSentAsTyped();

private:
    TestServer m_server;
    TSonucBilgisi m_session;
    QList<ShownMessage> m_messages;
};

void tst_Messages::initTestCase()
{
    QVERIFY2(m_server.startDemo(), qPrintable(m_server.errors()));
    m_session = m_server.session();
}

void tst_Messages::cleanupTestCase()
{
    m_server.stop();
}

void tst_Messages::init()
{
    m_messages.clear();
    setMessageDialogHook([this](const ShownMessage &m) {
        m_messages << m;
        return int(mrOk);
    });
}

void tst_Messages::cleanup()
{
    setMessageDialogHook({});
    Testing::resetConnectCheckTiming();
}

void tst_Messages::commaText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    QTest::newRow("a word, then two words")
        << QStringList{QStringLiteral("Merhaba"), QStringLiteral("iki kelime")}
        << QStringLiteral("Merhaba,\"iki kelime\"");
    QTest::newRow("comma and quotes") << QStringList{QStringLiteral("a,b"), QStringLiteral("\"c\"")}
                                      << QStringLiteral("\"a,b\",\"\"\"c\"\"\"");
    QTest::newRow("tab and empty line")
        << QStringList{QStringLiteral("a\tb"), QString(), QStringLiteral("Çağrı")}
        << QStringLiteral("\"a\tb\",\"\",Çağrı");
}

void tst_Messages::commaText()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    QCOMPARE(toCommaText(lines), text);
}

void tst_Messages::mailChecks_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("onSubject");
    QTest::newRow("subject of blanks, body filled")
        << QStringLiteral("   ") << QStringLiteral("Dolu")
        << QStringLiteral("Lütfen Başlık Giriniz !") << true;
    QTest::newRow("both empty") << QString() << QString()
                                << QStringLiteral("Lütfen Başlık Giriniz !") << true;
    QTest::newRow("body of blank lines") << QStringLiteral("Konu") << QStringLiteral("  \n \n")
                                         << QStringLiteral("Lütfen Konu Giriniz !") << false;
}

void tst_Messages::mailChecks()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, message);
    QFETCH(bool, onSubject);
    MailDialog dialog(m_server.connection(), m_session);
    QSignalSpy finished(&dialog, &MailDialog::sendFinished);
    dialog.subjectEdit()->setText(subject);
    dialog.bodyEdit()->setPlainText(body);
    QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, message);
    QCOMPARE(m_messages.at(0).type, mtWarning);
    QVERIFY(!dialog.isSending());
    QVERIFY(dialog.sendButton()->isEnabled());
    QWidget *const field = onSubject ? static_cast<QWidget *>(dialog.subjectEdit())
                                     : dialog.bodyEdit();
    QCOMPARE(dialog.focusWidget(), field);
    if (onSubject)
        QCOMPARE(dialog.subjectEdit()->selectedText(), subject);
    QTest::qWait(50);
    QCOMPARE(finished.size(), 0);
}

void tst_Messages::mailSentTwice()
{
    const qsizetype before = outboxSize(m_server.database());
    MailDialog dialog(m_server.connection(), m_session);
    QSignalSpy finished(&dialog, &MailDialog::sendFinished);
    const QString subject = QStringLiteral("  Sipariş hakkında ");
    dialog.subjectEdit()->setText(subject);
    dialog.bodyEdit()->setPlainText(QStringLiteral("Merhaba\nteslim tarihi"));

    QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);
    QVERIFY(!dialog.sendButton()->isEnabled());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(dialog.sendButton()->isEnabled());
    QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    QCOMPARE(finished.at(1).at(0).toBool(), true);

    QCOMPARE(m_messages.size(), 2);
    for (const ShownMessage &m : std::as_const(m_messages)) {
        QCOMPARE(m.text, QStringLiteral("Mail Gönderildi !"));
        QCOMPARE(m.type, mtInformation);
    }
    // The dialog keeps what was written.
    QCOMPARE(dialog.subjectEdit()->text(), subject);

    std::unique_ptr<TMobilCariBilgisi> customer;
    QVERIFY(RemoteCall::run(m_server.connection(), nullptr, 0,
                            [&](ServerMethodsClient &client, SessionCopy &) {
                                customer = client.MobilCariBilgisiGetir(0, m_session.BILGISAYARID());
                            }));
    QVERIFY(customer);
    const QList<Server::QueuedMail> sent = outboxFrom(m_server.database(), before);
    QCOMPARE(sent.size(), 2);
    for (const Server::QueuedMail &m : sent) {
        QCOMPARE(m.mail.kind, QStringLiteral("MailGonserCariNormal"));
        QCOMPARE(m.mail.computerId, m_session.BILGISAYARID());
        QCOMPARE(m.mail.subject, subject);
        QCOMPARE(m.mail.body, QStringLiteral("Merhaba,\"teslim tarihi\""));
        QCOMPARE(m.mail.firm, customer->CARIADI());
        QCOMPARE(m.mail.city, customer->SEHIR());
        QCOMPARE(m.mail.userName, customer->KULLANICIADI());
        QCOMPARE(m.mail.cargoDepot, QString());
    }
}

void tst_Messages::mailDialogClosedDuringSend()
{
    ServerConnection unreachable;
    unreachable.HostName = QStringLiteral("127.0.0.1");
    unreachable.Port = QString::number(Test::freePort());
    Testing::setConnectCheckTiming(2, 10);
    QSemaphore proceed;
    std::atomic<int> failedAttempts = 0;
    Testing::setConnectCheckAttemptHook([&](int n) {
        failedAttempts = n;
        proceed.acquire();
    });

    QWidget owner;
    auto dialog = new MailDialog(unreachable, m_session, &owner);
    QPointer<MailDialog> alive(dialog);
    QSignalSpy finished(dialog, &MailDialog::sendFinished);
    dialog->show();
    dialog->subjectEdit()->setText(QStringLiteral("Konu"));
    dialog->bodyEdit()->setPlainText(QStringLiteral("Metin"));
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(failedAttempts.load(), 1);

    QVERIFY(!dialog->sendButton()->isEnabled());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    dialog->close();
    QVERIFY(!dialog->isVisible());
    dialog->releaseWhenIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);

    proceed.release(2);
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 20000);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.at(0).text, ConnectionFailedMessage);
    QCOMPARE(m_messages.at(1).text,
             QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"));
    QCOMPARE(m_messages.at(1).type, mtError);
}

void tst_Messages::requestPrefilled()
{
    PasswordRequestDialog dialog(m_server.connection(), m_session);
    dialog.fillCustomerFields();
    std::unique_ptr<TMobilCariBilgisi> customer;
    QVERIFY(RemoteCall::run(m_server.connection(), nullptr, 0,
                            [&](ServerMethodsClient &client, SessionCopy &) {
                                customer = client.MobilCariBilgisiGetir(0, m_session.BILGISAYARID());
                            }));
    QVERIFY(customer);
    QVERIFY(!customer->ADRES1().isEmpty());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
    QCOMPARE(dialog.computerIdLabel()->text(),
             QStringLiteral("Bilgisayar ID: ") + m_session.BILGISAYARID());
    QCOMPARE(dialog.field(Field::FirmName)->text(), m_session.CariAdi());
    QCOMPARE(dialog.field(Field::UserName)->text(), m_session.ADI());
    QCOMPARE(dialog.field(Field::Address1)->text(), customer->ADRES1());
    QCOMPARE(dialog.field(Field::Address2)->text(), customer->ADRES2());
    QCOMPARE(dialog.field(Field::District)->text(), customer->ILCE());
    QCOMPARE(dialog.field(Field::City)->text(), customer->SEHIR());
    QCOMPARE(dialog.field(Field::Phone)->text(), customer->TEL1());
    QCOMPARE(dialog.field(Field::Fax)->text(), customer->FAX1());
    QCOMPARE(dialog.field(Field::TaxOffice)->text(), customer->VERGIDAIRESI());
    QCOMPARE(dialog.field(Field::TaxNo)->text(), customer->VERGINO());
    for (Field f : {Field::Contact, Field::Password, Field::Mail, Field::CargoDepot})
        QVERIFY(dialog.field(f)->text().isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void tst_Messages::requestChecks_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("firm") << int(Field::FirmName) << QStringLiteral("Firma Adı boş olamaz !");
    QTest::newRow("address") << int(Field::Address1) << QStringLiteral("Adres boş olamaz !");
    QTest::newRow("district") << int(Field::District) << QStringLiteral("İlçe Adı boş olamaz !");
    QTest::newRow("city") << int(Field::City) << QStringLiteral("Şehir Adı boş olamaz !");
    QTest::newRow("phone") << int(Field::Phone) << QStringLiteral("Telefon  boş olamaz !");
    QTest::newRow("contact") << int(Field::Contact) << QStringLiteral("Yetkili  boş olamaz !");
    QTest::newRow("user") << int(Field::UserName) << QStringLiteral("Kullanıcı  boş olamaz !");
    QTest::newRow("password") << int(Field::Password) << QStringLiteral("Şifre  boş olamaz !");
    QTest::newRow("mail") << int(Field::Mail) << QStringLiteral("Mail  boş olamaz !");
}

// The field of the row and every required one after it hold blanks; the optional ones stay
// empty throughout: the row's message comes, and only it.
void tst_Messages::requestChecks()
{
    QFETCH(int, field);
    QFETCH(QString, message);
    const qsizetype before = outboxSize(m_server.database());
    PasswordRequestDialog dialog(m_server.connection(), m_session);
    const Field required[] = {Field::FirmName, Field::Address1, Field::District,
                              Field::City,     Field::Phone,    Field::Contact,
                              Field::UserName, Field::Password, Field::Mail};
    bool reached = false;
    for (Field f : required) {
        reached = reached || f == field;
        dialog.field(f)->setText(reached ? QStringLiteral("  ") : QStringLiteral("x"));
    }
    for (Field f : {Field::Address2, Field::Fax, Field::TaxOffice, Field::TaxNo, Field::CargoDepot})
        dialog.field(f)->clear();
    QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, message);
    QCOMPARE(m_messages.at(0).type, mtWarning);
    QCOMPARE(dialog.focusWidget(), dialog.field(Field(field)));
    QCOMPARE(dialog.field(Field(field))->selectedText(), QStringLiteral("  "));
    QCOMPARE(outboxSize(m_server.database()), before);
}

void tst_Messages::requestSentAsTyped()
{
    const qsizetype before = outboxSize(m_server.database());
    PasswordRequestDialog dialog(m_server.connection(), m_session);
    for (int f = 0; f < Field::FieldCount; ++f)
        dialog.field(Field(f))->setText(QStringLiteral(" alan %1 ").arg(f));
    dialog.field(Field::Password)->setText(QStringLiteral("  Yeni Şifre  "));
    QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);

    QCOMPARE(m_messages.size(), 2);
    for (const ShownMessage &m : std::as_const(m_messages)) {
        QCOMPARE(m.text, QStringLiteral("İsteğiniz Gönderildi!"));
        QCOMPARE(m.type, mtInformation);
    }
    const QList<Server::QueuedMail> sent = outboxFrom(m_server.database(), before);
    QCOMPARE(sent.size(), 2);
    for (const Server::QueuedMail &q : sent) {
        const Server::OutgoingMail &m = q.mail;
        QCOMPARE(m.kind, QStringLiteral("MailGonserCari"));
        QCOMPARE(m.computerId, m_session.BILGISAYARID());
        QCOMPARE(m.subject, QStringLiteral("Şifre Değiştirme İsteği"));
        const QString fields[] = {m.firm,     m.address1, m.address2,  m.district,  m.city,
                                  m.phone,    m.fax,      m.taxOffice, m.taxNo,     m.contact,
                                  m.userName, m.password, m.mail,      m.cargoDepot};
        for (int f = 0; f < Field::FieldCount; ++f) {
            const QString expected = f == Field::Password ? QStringLiteral("  Yeni Şifre  ")
                                                          : QStringLiteral(" alan %1 ").arg(f);
            QCOMPARE(fields[f], expected);
        }
    }
}

QTEST_MAIN(tst_Messages)
#include "tst_messages.moc"
