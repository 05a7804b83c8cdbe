// SPDX-License-Identifier: LicenseRef-Mervak
// Mail to the distributor and the password-change request against the reference server: the
// checks in their order with their messages, what reaches the server's outbox (the body as
// comma text, no password with a mail, the request as typed), sending again, a mail dialog
// closed during its send, and the requested password typed twice unseen.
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
#include "support/knownpasswords.h"
#include "support/messageanswerer.h"
#include "support/testserver.h"
#include "support/widgetfinder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <atomic>

using namespace Mervak;
using Mervak::Test::findNamed;
using namespace Qt::StringLiterals;
using Mervak::Test::TestServer;
using Field = PasswordRequestDialog::Field;

namespace {

// The password request's fields by their object names, in the order of Field.
QLineEdit *requestField(const QObject &dialog, int f)
{
    // Indexed by Field values, so the order must follow the enum; the array is sized by
    // FieldCount, so more names than fields would not compile.
    static const char *const names[Field::FieldCount] = {"firmNameEdit", "address1Edit",
                                                         "address2Edit", "districtEdit",
                                                         "cityEdit",     "phoneEdit",
                                                         "faxEdit",      "taxOfficeEdit",
                                                         "taxNoEdit",    "contactEdit",
                                                         "userNameEdit", "passwordEdit",
                                                         "mailEdit",     "cargoDepotEdit"};
    // f must be below FieldCount; findNamed looks the child up by object name.
    return findNamed<QLineEdit>(dialog, QString::fromLatin1(names[f]));
}

// The outbox entries queued after the first \a from of them.
QList<Server::QueuedMail> outboxFrom(const QString &db, qsizetype from)
{
    // Opens the server's database directly, so the test sees what the server stored. mid(from)
    // skips entries queued before the case began, because all cases share one database.
    Server::SqlStore store(db);
    return store.outbox().mid(from);
}

qsizetype outboxSize(const QString &db)
{
    // Taken before a case acts, so that later checks count only the entries the case queued.
    Server::SqlStore store(db);
    return store.outbox().size();
}

} // namespace

// Every case shares one demo server and its database; each case collects the messages its dialogs
// show, instead of displaying them.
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
    // A long line of the mail body wraps at the edge: no sideways scrolling, nothing added
    // to the text.
    void mailBodyWraps();
    // Computer ID, the session's firm and user, the server's address and tax facts.
    void requestPrefilled();
    // The nine required fields in order, each with its message.
    void requestChecks_data();
    void requestChecks();
    // Every field reaches the server as typed, blanks around it kept; each press sends.
    void requestSentAsTyped();
    // Both password fields masked, "Göster" shows them while ticked, the keyboard reaches
    // them in order.
    void requestPasswordMasked();
    // The repeat is checked right after the password, exactly as typed.
    void requestPasswordTwice_data();
    void requestPasswordTwice();

private:
    // Started once in initTestCase and stopped in cleanupTestCase; cases read its outbox and
    // password requests by offset, because earlier cases leave entries behind.
    TestServer m_server;
    // The logged-in session taken from the server; its computer ID, firm and user name are what
    // the dialogs should send and prefill.
    TSonucBilgisi m_session;
    QList<ShownMessage> m_messages;
};

void tst_Messages::initTestCase()
{
    // If the demo server fails to start, its errors become the failure text; no case can run
    // without it.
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
    // Every message a dialog would show is recorded and answered with ResultOk, so no case blocks
    // on a modal box.
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        return int(ResultOk);
    });
}

void tst_Messages::cleanup()
{
    // An empty function removes the hook after each case.
    Test::answerMessages({});
}

void tst_Messages::commaText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    // "Merhaba" stays bare; "iki kelime" is quoted because of its blank.
    QTest::newRow("a word, then two words")
        << QStringList{QStringLiteral("Merhaba"), QStringLiteral("iki kelime")}
        << QStringLiteral("Merhaba,\"iki kelime\"");
    // A line with a comma is quoted; a quote inside is doubled, so "c" becomes """c""".
    QTest::newRow("comma and quotes") << QStringList{QStringLiteral("a,b"), QStringLiteral("\"c\"")}
                                      << QStringLiteral("\"a,b\",\"\"\"c\"\"\"");
    // A tab forces quotes; an empty line becomes "" so that the number of lines is kept; "Çağrı"
    // has no blank, comma or quote and stays bare.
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
    // Chooses which field should hold the focus once the check fails.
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
    // The dialog is never shown; QTest::mouseClick delivers the click straight to the button.
    MailDialog dialog(m_server.connection(), m_session);
    QSignalSpy finished(&dialog, &MailDialog::sendFinished);
    findNamed<QLineEdit>(dialog, u"subjectEdit"_s)->setText(subject);
    findNamed<QPlainTextEdit>(dialog, u"bodyEdit"_s)->setPlainText(body);
    QTest::mouseClick(findNamed<QPushButton>(dialog, u"sendButton"_s), Qt::LeftButton);

    // Exactly one warning, because the checks stop at the first failure.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, message);
    QCOMPARE(m_messages.at(0).type, MessageWarning);
    // A failed check starts no send, so the send button stays enabled.
    QVERIFY(!dialog.isSending());
    QVERIFY(findNamed<QPushButton>(dialog, u"sendButton"_s)->isEnabled());
    QWidget *const field = onSubject ? static_cast<QWidget *>(
                               findNamed<QLineEdit>(dialog, u"subjectEdit"_s))
                                     : findNamed<QPlainTextEdit>(dialog, u"bodyEdit"_s);
    QCOMPARE(dialog.focusWidget(), field);
    // The subject's text is selected, so typing replaces it.
    if (onSubject)
        QCOMPARE(findNamed<QLineEdit>(dialog, u"subjectEdit"_s)->selectedText(), subject);
    // Gives a send started by mistake a moment to emit sendFinished before the count is checked.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 0);
}

void tst_Messages::mailSentTwice()
{
    const qsizetype before = outboxSize(m_server.database());
    MailDialog dialog(m_server.connection(), m_session);
    QSignalSpy finished(&dialog, &MailDialog::sendFinished);
    // Blanks on both sides; the server's copy must keep them.
    const QString subject = QStringLiteral("  Sipariş hakkında ");
    findNamed<QLineEdit>(dialog, u"subjectEdit"_s)->setText(subject);
    findNamed<QPlainTextEdit>(dialog, u"bodyEdit"_s)
        ->setPlainText(QStringLiteral("Merhaba\nteslim tarihi"));

    QTest::mouseClick(findNamed<QPushButton>(dialog, u"sendButton"_s), Qt::LeftButton);
    // The button is disabled while a send runs, so a second click cannot start a second send at
    // the same time.
    QVERIFY(!findNamed<QPushButton>(dialog, u"sendButton"_s)->isEnabled());
    QVERIFY(finished.wait(20000));
    // The signal's first argument is true on success.
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(findNamed<QPushButton>(dialog, u"sendButton"_s)->isEnabled());
    QTest::mouseClick(findNamed<QPushButton>(dialog, u"sendButton"_s), Qt::LeftButton);
    // QTRY polls until the spy holds the second result, for up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    QCOMPARE(finished.at(1).at(0).toBool(), true);

    QCOMPARE(m_messages.size(), 2);
    for (const ShownMessage &m : std::as_const(m_messages)) {
        QCOMPARE(m.text, QStringLiteral("Mail Gönderildi !"));
        QCOMPARE(m.type, MessageInformation);
    }
    // The dialog keeps what was written.
    QCOMPARE(findNamed<QLineEdit>(dialog, u"subjectEdit"_s)->text(), subject);

    // The firm, city and user name in the mail must match the server's own customer record, so
    // that record is fetched over the same connection.
    std::unique_ptr<TMobilCariBilgisi> customer;
    QVERIFY(RemoteCall::run(m_server.connection(), nullptr, 0,
                            [&](ServerMethodsClient &client, SessionCopy &) {
                                customer = client.MobilCariBilgisiGetir(0, m_session.BILGISAYARID());
                            }));
    QVERIFY(customer);
    // Only the mail queued by this case.
    const QList<Server::QueuedMail> sent = outboxFrom(m_server.database(), before);
    QCOMPARE(sent.size(), 2);
    for (const Server::QueuedMail &m : sent) {
        QCOMPARE(m.mail.kind, QStringLiteral("MailGonserCariNormal"));
        QCOMPARE(m.mail.computerId, m_session.BILGISAYARID());
        QCOMPARE(m.mail.subject, subject);
        // The two body lines as comma text: "Merhaba" bare, "teslim tarihi" quoted because of its
        // blank.
        QCOMPARE(m.mail.body, QStringLiteral("Merhaba,\"teslim tarihi\""));
        QCOMPARE(m.mail.firm, customer->CARIADI());
        QCOMPARE(m.mail.city, customer->SEHIR());
        QCOMPARE(m.mail.userName, customer->KULLANICIADI());
        QCOMPARE(m.mail.cargoDepot, QString());
    }
}

void tst_Messages::mailBodyWraps()
{
    MailDialog dialog(m_server.connection(), m_session);
    dialog.show();
    // The dialog must be shown and exposed so the body has a real width to lay the text out in.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPlainTextEdit *body = findNamed<QPlainTextEdit>(dialog, u"bodyEdit"_s);
    QString line;
    // Repeats the phrase until the single line holds at least 600 characters, far wider than the
    // editor.
    while (line.size() < 600)
        line += QStringLiteral("Sipariş teslim tarihi hakkında bilgi rica ederim ");
    body->setPlainText(line);
    // Lets the layout run before the scroll bar and the line count are read.
    QCoreApplication::processEvents();
    // A maximum of 0 means there is no sideways scrolling; the later line count above 1 shows the
    // line wrapped.
    QCOMPARE(body->horizontalScrollBar()->maximum(), 0);
    QVERIFY(body->document()->firstBlock().layout()->lineCount() > 1);
    // Wrapping only changes the display; no line break is inserted into the text.
    QCOMPARE(body->toPlainText(), line);
}

void tst_Messages::mailDialogClosedDuringSend()
{
    // A free local port with nothing listening, so every connection attempt fails.
    ServerConnection unreachable;
    unreachable.HostName = QStringLiteral("127.0.0.1");
    unreachable.Port = QString::number(Test::freePort());
    QSemaphore proceed;
    std::atomic<int> failedAttempts = 0;
    // The callback gets the number of each failed attempt and then blocks on the semaphore. The
    // test keeps polling while it blocks, so the callback runs on another thread, and the send
    // stays in progress until the test releases it.
    unreachable.connectRetry = {2, 10, [&](int n) {
                                    failedAttempts = n;
                                    proceed.acquire();
                                }};

    // The owner, not the stack, holds the dialog, so only the dialog's own deferred deletion can
    // free it.
    QWidget owner;
    auto dialog = new MailDialog(unreachable, m_session, &owner);
    // Turns null once the dialog is deleted; the test uses it to see when the dialog is freed.
    QPointer<MailDialog> alive(dialog);
    QSignalSpy finished(dialog, &MailDialog::sendFinished);
    dialog->show();
    findNamed<QLineEdit>(*dialog, u"subjectEdit"_s)->setText(QStringLiteral("Konu"));
    findNamed<QPlainTextEdit>(*dialog, u"bodyEdit"_s)->setPlainText(QStringLiteral("Metin"));
    QTest::mouseClick(findNamed<QPushButton>(*dialog, u"sendButton"_s), Qt::LeftButton);
    // The send is now stopped in the callback after its first failure.
    QTRY_COMPARE(failedAttempts.load(), 1);

    QVERIFY(!findNamed<QPushButton>(*dialog, u"sendButton"_s)->isEnabled());
    // While a send runs, neither the close button nor Escape hides the dialog.
    QTest::mouseClick(findNamed<QPushButton>(*dialog, u"closeButton"_s), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    // close(), as from the window frame, does hide it.
    dialog->close();
    QVERIFY(!dialog->isVisible());
    // Asks the dialog to delete itself; flushing deferred deletions now must leave it alive,
    // because its send is still running.
    dialog->releaseWhenIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);

    // Two permits, so the stopped attempt continues and one more call of the callback passes
    // without blocking.
    proceed.release(2);
    // When the send ends, the dialog reports the failure and then frees itself; the spy keeps the
    // records it already holds.
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 20000);
    QCOMPARE(finished.size(), 1);
    // The connection failure comes first, then the mail error, whose two lines are split by \r\n.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.at(0).text, ConnectionFailedMessage);
    QCOMPARE(m_messages.at(1).text,
             QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"));
    QCOMPARE(m_messages.at(1).type, MessageError);
}

void tst_Messages::requestPrefilled()
{
    PasswordRequestDialog dialog(m_server.connection(), m_session);
    // Fetches the customer record from the server into the fields; the session supplies the firm
    // and user name.
    dialog.fillCustomerFields();
    std::unique_ptr<TMobilCariBilgisi> customer;
    QVERIFY(RemoteCall::run(m_server.connection(), nullptr, 0,
                            [&](ServerMethodsClient &client, SessionCopy &) {
                                customer = client.MobilCariBilgisiGetir(0, m_session.BILGISAYARID());
                            }));
    QVERIFY(customer);
    // The demo record has an address, so the comparisons below are not just between empty strings.
    QVERIFY(!customer->ADRES1().isEmpty());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
    QCOMPARE(findNamed<QLabel>(dialog, u"computerIdLabel"_s)->text(),
             QStringLiteral("Bilgisayar ID: ") + m_session.BILGISAYARID());
    QCOMPARE(requestField(dialog, Field::FirmName)->text(), m_session.CariAdi());
    QCOMPARE(requestField(dialog, Field::UserName)->text(), m_session.ADI());
    QCOMPARE(requestField(dialog, Field::Address1)->text(), customer->ADRES1());
    QCOMPARE(requestField(dialog, Field::Address2)->text(), customer->ADRES2());
    QCOMPARE(requestField(dialog, Field::District)->text(), customer->ILCE());
    QCOMPARE(requestField(dialog, Field::City)->text(), customer->SEHIR());
    QCOMPARE(requestField(dialog, Field::Phone)->text(), customer->TEL1());
    QCOMPARE(requestField(dialog, Field::Fax)->text(), customer->FAX1());
    QCOMPARE(requestField(dialog, Field::TaxOffice)->text(), customer->VERGIDAIRESI());
    QCOMPARE(requestField(dialog, Field::TaxNo)->text(), customer->VERGINO());
    // The fields the user must fill in start empty.
    for (Field f : {Field::Contact, Field::Password, Field::Mail, Field::CargoDepot})
        QVERIFY(requestField(dialog, f)->text().isEmpty());
    QVERIFY(findNamed<QLineEdit>(dialog, u"passwordRepeatEdit"_s)->text().isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void tst_Messages::requestChecks_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    // Rows follow the order of the checks; the texts are matched exactly, double blanks included.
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
    // Required fields before the row's field get "x"; that field and every later one get two
    // blanks. The row's field is therefore the first to fail, which shows both the order of the
    // checks and that blanks alone count as empty.
    bool reached = false;
    for (Field f : required) {
        reached = reached || f == field;
        requestField(dialog, f)->setText(reached ? QStringLiteral("  ") : QStringLiteral("x"));
    }
    // Optional fields are left empty; a message from one of them would break the single-message
    // check.
    for (Field f : {Field::Address2, Field::Fax, Field::TaxOffice, Field::TaxNo, Field::CargoDepot})
        requestField(dialog, f)->clear();
    // The repeat copies the password field, so a mismatch cannot be reported ahead of the row's
    // message.
    findNamed<QLineEdit>(dialog, u"passwordRepeatEdit"_s)
        ->setText(requestField(dialog, Field::Password)->text());
    QTest::mouseClick(findNamed<QPushButton>(dialog, u"sendButton"_s), Qt::LeftButton);

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, message);
    QCOMPARE(m_messages.at(0).type, MessageWarning);
    // The failing field gets the focus, with its text selected.
    QCOMPARE(dialog.focusWidget(), requestField(dialog, Field(field)));
    QCOMPARE(requestField(dialog, Field(field))->selectedText(), QStringLiteral("  "));
    // A failed check queues nothing.
    QCOMPARE(outboxSize(m_server.database()), before);
}

void tst_Messages::requestSentAsTyped()
{
    const qsizetype before = outboxSize(m_server.database());
    const qsizetype requestsBefore = Server::SqlStore(m_server.database()).passwordRequests().size();
    PasswordRequestDialog dialog(m_server.connection(), m_session);
    for (int f = 0; f < Field::FieldCount; ++f)
        requestField(dialog, Field(f))->setText(QStringLiteral(" alan %1 ").arg(f));
    const QString asked = QStringLiteral("  Yeni Şifre  ");
    requestField(dialog, Field::Password)->setText(asked);
    findNamed<QLineEdit>(dialog, u"passwordRepeatEdit"_s)->setText(asked);
    // Two presses with no wait: both messages are counted straight after, so each request's send
    // finishes within its click.
    QTest::mouseClick(findNamed<QPushButton>(dialog, u"sendButton"_s), Qt::LeftButton);
    QTest::mouseClick(findNamed<QPushButton>(dialog, u"sendButton"_s), Qt::LeftButton);

    QCOMPARE(m_messages.size(), 2);
    for (const ShownMessage &m : std::as_const(m_messages)) {
        QCOMPARE(m.text, QStringLiteral("İsteğiniz Gönderildi!"));
        QCOMPARE(m.type, MessageInformation);
    }
    const QList<Server::QueuedMail> sent = outboxFrom(m_server.database(), before);
    QCOMPARE(sent.size(), 2);
    for (const Server::QueuedMail &q : sent) {
        const Server::OutgoingMail &m = q.mail;
        QCOMPARE(m.kind, QStringLiteral("MailGonserCari"));
        QCOMPARE(m.computerId, m_session.BILGISAYARID());
        QCOMPARE(m.subject, QStringLiteral("Şifre Değiştirme İsteği"));
        // Laid out in Field order, with an empty slot for the password, which is not one of the
        // mail's fields.
        const QString fields[] = {m.firm,     m.address1, m.address2,  m.district,  m.city,
                                  m.phone,    m.fax,      m.taxOffice, m.taxNo,     m.contact,
                                  m.userName, QString(),  m.mail,      m.cargoDepot};
        for (int f = 0; f < Field::FieldCount; ++f) {
            if (f != Field::Password)
                QCOMPARE(fields[f], QStringLiteral(" alan %1 ").arg(f));
        }
        // The requested password must not appear in the mail body.
        QVERIFY(!m.body.contains(asked.trimmed()));
    }

    // The password waits on the server for the distributor; approved, it is the one typed,
    // blanks and all.
    Server::SqlStore store(m_server.database());
    const QList<Server::PasswordRequest> requests = store.passwordRequests().mid(requestsBefore);
    QCOMPARE(requests.size(), 2);
    for (const Server::PasswordRequest &r : requests) {
        QCOMPARE(r.userName, m_session.ADI());
        QCOMPARE(r.computerId, m_session.BILGISAYARID());
        QCOMPARE(r.state, Server::PasswordRequestState::Waiting);
    }
    // Approves the newest request.
    store.decidePasswordRequest(requests.last().id, true, QString());
    // Puts back the user's known password when the case returns, even after a failed check, so
    // later cases can still log in.
    const auto restore = qScopeGuard(
        [&] { store.setUserPassword(m_session.ADI(), Test::knownPassword(m_session.ADI())); });
    // The approved password is exactly what was typed; the trimmed version is refused.
    QVERIFY(store.checkPassword(requests.last().userId, asked));
    QVERIFY(!store.checkPassword(requests.last().userId, asked.trimmed()));
}

void tst_Messages::requestPasswordMasked()
{
    PasswordRequestDialog dialog(m_server.connection(), m_session);
    dialog.show();
    // The window must be active for focus changes and keys to reach its widgets.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit *password = requestField(dialog, Field::Password);
    QLineEdit *repeat = findNamed<QLineEdit>(dialog, u"passwordRepeatEdit"_s);
    QCheckBox *show = findNamed<QCheckBox>(dialog, u"showPasswordCheck"_s);
    QCOMPARE(repeat->objectName(), QStringLiteral("passwordRepeatEdit"));
    QCOMPARE(repeat->accessibleName(), QStringLiteral("Şifre (Tekrar)"));
    QCOMPARE(show->objectName(), QStringLiteral("showPasswordCheck"));
    QVERIFY(!show->isChecked());
    auto echoModes = [&] { return QList<int>{password->echoMode(), repeat->echoMode()}; };
    const QList<int> masked{QLineEdit::Password, QLineEdit::Password};
    const QList<int> shown{QLineEdit::Normal, QLineEdit::Normal};
    QCOMPARE(echoModes(), masked);

    // From the password the keyboard goes to the repeat, to "Göster", then on to the mail.
    password->setFocus();
    QCOMPARE(QApplication::focusWidget(), password);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), repeat);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), show);
    QTest::keyClick(show, Qt::Key_Space);
    QVERIFY(show->isChecked());
    QCOMPARE(echoModes(), shown);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), requestField(dialog, Field::Mail));
    // Two Backtab presses from the mail field pass "Göster" and land on the repeat.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), repeat);

    // Alt+G from anywhere in the dialog; unticked, both are masked again.
    QTest::keyClick(repeat, Qt::Key_G, Qt::AltModifier);
    // Alt+G toggles the box from any widget; the mnemonic's click comes slightly later, hence the
    // polling.
    QTRY_VERIFY(!show->isChecked()); // a mnemonic clicks in a moment, as the mouse would
    QCOMPARE(echoModes(), masked);
    // What was typed in clear is what is kept.
    show->setChecked(true);
    QTest::keyClicks(repeat, QStringLiteral("abc"));
    show->setChecked(false);
    QCOMPARE(repeat->text(), QStringLiteral("abc"));
    QVERIFY(m_messages.isEmpty());
}

void tst_Messages::requestPasswordTwice_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("onRepeat"); // the focus: the repeat, else the field checked
    const QString differ = QStringLiteral("Şifreler aynı değil !");
    // The comparison is exact: a different case, a trailing blank or an empty repeat all count as
    // different.
    QTest::newRow("other password") << "YENI1"
                                    << "YENI2"
                                    << "a@b.c" << differ << true;
    QTest::newRow("repeat empty") << "YENI1"
                                  << ""
                                  << "a@b.c" << differ << true;
    QTest::newRow("a blank more") << "YENI1"
                                  << "YENI1 "
                                  << "a@b.c" << differ << true;
    QTest::newRow("other case") << "yeni1"
                                << "YENI1"
                                << "a@b.c" << differ << true;
    // Checked right after the password, before the mail.
    QTest::newRow("differ, mail empty") << "YENI1"
                                        << "YENI2"
                                        << "" << differ << true;
    // An empty password is reported before the repeat is compared.
    QTest::newRow("password empty, repeat filled")
        << ""
        << "YENI1"
        << "a@b.c" << QStringLiteral("Şifre  boş olamaz !") << false;
    // Once the passwords match, the next check is the mail field.
    QTest::newRow("same, mail empty") << "YENI1"
                                      << "YENI1"
                                      << "" << QStringLiteral("Mail  boş olamaz !") << false;
}

void tst_Messages::requestPasswordTwice()
{
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QString, mail);
    QFETCH(QString, message);
    QFETCH(bool, onRepeat);
    const qsizetype before = outboxSize(m_server.database());
    PasswordRequestDialog dialog(m_server.connection(), m_session);
    // Every field gets "x", so only the row's password, repeat and mail can fail a check.
    for (int f = 0; f < Field::FieldCount; ++f)
        requestField(dialog, Field(f))->setText(QStringLiteral("x"));
    requestField(dialog, Field::Password)->setText(password);
    findNamed<QLineEdit>(dialog, u"passwordRepeatEdit"_s)->setText(repeat);
    requestField(dialog, Field::Mail)->setText(mail);
    QTest::mouseClick(findNamed<QPushButton>(dialog, u"sendButton"_s), Qt::LeftButton);

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, message);
    QCOMPARE(m_messages.at(0).type, MessageWarning);
    // The repeat gets the focus for a mismatch; otherwise the failing field does: the password if
    // it is empty, else the mail.
    QLineEdit *const expected = onRepeat ? findNamed<QLineEdit>(dialog, u"passwordRepeatEdit"_s)
                                : password.isEmpty() ? requestField(dialog, Field::Password)
                                                     : requestField(dialog, Field::Mail);
    QCOMPARE(dialog.focusWidget(), expected);
    // The whole text is selected; for an empty field both sides are empty.
    QCOMPARE(expected->selectedText(), expected->text());
    QCOMPARE(outboxSize(m_server.database()), before);
}

// Needs a QApplication, because the dialogs are widgets.
QTEST_MAIN(tst_Messages)
#include "tst_messages.moc"
