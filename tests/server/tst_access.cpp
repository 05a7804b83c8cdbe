// SPDX-License-Identifier: LicenseRef-Mervak
// Who may call what: the sign-in, the session every later call carries, and the numbers a
// session may touch, against the real executable over TCP (fixture.h).
#include "tst_access.h"

#include "fixture.h"
#include "remote/remoteerror.h"

#include "support/testdatabase.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <functional>

using namespace Mervak;
using namespace Mervak::Test;

namespace {

using Attempt = std::function<QString(quint16 port, const TSonucBilgisi &me)>;

// Every refused attempt below aims at this customer's data, and victimState reads its four tables
// before and after each attempt to show that nothing of it changed.
constexpr int Victim = 2002; // representative 2
// The victim's own computer: initTestCase signs in with it to build the victim's data, and some
// refused rows pass it as the computer name to show that naming another computer is refused.
const QString VictimComputer = QStringLiteral("PC-2002");
const QString DealerComputer = QStringLiteral("PC-2003");  // customer 2003, representative 1
const QString RepComputer = QStringLiteral("PC-TEMSILCI"); // representative 1

// Looks the column up by name in d, so the checks do not depend on where the field sits in the
// row; the stored integer is narrowed to int.
int num(const DataSet &d, int row, const char *name)
{
    return int(d.intAt(row, column(d, name)));
}

// Dates go to the remote methods as this double day count, so every date argument below passes
// through here.
double day(const QDate &d)
{
    return toDayCount(d);
}

// Flattens a table into text so two snapshots can be compared as strings: each value is followed
// by '|' and each row ends in a newline. For example, one row holding 5 and "A" gives "5|A|\n".
QString tableText(const DataSet &d)
{
    QString out;
    for (int r = 0; r < d.rowCount(); ++r) {
        for (int c = 0; c < d.fieldCount(); ++c)
            out += d.value(r, c).toString() + u'|';
        out += u'\n';
    }
    return out;
}

// A copy of the caller's own record pointing at another customer and/or user.
TSonucBilgisi forged(const TSonucBilgisi &me, int carino, int userId)
{
    // The copy starts from the caller's genuine record, so only the two numbers set next differ
    // from what the server issued for this session.
    TSonucBilgisi copy;
    copy.copyFrom(me);
    copy.FCARINO = carino;
    copy.FSirano = userId;
    return copy;
}

} // namespace

// Lets QTest::addColumn<Attempt> and QFETCH carry a std::function through the test data tables.
Q_DECLARE_METATYPE(Attempt)

void TestAccess::initTestCase()
{
    // The database file is created inside the temporary directory, so the directory must exist
    // first.
    QVERIFY(m_dir.isValid());
    m_db = testDatabase(m_dir.filePath(QStringLiteral("access.db")));
    Fixture::build(m_db);
    m_server.setDatabase(m_db);
    // On a failed start, the server's error output is printed with the failure.
    QVERIFY2(m_server.start(), qPrintable(m_server.errors()));
    const quint16 port = m_server.port();

    // The manager's user number and token are kept for later: rows that claim the manager's number
    // use the number, and victimState reads with the token.
    const TSonucBilgisi manager = session(port, QStringLiteral("PC-YONETICI"));
    m_managerId = manager.FSirano;
    m_managerToken = sessionTokenFor(port, QStringLiteral("PC-YONETICI"));
    m_repId = session(port, RepComputer).FSirano;

    // The victim orders two items and keeps a third in the basket.
    const TSonucBilgisi victim = session(port, VictimComputer);
    // Kept so that one row can forge a record that carries the victim's own user number.
    m_victimUserId = victim.FSirano;
    // Stock items 5 and 6 go into the victim's basket before the order is saved, so both become
    // part of that order.
    for (int stokno : {5, 6})
        call(port, "SepetEkle2", victim, Victim, stokno, "", "", 2.0, 20.0, 0.0, 0.0,
             victim.FSirano, 0, 0.0, 0.0, 0.0);
    // Saves the basket as an order; the first result must be true, or the order-based numbers read
    // below would not exist.
    QVERIFY(call(port, "SiparisKaydet", victim, Victim, 1, 1, "", victim.FSirano, 11)->boolean(0));
    // Stock item 7 is added after the order, so it stays in the basket; that is why the basket is
    // expected to hold exactly one row.
    call(port, "SepetEkle2", victim, Victim, 7, "", "", 3.0, 20.0, 0.0, 0.0, victim.FSirano, 0, 0.0,
         0.0, 0.0);
    const auto basket = table(*call(port, "SepetVer2", Victim), 0);
    QCOMPARE(basket->rowCount(), 1);
    // The line number of that remaining basket row, which the basket-changing rows later try to
    // reach from other sessions.
    m_basketLine = num(*basket, 0, "SIRANO");
    const auto orders = table(*call(port, "OncekiSiparisler", Victim), 0);
    QVERIFY(orders->rowCount() > 0);
    // Takes the highest IDNO among the victim's orders as the order number that the
    // document-number rows target.
    for (int r = 0; r < orders->rowCount(); ++r)
        m_order = std::max(m_order, num(*orders, r, "IDNO"));
    const auto balances = table(*call(port, "BakiyelerVer2", Victim), 0);
    QVERIFY(balances->rowCount() > 0);
    // The first balance row supplies both the basket line and the order line that the
    // balance-changing rows pass.
    m_balanceBasketLine = num(*balances, 0, "SIRANO");
    m_balanceOrderLine = num(*balances, 0, "STOKHAR_NO");
    const auto statement = table(*call(port, "CariEkstreVer", Victim), 0);
    // The count of 5 pins the row positions read next: row 1 is taken as the invoice and row 3 as
    // the card movement, so a change in the fixture's statement must be matched here.
    QCOMPARE(statement->rowCount(), 5);
    m_invoice = num(*statement, 1, "IDNO");
    m_cardMovement = num(*statement, 3, "IDNO");
    // The receipt number is looked up from the card movement and must be positive for the
    // SAnalPosPdfVer rows to mean anything.
    m_receipt = call(port, "SanalposSiranoVer", m_cardMovement)->integer(0);
    QVERIFY(m_receipt > 0);
}

void TestAccess::cleanupTestCase()
{
    m_server.stop();
}

// Reads with the manager's token, so the snapshot does not depend on which session the failed
// attempt left signed in, and it covers basket, balances, orders and statement.
QString TestAccess::victimState()
{
    const quint16 port = m_server.port();
    QString state;
    for (const char *method : {"SepetVer2", "BakiyelerVer2", "OncekiSiparisler", "CariEkstreVer"})
        state += tableText(*table(*callWithToken(port, m_managerToken, method, Victim), 0));
    return state;
}

// Without the token of a signed-in session only the sign-in's own calls are answered.
void TestAccess::callsNeedASession_data()
{
    QTest::addColumn<Attempt>("attempt");
    QTest::addColumn<bool>("answered");

    // Looking up a computer comes before any sign-in, so it must be answered without a token.
    QTest::newRow("computer look-up") << Attempt([](quint16 port, const TSonucBilgisi &) {
        return callErrorWithToken(port, QString(), "BuyukGetir", "PC-2003");
    }) << true;
    QTest::newRow("installer") << Attempt([](quint16 port, const TSonucBilgisi &) {
        return callErrorWithToken(port, QString(), "DosyaIndir", Out());
    }) << true;
    // Without a token, reading a customer's basket must be refused even though the customer number
    // is real.
    QTest::newRow("basket") << Attempt([](quint16 port, const TSonucBilgisi &) {
        return callErrorWithToken(port, QString(), "SepetVer2", 2003);
    }) << false;
    QTest::newRow("statement") << Attempt([](quint16 port, const TSonucBilgisi &) {
        return callErrorWithToken(port, QString(), "CariEkstreVer", 2003);
    }) << false;
    // A genuine dealer record is passed, but no token is sent, so the call must still be refused.
    QTest::newRow("stock search") << Attempt([](quint16 port, const TSonucBilgisi &me) {
        return callErrorWithToken(port, QString(), "StokAraGetir", "TST", me);
    }) << false;
    // A token the server never issued must be refused in the same way as no token at all.
    QTest::newRow("made-up token") << Attempt([](quint16 port, const TSonucBilgisi &) {
        return callErrorWithToken(port, QStringLiteral("0123456789abcdef"), "SepetVer2", 2003);
    }) << false;
    QTest::newRow("exchange rates") << Attempt([](quint16 port, const TSonucBilgisi &) {
        return callErrorWithToken(port, QString(), "KurlariAl", Out(), Out());
    }) << false;
}

void TestAccess::callsNeedASession()
{
    QFETCH(Attempt, attempt);
    QFETCH(bool, answered);
    const quint16 port = m_server.port();
    // Signs in as the dealer first, so a valid session exists on the server; the rows still send
    // an empty or made-up token, which shows that the token itself is checked.
    const TSonucBilgisi me = session(port, DealerComputer);
    const QString error = attempt(port, me);
    // An empty error text stands for an answered call; a refused call must carry the not-signed-in
    // message.
    if (answered)
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QVERIFY2(error.contains(u"oturum açılmamış"), qPrintable(error));
}

// The server checks what the client checks: a registered, active computer, the user bound
// to it, active, and his password. The password never reaches the log.
void TestAccess::signInChecksEverything_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");

    // Each row after this one changes a single thing from this accepted combination of computer,
    // user and password.
    QTest::newRow("right") << "PC-2003"
                           << "B2003"
                           << "S2003" << true;
    QTest::newRow("wrong password") << "PC-2003"
                                    << "B2003"
                                    << "S2004" << false;
    // A valid user and password pair that belongs to another computer: the user must be the one
    // bound to PC-2003.
    QTest::newRow("another user's name") << "PC-2003"
                                         << "B2004"
                                         << "S2004" << false;
    // A staff user signing in on a dealer's computer must be refused as well.
    QTest::newRow("staff name on a dealer's computer") << "PC-2003"
                                                       << "YONETICI"
                                                       << "YONETICI" << false;
    QTest::newRow("unknown computer") << "PC-YOK"
                                      << "B2003"
                                      << "S2003" << false;
    QTest::newRow("inactive user") << "PC-PASIF"
                                   << "PASIF"
                                   << "PASIF" << false;
    QTest::newRow("empty password") << "PC-2003"
                                    << "B2003"
                                    << "" << false;
}

void TestAccess::signInChecksEverything()
{
    QFETCH(QString, computer);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    // A server of its own: the refusals count against the address.
    TestServer server;
    server.setDatabase(m_db);
    QVERIFY2(server.start(), qPrintable(server.errors()));
    QString token;
    QString error;
    // A refused sign-in throws RemoteError; the token then stays empty and the message is kept for
    // the check below.
    try {
        token = signIn(server.port(), computer, user, password);
    } catch (const RemoteError &e) {
        error = e.message();
    }
    // Acceptance is judged by whether a token came back at all.
    QCOMPARE(!token.isEmpty(), accepted);
    if (accepted) {
        // An accepted token must also work for a real call, not just be issued.
        const QString answer = callErrorWithToken(server.port(), token, "SepetVer2", 2003);
        QVERIFY2(answer.isEmpty(), qPrintable(answer));
    } else {
        QVERIFY2(error.contains(u"Hatalı"), qPrintable(error));
    }
    // The server is stopped before its log is read; the sign-in line must appear in it for
    // accepted and refused rows alike.
    server.stop();
    const QString log = server.errors();
    QVERIFY(log.contains(u"Oturum açma"));
    // The empty password is skipped because an empty text is contained in any log, and a password
    // equal to the user name is skipped because the name may appear in the log; for example, the
    // inactive row uses PASIF for both.
    if (!password.isEmpty() && password != user)
        QVERIFY2(!log.contains(password), qPrintable(log));
}

// A dealer's session and a representative's session try every method that takes a
// customer, user or document number with the numbers of a customer that is not theirs,
// and a dealer tries the staff's methods: each is refused and nothing of the victim changes.
void TestAccess::forgedNumbersAreRefused_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<Attempt>("attempt");
    QTest::addColumn<QString>("expected");

    const QString customer = QStringLiteral("cari hesaba erişim yetkiniz yok");
    const QString user = QStringLiteral("oturum açan kullanıcı");
    const QString staff = QStringLiteral("yetkiniz yok: yalnızca satış personeli");
    // Report ranges run from 60 days before today to today.
    const double from = day(QDate::currentDate().addDays(-60));
    // Builds an attempt that passes only the victim's customer number and ignores the caller's
    // record, for the plain read methods.
    auto read = [](const char *method) {
        return Attempt([method](quint16 port, const TSonucBilgisi &) {
            return callError(port, method, Victim);
        });
    };
    // Row names join the caller's computer and the method, such as "PC-2003 SepetVer2", so the
    // same method appears once for each caller.
    auto row = [](const QString &caller, const char *name, const Attempt &attempt,
                  const QString &expected) {
        QTest::newRow(qPrintable(caller + u' ' + QString::fromLatin1(name)))
            << caller << attempt << expected;
    };

    // Everything in this loop runs once as the dealer and once as the representative, with the
    // same expected refusals.
    for (const QString &caller : {DealerComputer, RepComputer}) {
        // --- reads by customer number
        for (const char *method :
             {"SepetVer2", "SepetVer", "SepetMobilVer", "OncekiSiparisler", "OncekiSiparisler2",
              "Oncekiler", "BakiyelerVer2", "BakiyelerVer", "CariEkstreVer", "CariDurumVer",
              "CariVadeGunGecmismiBul", "SiparisAlinirmi", "YenilerVer2", "YenilerVer",
              "SamvoYenilerVer", "YenilerVerMobile"})
            row(caller, method, read(method), customer);
        row(caller, "KampanyaliVer2", Attempt([](quint16 port, const TSonucBilgisi &) {
                return callError(port, "KampanyaliVer2", Victim, 0);
            }),
            customer);
        row(caller, "CariEkstreVer2", Attempt([](quint16 port, const TSonucBilgisi &) {
                return callError(port, "CariEkstreVer2", Victim, day(QDate(2020, 1, 1)),
                                 day(QDate::currentDate()));
            }),
            customer);
        row(caller, "CariEkstreVer2Baslik", Attempt([](quint16 port, const TSonucBilgisi &) {
                return callError(port, "CariEkstreVer2Baslik", Victim, day(QDate(2020, 1, 1)));
            }),
            customer);
        row(caller, "TumSiparislerVer", Attempt([](quint16 port, const TSonucBilgisi &) {
                return callError(port, "TumSiparislerVer", Victim, 0);
            }),
            customer);
        row(caller, "BalonGetir2", Attempt([](quint16 port, const TSonucBilgisi &) {
                return callError(port, "BalonGetir2", Victim, Out(), Out(), Out(), Out(), Out(),
                                 Out());
            }),
            customer);
        row(caller, "MobilCariBilgisiGetir", Attempt([](quint16 port, const TSonucBilgisi &) {
                return callError(port, "MobilCariBilgisiGetir", Victim, "");
            }),
            customer);
        // Passes 0 as the customer number and the victim's computer name, so the refusal comes
        // from the computer not being the one signed in.
        row(caller, "MobilCariBilgisiGetir by computer",
            Attempt([](quint16 port, const TSonucBilgisi &) {
                return callError(port, "MobilCariBilgisiGetir", 0, VictimComputer);
            }),
            QStringLiteral("oturum açılan bilgisayar"));
        row(caller, "StokAra", Attempt([](quint16 port, const TSonucBilgisi &) {
                return callError(port, "StokAra", "TST", "2002", 0);
            }),
            customer);
        // --- reads by document number
        row(caller, "SiparisAyrintisi2", Attempt([this](quint16 port, const TSonucBilgisi &) {
                return callError(port, "SiparisAyrintisi2", Victim, m_order);
            }),
            customer);
        // Sends the caller's own customer number with the victim's order number, so only a check
        // on who owns the order can refuse it.
        row(caller, "SiparisAyrintisi own number",
            Attempt([this](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "SiparisAyrintisi", me.FCARINO, m_order);
            }),
            QStringLiteral("siparişe erişim yetkiniz yok"));
        // Passes 0 as the customer number, so the order number alone decides.
        row(caller, "SiparisAytintisiDip(0, n)",
            Attempt([this](quint16 port, const TSonucBilgisi &) {
                return callError(port, "SiparisAytintisiDip", 0, m_order);
            }),
            QStringLiteral("siparişe erişim yetkiniz yok"));
        row(caller, "FaturaGetir", Attempt([this](quint16 port, const TSonucBilgisi &) {
                return callError(port, "FaturaGetir", Victim, m_invoice);
            }),
            customer);
        // The caller's own customer number paired with the victim's invoice: the refusal must come
        // from who owns the movement.
        row(caller, "FaturaGetir own number",
            Attempt([this](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "FaturaGetir", me.FCARINO, m_invoice);
            }),
            QStringLiteral("cari harekete erişim yetkiniz yok"));
        // FaturaAltGetir is given the invoice; Tahsilat and SanalposSiranoVer are given the card
        // movement. The method name picks which one.
        for (const char *method : {"FaturaAltGetir", "Tahsilat", "SanalposSiranoVer"}) {
            row(caller, method, Attempt([this, method](quint16 port, const TSonucBilgisi &) {
                    const bool invoice = qstrcmp(method, "FaturaAltGetir") == 0;
                    return callError(port, method, invoice ? m_invoice : m_cardMovement);
                }),
                QStringLiteral("cari harekete erişim yetkiniz yok"));
        }
        row(caller, "SAnalPosPdfVer", Attempt([this](quint16 port, const TSonucBilgisi &) {
                return callError(port, "SAnalPosPdfVer", m_receipt, Out());
            }),
            QStringLiteral("sanal pos ödemesine erişim yetkiniz yok"));
        // --- session records pointing at the victim
        row(caller, "StokAraGetir", Attempt([](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "StokAraGetir", "TST", forged(me, Victim, me.FSirano));
            }),
            customer);
        row(caller, "MobilStokNoAra", Attempt([](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "MobilStokNoAra", 1, forged(me, Victim, me.FSirano));
            }),
            customer);
        row(caller, "BalonGetir", Attempt([](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "BalonGetir", forged(me, Victim, me.FSirano));
            }),
            customer);
        row(caller, "BelgeIndir2", Attempt([](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "BelgeIndir2", 1, Out(), Out(),
                                 forged(me, Victim, me.FSirano));
            }),
            customer);
        // --- changes
        row(caller, "SepetEkle2 into the victim's basket",
            Attempt([](quint16 port, const TSonucBilgisi &me) {
                // The caller's genuine record, but the victim's customer number as the target of
                // the basket addition.
                return callError(port, "SepetEkle2", me, Victim, 8, "", "", 1.0, 20.0, 1.0, 0.0,
                                 me.FSirano, 0, 0.0, 0.0, 0.0);
            }),
            customer);
        // Both the record and the target point at the victim, so checking that the two agree is
        // not enough to refuse it.
        row(caller, "SepetEkle2 with the victim's record",
            Attempt([](quint16 port, const TSonucBilgisi &me) {
                const TSonucBilgisi f = forged(me, Victim, me.FSirano);
                return callError(port, "SepetEkle2", f, Victim, 8, "", "", 1.0, 20.0, 1.0, 0.0,
                                 me.FSirano, 0, 0.0, 0.0, 0.0);
            }),
            customer);
        row(caller, "SepetEkle", Attempt([](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "SepetEkle", me, Victim, 8, "", "", 1.0, 20.0, 1.0, 0.0,
                                 me.FSirano, 0);
            }),
            customer);
        // The caller's own customer number with the victim's basket line: the line's owner must be
        // checked, not only the number passed.
        row(caller, "SepetGuncelle2 of the victim's line",
            Attempt([this](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "SepetGuncelle2", me, me.FCARINO, 7, "", "", 9.0, 20.0, 1.0,
                                 0.0, me.FSirano, m_basketLine, 0.0, 0.0, 0.0);
            }),
            QStringLiteral("sepet satırına erişim yetkiniz yok"));
        row(caller, "SepetGuncelle", Attempt([this](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "SepetGuncelle", me, Victim, 7, "", "", 9.0, 20.0, 1.0, 0.0,
                                 me.FSirano, m_basketLine);
            }),
            customer);
        row(caller, "SepetSecimGuncelle", Attempt([this](quint16 port, const TSonucBilgisi &) {
                return callError(port, "SepetSecimGuncelle", m_basketLine, 0);
            }),
            QStringLiteral("sepet satırına erişim yetkiniz yok"));
        row(caller, "SepetSatirSil", Attempt([this](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "SepetSatirSil", forged(me, Victim, me.FSirano),
                                 m_basketLine, "x");
            }),
            customer);
        // The caller's genuine record with the victim's basket line number.
        row(caller, "SepetSatirSil of the victim's line",
            Attempt([this](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "SepetSatirSil", me, m_basketLine, "x");
            }),
            QStringLiteral("sepet satırına erişim yetkiniz yok"));
        row(caller, "SepetHepsiniSil", Attempt([](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "SepetHepsiniSil", forged(me, Victim, me.FSirano));
            }),
            customer);
        // Forges both the victim's customer number and the victim's user number, so the refusal
        // must come from the user not being the signed-in one.
        row(caller, "SepetHepsiniSil as the victim",
            Attempt([this](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "SepetHepsiniSil", forged(me, Victim, m_victimUserId));
            }),
            user);
        row(caller, "SiparisKaydet", Attempt([](quint16 port, const TSonucBilgisi &me) {
                return callError(port, "SiparisKaydet", me, Victim, 1, 1, "", me.FSirano, 11);
            }),
            customer);
        // Both balance methods get the same forged record and the victim's basket and order lines.
        for (const char *method : {"BakiyeDuzenle", "BakiyeDegistir"}) {
            row(caller, method, Attempt([this, method](quint16 port, const TSonucBilgisi &me) {
                    return callError(port, method, forged(me, Victim, me.FSirano), 0,
                                     m_balanceBasketLine, m_balanceOrderLine, 1.0, 1.0, "x");
                }),
                customer);
        }
        // Names the victim's computer while a different computer is signed in; the message
        // arguments are left empty.
        row(caller, "MailGonserCari", Attempt([](quint16 port, const TSonucBilgisi &) {
                return callError(port, "MailGonserCari", VictimComputer, "Konu", "", "", "", "", "",
                                 "", "", "", "", "", "", "", "", "");
            }),
            QStringLiteral("oturum açılan bilgisayar"));
    }

    // --- a dealer claims the manager's user number
    row(DealerComputer, "SepetEkle2 at any price as the manager",
        Attempt([this](quint16 port, const TSonucBilgisi &me) {
            return callError(port, "SepetEkle2", me, me.FCARINO, 8, "", "", 1.0, 20.0, 0.01, 0.0,
                             m_managerId, 0, 0.0, 0.0, 0.0);
        }),
        user);
    row(DealerComputer, "SiparisKaydet as the manager",
        Attempt([this](quint16 port, const TSonucBilgisi &me) {
            return callError(port, "SiparisKaydet", me, me.FCARINO, 1, 1, "", m_managerId, 11);
        }),
        user);
    row(DealerComputer, "BakiyeDegistir with the manager's record",
        Attempt([this](quint16 port, const TSonucBilgisi &me) {
            // The record is forged to carry the dealer's own customer number but the manager's
            // user number.
            return callError(port, "BakiyeDegistir", forged(me, me.FCARINO, m_managerId), 0,
                             m_balanceBasketLine, m_balanceOrderLine, 1.0, 1.0, "x");
        }),
        user);
    // --- a dealer asks for the staff's lists, counts, reports and price changes
    row(DealerComputer, "CariAra", Attempt([](quint16 port, const TSonucBilgisi &me) {
            return callError(port, "CariAra", me, "");
        }),
        staff);
    // Claiming the manager's user number inside the record must not open a staff method either.
    row(DealerComputer, "CariAra with the manager's record",
        Attempt([this](quint16 port, const TSonucBilgisi &me) {
            return callError(port, "CariAra", forged(me, me.FCARINO, m_managerId), "");
        }),
        staff);
    // Takes no arguments, so the refusal rests on the session alone.
    row(DealerComputer, "CarileriVer",
        Attempt([](quint16 port, const TSonucBilgisi &) { return callError(port, "CarileriVer"); }),
        staff);
    for (const char *method : {"SepetSayisi", "TusSonuclariVer"}) {
        row(DealerComputer, method, Attempt([method](quint16 port, const TSonucBilgisi &me) {
                return callError(port, method, me);
            }),
            staff);
    }
    row(DealerComputer, "CariSepetVer", Attempt([](quint16 port, const TSonucBilgisi &me) {
            return callError(port, "CariSepetVer", me, 2);
        }),
        staff);
    // With the manager's number the refusal is about the user not being the signed-in one, while
    // the next row, using his own number, is refused as not being staff.
    row(DealerComputer, "RaporGetir as the manager",
        Attempt([this, from](quint16 port, const TSonucBilgisi &) {
            return callError(port, "RaporGetir", 6, 6, m_managerId, 0, ".", from,
                             day(QDate::currentDate()), Out());
        }),
        user);
    row(DealerComputer, "RaporGetir as himself",
        Attempt([from](quint16 port, const TSonucBilgisi &me) {
            return callError(port, "RaporGetir", 6, 6, me.FSirano, 0, ".", from,
                             day(QDate::currentDate()), Out());
        }),
        QStringLiteral("yalnızca satış personeli"));
    // --- a representative's reports for a customer of another representative
    for (const char *method : {"RaporAlinanSiparisler", "RaporEnCokSatilanStoklar"}) {
        row(RepComputer, method, Attempt([method, from](quint16 port, const TSonucBilgisi &me) {
                return callError(port, method, forged(me, Victim, me.FSirano), from,
                                 day(QDate::currentDate()));
            }),
            customer);
    }
    row(DealerComputer, "BakiyeFiyatDegistir",
        Attempt([this](quint16 port, const TSonucBilgisi &me) {
            return callError(port, "BakiyeFiyatDegistir", me, 0, m_balanceBasketLine,
                             m_balanceOrderLine, 1.0, 1.0, "x", 0.01, 0.0);
        }),
        staff);
    // --- a representative's report on a customer not assigned to him
    row(RepComputer, "RaporGetir on the victim",
        Attempt([from](quint16 port, const TSonucBilgisi &me) {
            return callError(port, "RaporGetir", 7, 7, me.FSirano, Victim, ".", from,
                             day(QDate::currentDate()), Out());
        }),
        customer);
}

void TestAccess::forgedNumbersAreRefused()
{
    QFETCH(QString, caller);
    QFETCH(Attempt, attempt);
    QFETCH(QString, expected);
    const quint16 port = m_server.port();
    // The server logs every call on standard error: read it, or its pipe fills and the
    // server waits for it.
    m_server.errors();
    const TSonucBilgisi me = session(port, caller);
    // Confirms the caller's session is active, so a refusal cannot be put down to an inactive
    // user.
    QVERIFY(me.AKTIF() == 1);
    // Snapshot of the victim's data taken before the attempt, to compare against afterwards.
    const QString before = victimState();
    const QString error = attempt(port, me);
    // An empty expected text would mean the attempt must be answered; otherwise the error must
    // contain the expected refusal.
    if (expected.isEmpty())
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QVERIFY2(error.contains(expected), qPrintable(error));
    // Whatever the attempt did or was refused, none of the victim's four tables may differ
    // afterwards.
    QCOMPARE(victimState(), before);
}

// The same calls on the caller's own numbers are answered: the refusals are about whose
// numbers they are, not about the methods.
void TestAccess::ownDataStaysReachable()
{
    const quint16 port = m_server.port();
    const TSonucBilgisi victim = session(port, VictimComputer);
    // The basket still holds its single row, which also shows that no refused row added to it or
    // removed from it.
    QCOMPARE(table(*call(port, "SepetVer2", Victim), 0)->rowCount(), 1);
    QVERIFY(call(port, "SiparisAytintisiDip", 0, m_order)->record(0));
    QVERIFY(call(port, "SAnalPosPdfVer", m_receipt, Out())->stream(1).has_value());
    // The same selection change that is refused on another session's line is answered on the
    // victim's own line.
    call(port, "SepetSecimGuncelle", m_basketLine, 1);
    QCOMPARE(table(*call(port, "FaturaAltGetir", m_invoice), 0)->rowCount(), 1);
    // The victim's own computer name is answered, unlike the "by computer" refused rows.
    QVERIFY(callError(port, "MobilCariBilgisiGetir", 0, VictimComputer).isEmpty());

    // The manager reaches every customer and sets prices.
    session(port, QStringLiteral("PC-YONETICI"));
    QCOMPARE(table(*call(port, "SepetVer2", Victim), 0)->rowCount(), 1);
    QVERIFY(callError(port, "CarileriVer").isEmpty());
}

// A representative works for the customers of his representative number only: his lists
// hold them, and their data is his to read and change.
void TestAccess::representativeSeesOnlyHisCustomers()
{
    const quint16 port = m_server.port();
    const TSonucBilgisi rep = session(port, RepComputer);
    const auto customers = table(*call(port, "CariAra", rep, ""), 0);
    QVERIFY(customers->rowCount() > 0);
    // None of the customers in his search results may be the victim, who belongs to another
    // representative.
    for (int r = 0; r < customers->rowCount(); ++r)
        QVERIFY(num(*customers, r, "CARINO") != Victim);
    // The full customer list comes back as a JSON array and must exclude the victim as well.
    const std::optional<QJsonArray> all = call(port, "CarileriVer")->jsonArray(0);
    QVERIFY(all && !all->isEmpty());
    for (const QJsonValue &c : *all)
        QVERIFY(c.toObject().value(QLatin1String("CARINO")).toInt() != Victim);

    // Customer 2005 is his: he may fill its basket.
    const TSonucBilgisi forCustomer = forged(rep, 2005, rep.FSirano);
    // The first result of SepetEkle2 must be 1 for the addition to count as done.
    QCOMPARE(call(port, "SepetEkle2", forCustomer, 2005, 8, "", "", 1.0, 20.0, 0.0, 0.0,
                  rep.FSirano, 0, 0.0, 0.0, 0.0)
                 ->integer(0),
             1);
    // The basket of customer 2005 then holds the one added line.
    QCOMPARE(table(*call(port, "SepetVer2", 2005), 0)->rowCount(), 1);
}

// CikisGonder ends the session: its token is not accepted afterwards.
void TestAccess::signOutEndsTheSession()
{
    const quint16 port = m_server.port();
    // The token from this sign-in is the one that CikisGonder must end.
    const QString token = signIn(port, QStringLiteral("PC-2009"), QStringLiteral("B2009"),
                                 QStringLiteral("S2009"));
    const TSonucBilgisi me = session(port, QStringLiteral("PC-2009"));
    // The token works before the sign-out, so the later refusal can only come from the sign-out.
    QVERIFY(callWithToken(port, token, "SepetVer2", 2009));
    callWithToken(port, token, "CikisGonder", me);
    // The call must throw RemoteError; reaching QFAIL means the ended token was still accepted.
    try {
        callWithToken(port, token, "SepetVer2", 2009);
        QFAIL("the token still works after the sign-out");
    } catch (const RemoteError &e) {
        QVERIFY2(e.message().contains(u"oturum açılmamış"), qPrintable(e.message()));
    }
}

// After the allowed number of failures an address waits, even with the right password;
// look-ups of unknown computers count as failures too.
void TestAccess::failedAttemptsAreLimitedByAddress()
{
    TestServer server;
    server.setDatabase(m_db);
    // Allows three failures and sets the lockout window, so the test does not have to wait for the
    // default limits.
    QVERIFY2(server.start({QStringLiteral("--signin-attempts"), QStringLiteral("3"),
                           QStringLiteral("--signin-lockout"), QStringLiteral("1500")}),
             qPrintable(server.errors()));
    const quint16 port = server.port();
    auto attempt = [port](const char *password) {
        try {
            signIn(port, QStringLiteral("PC-2011"), QStringLiteral("B2011"),
                   QString::fromLatin1(password));
        } catch (const RemoteError &e) {
            return e.message();
        }
        return QString();
    };
    // Two wrong passwords are the first two failures.
    QVERIFY(attempt("YANLIS1").contains(u"Hatalı"));
    QVERIFY(attempt("YANLIS2").contains(u"Hatalı"));
    // An unknown computer is the third failure.
    const std::unique_ptr<TransferRecord> unknown
        = callWithToken(port, QString(), "BuyukGetir", "PC-TAHMIN")->record(0);
    const auto *record = dynamic_cast<const TSonucBilgisi *>(unknown.get());
    // The unknown computer comes back as a record whose Varmi() is false, and that look-up counts
    // as the third failure.
    QVERIFY(record && !record->Varmi());
    // After three failures even the right password is refused with the too-many-failures message.
    QVERIFY(attempt("S2011").contains(u"Çok fazla hatalı giriş"));
    // The lockout also covers computer look-ups from the same address, even for a known computer.
    QVERIFY(callErrorWithToken(port, QString(), "BuyukGetir", "PC-2011")
                .contains(u"Çok fazla hatalı giriş"));
    // The window passes; the right password is taken again.
    QElapsedTimer waited;
    waited.start();
    QString error;
    // Polls every 100 ms for up to 10 seconds, so the test does not depend on exact timing; an
    // empty error means the right password was taken again.
    do {
        QThread::msleep(100);
        error = attempt("S2011");
    } while (!error.isEmpty() && waited.elapsed() < 10000);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    server.stop();
}

// A session without calls for the idle time is gone; one that keeps calling stays.
void TestAccess::idleSessionsExpire()
{
    TestServer server;
    server.setDatabase(m_db);
    // The idle limit is set to 400 for this server alone, so the sleeps below measure against it.
    QVERIFY2(server.start({QStringLiteral("--session-idle"), QStringLiteral("400")}),
             qPrintable(server.errors()));
    const quint16 port = server.port();
    const QString token = signIn(port, QStringLiteral("PC-2012"), QStringLiteral("B2012"),
                                 QStringLiteral("S2012"));
    // Four calls 150 ms apart span about 600 ms, more than the idle limit, so the session stays
    // alive only because each call renews it.
    for (int i = 0; i < 4; ++i) {
        QThread::msleep(150);
        QVERIFY(callErrorWithToken(port, token, "SepetVer2", 2012).isEmpty());
    }
    // A 600 ms pause without calls is longer than the idle limit of 400, so the token must then be
    // refused.
    QThread::msleep(600);
    QVERIFY(callErrorWithToken(port, token, "SepetVer2", 2012).contains(u"oturum açılmamış"));
    server.stop();
}
