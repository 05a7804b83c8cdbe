// SPDX-License-Identifier: LicenseRef-Mervak
#include "handlers/handlers_p.h"

#include "documents/pdfdocuments.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace Mervak::Server {

namespace {

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

OutgoingMail mailFrom(const MethodArgs &a, const char *kind)
{
    OutgoingMail m;
    m.kind = QString::fromLatin1(kind);
    m.computerId = a.text(u"idsi");
    m.subject = a.text(u"baslik");
    m.firm = a.text(u"firmaadi");
    m.address1 = a.text(u"adres1");
    m.address2 = a.text(u"adres2");
    m.district = a.text(u"ilce");
    m.city = a.text(u"sehir");
    m.phone = a.text(u"telefon");
    m.fax = a.text(u"fax");
    m.taxOffice = a.text(u"vd");
    m.taxNo = a.text(u"vn");
    m.contact = a.text(u"yetkili");
    m.userName = a.text(u"kullaniciadi");
    m.mail = a.text(u"mail");
    m.cargoDepot = a.text(u"kargoambar");
    return m;
}

// Report 6 for one customer, report 6 for all customers, report 7: the PDF of each.
QByteArray reportPdf(Business &business, int report, int carino, const QString &rep,
                     const QDate &from, const QDate &to)
{
    Store &store = business.store();
    const QString company = business.company();
    if (report == 6 && carino > 0)
        return customerSummaryPdf(company, store.customerSummary(carino, from));
    if (report == 6) {
        const DataSetPtr rows = store.receivablesByDue(rep, from);
        PdfTable table;
        table.company = company;
        table.title = QStringLiteral("Cari Toplu Alacak Vadeleri");
        table.landscape = true;
        table.headerLines << QStringLiteral("%1 tarihi itibarıyla").arg(dateText(from));
        const QString repText = rep.trimmed();
        if (!repText.isEmpty() && repText != QLatin1String("."))
            table.headerLines << QStringLiteral("Satış temsilcisi: %1").arg(repText);
        table.columns = {{QStringLiteral("CARIKOD"), QStringLiteral("Cari Kod"), 2},
                         {QStringLiteral("CARIADI"), QStringLiteral("Cari Adı"), 5},
                         {QStringLiteral("SATICISI"), QStringLiteral("Temsilci"), 3},
                         {QStringLiteral("VADESIGELMEMIS"), QStringLiteral("Vadesi Gelmemiş"), 2,
                          true, true},
                         {QStringLiteral("GUN0_30"), QStringLiteral("1-30 Gün"), 2, true, true},
                         {QStringLiteral("GUN31_60"), QStringLiteral("31-60 Gün"), 2, true, true},
                         {QStringLiteral("GUN61_90"), QStringLiteral("61-90 Gün"), 2, true, true},
                         {QStringLiteral("GUN90USTU"), QStringLiteral("90+ Gün"), 2, true, true},
                         {QStringLiteral("BAKIYE"), QStringLiteral("Bakiye"), 2, true, true}};
        table.rows = rows.get();
        return tablePdf(table);
    }
    if (report == 7) {
        if (carino <= 0)
            throw RemoteError(QStringLiteral("Rapor için cari seçilmelidir."));
        const std::optional<TMobilCariBilgisi> info = store.customerInfo(carino);
        if (!info)
            throw RemoteError(QStringLiteral("Cari hesap bulunamadı (Cari No: %1).").arg(carino));
        const DataSetPtr rows = store.salesTable(carino, rep, from, to);
        PdfTable table;
        table.company = company;
        table.title = QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)");
        table.headerLines << QStringLiteral("Cari: %1 - %2").arg(info->FCARIKOD, info->FCARIADI)
                          << QStringLiteral("Dönem: %1 - %2").arg(dateText(from), dateText(to));
        const QString repText = rep.trimmed();
        if (!repText.isEmpty() && repText != QLatin1String("."))
            table.headerLines << QStringLiteral("Satış temsilcisi: %1").arg(repText);
        table.columns = {{QStringLiteral("AY"), QStringLiteral("Ay"), 3},
                         {QStringLiteral("SATIS"), QStringLiteral("Satış"), 2, true, true},
                         {QStringLiteral("IADE"), QStringLiteral("İade"), 2, true, true},
                         {QStringLiteral("NETSATIS"), QStringLiteral("Net Satış"), 2, true, true},
                         {QStringLiteral("TAHSILAT"), QStringLiteral("Tahsilat"), 2, true, true},
                         {QStringLiteral("TEDIYE"), QStringLiteral("Tediye"), 2, true, true}};
        table.rows = rows.get();
        table.footerLines << QStringLiteral("Tutarlar KDV dahildir.");
        return tablePdf(table);
    }
    throw RemoteError(QStringLiteral("Rapor bulunamadı (Rapor No: %1).").arg(report));
}

} // namespace

void addAccountHandlers(Registrar &r, Business &business)
{
    Store &store = business.store();

    // A customer number of a call must be within the caller's reach.
    auto customer = [&business](const MethodArgs &a, QStringView name) {
        const int carino = a.integer(name);
        Scope(business, a).requireCustomer(carino);
        return carino;
    };
    // A numbered record must belong to a customer within the caller's reach.
    auto record = [&business](const MethodArgs &a, CustomerRecord kind, QStringView name) {
        const int number = a.integer(name);
        Scope(business, a).requireRecord(kind, number);
        return number;
    };

    // --- sign-in and general methods
    // Open to everyone: an unknown computer counts as a failed attempt of the address.
    r.add("BuyukGetir", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        checkAttemptsLeft(business, a.caller().address);
        const TSonucBilgisi session = store.lookupComputer(a.text(u"idsi"),
                                                           business.clientVersion(),
                                                           business.demoUserId());
        if (!session.FVarmi)
            business.failedAttempts().noteFailure(a.caller().address);
        reply.resultRecord(&session);
    });
    r.add("CikisGonder", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &) {
        const TSonucBilgisi &session = a.session(u"bilgi");
        const Scope scope(business, a);
        scope.actingUser(session.FSirano);
        store.noteSignOut(scope.unrestricted() ? session.FBILGISAYARID : a.caller().computerId);
    });
    // A one-time password goes by mail (into the outbox) when the user has an address; the
    // stored one is a hash and never leaves the server.
    r.add("SifremiUnuttum", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        checkAttemptsLeft(business, a.caller().address);
        if (business.passwordMailsByAddress().acquire(a.caller().address) != 0)
            throw RemoteError(QStringLiteral("Bu adresten çok sayıda şifre maili istendi. "
                                             "Lütfen bir saat sonra tekrar deneyiniz."));
        const QString computerId = a.text(u"idsi");
        const bool known = store.lookupComputer(computerId, business.clientVersion(), 0).FVarmi;
        if (!known)
            business.failedAttempts().noteFailure(a.caller().address);
        const PasswordReset result = known ? store.resetPassword(computerId)
                                           : PasswordReset::NoAddress;
        if (result == PasswordReset::LimitReached)
            throw RemoteError(QStringLiteral("Bu kullanıcıya bugün yeterince şifre maili "
                                             "gönderildi. Lütfen gelen kutunuzu kontrol ediniz "
                                             "ya da yarın tekrar deneyiniz."));
        const bool sent = result == PasswordReset::Mailed;
        reply.setInteger(u"mailvarmi", sent ? 1 : 0);
        reply.resultBoolean(sent);
    });
    r.add("DSServerModuleCreate", [](const MethodArgs &, Wire::ReplyWriter &) {
        throw RemoteError(QStringLiteral(
            "TServerMethods1.DSServerModuleCreate: sunucunun kendi olayıdır, uzaktan "
            "çağrılamaz."));
    });

    // --- statement and its documents
    r.add("CariEkstreVer", [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultTable(*store.statement(customer(a, u"carino")));
    });
    // A period of the statement, opened by the balance carried from before it.
    r.add("CariEkstreVer2", [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const int carino = customer(a, u"carino");
        const QDate from = a.date(u"TARIH1");
        const QDate to = a.date(u"TARIH2");
        if (to < from)
            throw RemoteError(QStringLiteral("Bitiş tarihi başlangıç tarihinden önce olamaz."));
        reply.resultTable(*store.statementBetween(carino, from, to));
    });
    r.add("CariEkstreVer2Baslik", [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultTable(*store.statementHeader(customer(a, u"carino"), a.date(u"tarih1")));
    });
    r.add("FaturaGetir", [&store, customer, record](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const int carino = customer(a, u"carino");
        reply.resultTable(
            *store.invoiceLines(carino, record(a, CustomerRecord::Movement, u"idnosu")));
    });
    r.add("FaturaAltGetir", [&store, record](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultTable(*store.invoiceTotals(record(a, CustomerRecord::Movement, u"idnosu")));
    });
    r.add("Tahsilat", [&store, record](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultTable(*store.collectionEntries(record(a, CustomerRecord::Movement, u"idnosu")));
    });
    r.add("SanalposSiranoVer", [&store, record](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultInteger(store.cardPaymentNumber(record(a, CustomerRecord::Movement, u"idnosu")));
    });
    r.add("SAnalPosPdfVer", [&business, &store, record](const MethodArgs &a,
                                                        Wire::ReplyWriter &reply) {
        const int sirano = record(a, CustomerRecord::CardPayment, u"sirano");
        const std::optional<CardPayment> payment = store.cardPayment(sirano);
        if (!payment)
            throw RemoteError(QStringLiteral("Sanal pos ödemesi bulunamadı (No: %1).").arg(sirano));
        const QByteArray pdf = cardReceiptPdf(business.company(), *payment);
        reply.setInt64(u"boy", pdf.size());
        reply.resultStream(pdf);
    });
    // The balance the card-payment page offers to pay, "1234.56"; negative when in credit.
    r.add("CariDurumVer", [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultString(store.balanceText(customer(a, u"carino")));
    });
    r.add("CariVadeGunGecmismiBul",
          [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
              reply.resultString(store.overdueWarning(customer(a, u"carino")));
          });

    // --- documents and files
    auto document = [&store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const int sirano = a.integer(u"sirano");
        const std::optional<StoredDocument> doc = store.document(sirano);
        if (!doc)
            throw RemoteError(QStringLiteral("Belge bulunamadı (No: %1).").arg(sirano));
        reply.setInt64(u"size", doc->data.size());
        reply.setString(u"adi", doc->name);
        reply.resultStream(doc->data);
    };
    r.add("BelgeIndir", document);
    r.add("BelgeIndir2", [&business, document](const MethodArgs &a, Wire::ReplyWriter &reply) {
        Scope(business, a).sessionCustomer(a.session(u"bilgi"));
        document(a, reply);
    });
    // The one file of the download area: the client's installer.
    r.add("DosyaIndir", [](const MethodArgs &, Wire::ReplyWriter &reply) {
        const QByteArray installer = demoInstaller();
        reply.setInt64(u"size", installer.size());
        reply.resultStream(installer);
    });
    r.add({"DosyaListesi", "DosyaListesi2"}, [&store](const MethodArgs &, Wire::ReplyWriter &reply) {
        reply.resultTable(*store.documents());
    });

    // --- customers
    // The staff's customer lists hold the customers of the caller.
    r.add("CariAra", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const Scope scope(business, a);
        scope.requireStaff();
        const TSonucBilgisi &session = a.session(u"bil");
        scope.actingUser(session.FSirano);
        reply.resultTable(*store.searchCustomers(scope.listUser(&session), a.text(u"aranan")));
    });
    // sirano 0: the customer registered for the computer; otherwise that customer number.
    r.add("MobilCariBilgisiGetir", [&business, &store](const MethodArgs &a,
                                                       Wire::ReplyWriter &reply) {
        const Scope scope(business, a);
        const int sirano = a.integer(u"sirano");
        QString computerId = a.text(u"_idsi");
        if (sirano > 0) {
            scope.requireCustomer(sirano);
        } else if (!scope.unrestricted() && computerId != a.caller().computerId) {
            throw RemoteError(QStringLiteral("Yalnızca oturum açılan bilgisayarın cari "
                                             "bilgisi alınabilir."));
        }
        const std::optional<TMobilCariBilgisi> info = sirano > 0 ? store.customerInfo(sirano)
                                                                 : store.customerInfoForComputer(
                                                                     computerId);
        reply.resultRecord(info ? &*info : nullptr);
    });
    r.add("CarileriVer", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const Scope scope(business, a);
        scope.requireStaff();
        UserInfo everyone;
        everyone.type = SalesManagerUser;
        const DataSetPtr rows = store.searchCustomers(scope.unrestricted() ? everyone : scope.user(),
                                                      QString());
        const char *const fields[] = {"CARINO", "CARIKOD", "CARIADI", "SATICISI", "IL",
                                      "ILCE",   "TEL1",    "EMAIL",   "TLBAKIYE", "DURUM"};
        QJsonArray list;
        for (int row = 0; row < rows->rowCount(); ++row) {
            QJsonObject entry;
            for (const char *field : fields) {
                const int c = rows->fieldIndex(QLatin1String(field));
                entry.insert(QLatin1String(field), QJsonValue::fromVariant(rows->value(row, c)));
            }
            list.append(entry);
        }
        reply.resultJsonArray(list);
    });

    // --- mail: into the outbox; the answer is the message's number
    // Only for the caller's own computer: the mail goes out in its customer's name.
    auto ownComputer = [&business](const MethodArgs &a) {
        if (!Scope(business, a).unrestricted() && a.text(u"idsi") != a.caller().computerId)
            throw RemoteError(QStringLiteral("Mail yalnızca oturum açılan bilgisayar adına "
                                             "gönderilebilir."));
    };
    // The password-change request: the password asked for waits on the server, as a hash,
    // for the distributor to approve; the mail only says that it waits.
    r.add("MailGonserCari", [&business, &store, ownComputer](const MethodArgs &a,
                                                             Wire::ReplyWriter &reply) {
        ownComputer(a);
        const OutgoingMail m = mailFrom(a, "MailGonserCari");
        const QString password = a.text(u"sifre");
        if (password.isEmpty()) {
            reply.resultInteger(store.queueMail(m));
            return;
        }
        const Scope scope(business, a);
        int userId = scope.user().id;
        // A server without sign-in: the user the computer is registered for.
        if (scope.unrestricted())
            userId = store.lookupComputer(m.computerId, 0, 0).FSirano;
        if (userId == 0)
            throw RemoteError(QStringLiteral("Bu bilgisayar kayıtlı değil, mail gönderilemez."));
        reply.resultInteger(store.requestPasswordChange(userId, password, m));
    });
    r.add("MailGonserCariNormal",
          [&store, ownComputer](const MethodArgs &a, Wire::ReplyWriter &reply) {
              ownComputer(a);
              OutgoingMail m = mailFrom(a, "MailGonserCariNormal");
              m.body = a.text(u"konu");
              reply.resultInteger(store.queueMail(m));
          });

    // --- reports, for the distributor's staff
    r.add("RaporGetir", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const Scope scope(business, a);
        const std::optional<UserInfo> user = store.userById(scope.actingUser(a.integer(u"idno")));
        if (!user || !user->active || !isStaff(user->type))
            throw RemoteError(QStringLiteral("Raporları yalnızca satış personeli alabilir."));
        if (a.integer(u"carino") > 0)
            scope.requireCustomer(a.integer(u"carino"));
        // A representative's reports cover his own customers only.
        QString repName = a.text(u"saticiadi");
        if (!scope.unrestricted() && user->type == SalesRepUser)
            repName = store.lookupComputer(a.caller().computerId, 0, 0).FSaticiAdi;
        const QDate from = a.date(u"tarih1");
        const QDate to = a.date(u"tarih2");
        if (to < from)
            throw RemoteError(QStringLiteral("Bitiş tarihi başlangıç tarihinden önce olamaz."));
        const QByteArray pdf = reportPdf(business, a.integer(u"raporno"), a.integer(u"carino"),
                                         repName, from, to);
        reply.setInt64(u"size", pdf.size());
        reply.resultStream(pdf);
    });
    r.add("RaporAlinanSiparisler",
          [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
              const Scope scope(business, a);
              scope.requireStaff();
              const TSonucBilgisi &session = a.session(u"bilgi");
              scope.sessionCustomer(session);
              reply.resultTable(*store.receivedOrdersReport(scope.listUser(&session),
                                                            a.date(u"tarih1"), a.date(u"tarih2")));
          });
    r.add("RaporEnCokSatilanStoklar",
          [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
              const Scope scope(business, a);
              scope.requireStaff();
              const TSonucBilgisi &session = a.session(u"bilgi");
              scope.sessionCustomer(session);
              reply.resultTable(*store.bestSellersReport(scope.listUser(&session),
                                                         a.date(u"tarih1"), a.date(u"tarih2")));
          });
}

} // namespace Mervak::Server
