// SPDX-License-Identifier: LicenseRef-Mervak
#include "handlers/handlers_p.h"

#include "documents/pdfdocuments.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace Mervak::Server {

namespace {

// Formats a date as two-digit day, two-digit month and four-digit year, separated by dots, the
// form every report header and period line below prints.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Copies the form fields shared by both mail methods into an OutgoingMail and tags it with the
// method name as its kind. The body and the password are not read here: plainCustomerMail fills
// the body afterwards, and customerMail passes the password to the store separately.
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
    // Chooses by report number, then by customer. Report 6 with a customer number above zero gives
    // the one-customer summary as of from. Report 6 with 0 or a negative number gives the due-date
    // table over all customers of rep. Report 7 needs a customer. Any other number, for example 5,
    // ends in the refusal at the bottom.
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
        // Only the start date is printed here. The due-date table is a snapshot as of from, and to
        // is not used by this branch.
        table.headerLines << QStringLiteral("%1 tarihi itibarıyla").arg(dateText(from));
        const QString repText = rep.trimmed();
        // A blank representative or a lone "." adds no representative line, so an unnamed caller
        // gets no empty "Satış temsilcisi:" heading.
        if (!repText.isEmpty() && repText != QLatin1String("."))
            table.headerLines << QStringLiteral("Satış temsilcisi: %1").arg(repText);
        // Each column names a field of the store's rows, the heading printed above it and a width
        // number. The money columns set two further flags.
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
        // The table holds a raw pointer into rows. This is sound only because rows stays alive in
        // this scope until tablePdf has returned.
        table.rows = rows.get();
        return tablePdf(table);
    }
    if (report == 7) {
        // Refused before any store query runs, so report 7 with carino 0 never reaches
        // customerInfo or salesTable.
        if (carino <= 0)
            throw RemoteError(QStringLiteral("Rapor için cari seçilmelidir."));
        const std::optional<TMobilCariBilgisi> info = store.customerInfo(carino);
        // An unknown customer number is refused with that number in the text, before the sales
        // rows are read.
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
        // Unlike report 6, this table carries a footer line saying that the amounts include VAT.
        table.footerLines << QStringLiteral("Tutarlar KDV dahildir.");
        return tablePdf(table);
    }
    // Reached only by report numbers other than 6 and 7, since both branches above return or
    // throw.
    throw RemoteError(QStringLiteral("Rapor bulunamadı (Rapor No: %1).").arg(report));
}

// A numbered record must belong to a customer within the caller's reach.
int reachableRecord(Business &business, const MethodArgs &a, CustomerRecord kind, QStringView name)
{
    // The Scope check throws before the number is returned, so a caller only ever gets a number
    // that passed the reach check for that record kind.
    const int number = a.integer(name);
    Scope(business, a).requireRecord(kind, number);
    return number;
}

// --- sign-in and general methods
// Open to everyone: an unknown computer counts as a failed attempt of the address.
void lookupComputer(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // Runs first, so an address that is already waiting is refused before the store is asked
    // anything.
    checkAttemptsLeft(business, a.caller().address);
    const TSonucBilgisi session = business.store().lookupComputer(a.text(u"idsi"),
                                                                  business.clientVersion(),
                                                                  business.demoUserId());
    // An unknown computer counts as a failed attempt of the address. The record is still sent
    // back, so the client learns through FVarmi that the computer is not registered.
    if (!session.FVarmi)
        business.failedAttempts().noteFailure(a.caller().address);
    reply.resultRecord(&session);
}

void signOut(Business &business, const MethodArgs &a, Wire::ReplyWriter &)
{
    // actingUser throws unless the session's FSirano is the caller's own user, so one user cannot
    // sign out another.
    const TSonucBilgisi &session = a.session(u"bilgi");
    const Scope scope(business, a);
    scope.actingUser(session.FSirano);
    // With sessions, the computer comes from the signed-in call, not from the record. Only a
    // server without sign-in trusts the computer id in the record.
    business.store().noteSignOut(scope.unrestricted() ? session.FBILGISAYARID
                                                      : a.caller().computerId);
}

// A one-time password goes by mail (into the outbox) when the user has an address; the
// stored one is a hash and never leaves the server.
void forgottenPassword(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // The order is the attempt lock first, then the per-address mail limit, then the lookup. An
    // address over either limit is refused before it can learn anything about a computer id.
    Store &store = business.store();
    checkAttemptsLeft(business, a.caller().address);
    // A nonzero answer from acquire refuses the request. The limiter is built in Business with 10
    // mails per hour.
    if (business.passwordMailsByAddress().acquire(a.caller().address) != 0)
        throw RemoteError(QStringLiteral("Bu adresten çok sayıda şifre maili istendi. "
                                         "Lütfen bir saat sonra tekrar deneyiniz."));
    const QString computerId = a.text(u"idsi");
    // Demo id 0 is passed here instead of demoUserId(), so in demo mode an unknown computer is not
    // taken as registered for the demo dealer.
    const bool known = store.lookupComputer(computerId, business.clientVersion(), 0).FVarmi;
    if (!known)
        business.failedAttempts().noteFailure(a.caller().address);
    // An unknown computer is answered as NoAddress. Its reply is then the same as that of a known
    // user without a mail address, namely mailvarmi 0 and false, so the answer does not tell
    // whether the computer exists.
    const PasswordReset result = known ? store.resetPassword(computerId) : PasswordReset::NoAddress;
    if (result == PasswordReset::LimitReached)
        throw RemoteError(QStringLiteral("Bu kullanıcıya bugün yeterince şifre maili "
                                         "gönderildi. Lütfen gelen kutunuzu kontrol ediniz "
                                         "ya da yarın tekrar deneyiniz."));
    const bool sent = result == PasswordReset::Mailed;
    // The same outcome is sent twice, as the integer mailvarmi and as the boolean result.
    reply.setInteger(u"mailvarmi", sent ? 1 : 0);
    reply.resultBoolean(sent);
}

void serverModuleCreate(Business &, const MethodArgs &, Wire::ReplyWriter &)
{
    // Always refuses. The message says this method is the server's own event and cannot be called
    // remotely.
    throw RemoteError(
        QStringLiteral("TServerMethods1.DSServerModuleCreate: sunucunun kendi olayıdır, uzaktan "
                       "çağrılamaz."));
}

// --- statement and its documents
void statement(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // reachableCustomer throws for a customer outside the caller's reach before the statement is
    // read.
    reply.resultTable(*business.store().statement(reachableCustomer(business, a, u"carino")));
}

// A period of the statement, opened by the balance carried from before it.
void statementBetween(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const int carino = reachableCustomer(business, a, u"carino");
    const QDate from = a.date(u"TARIH1");
    const QDate to = a.date(u"TARIH2");
    // Equal dates pass and give a one-day period. Only an end date before the start date is
    // refused.
    if (to < from)
        throw RemoteError(QStringLiteral("Bitiş tarihi başlangıç tarihinden önce olamaz."));
    reply.resultTable(*business.store().statementBetween(carino, from, to));
}

void statementHeader(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // Only the start date is read, so no date-order check is needed here.
    reply.resultTable(*business.store().statementHeader(reachableCustomer(business, a, u"carino"),
                                                        a.date(u"tarih1")));
}

void invoiceLines(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // The customer and the movement record each pass their own reach check, and the store gets
    // both numbers.
    const int carino = reachableCustomer(business, a, u"carino");
    reply.resultTable(
        *business.store().invoiceLines(carino, reachableRecord(business, a, CustomerRecord::Movement,
                                                               u"idnosu")));
}

void invoiceTotals(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    reply.resultTable(*business.store().invoiceTotals(
        reachableRecord(business, a, CustomerRecord::Movement, u"idnosu")));
}

void collectionEntries(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    reply.resultTable(*business.store().collectionEntries(
        reachableRecord(business, a, CustomerRecord::Movement, u"idnosu")));
}

void cardPaymentNumber(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // Answers the number of the card payment tied to the movement record, after the record's reach
    // check.
    reply.resultInteger(business.store().cardPaymentNumber(
        reachableRecord(business, a, CustomerRecord::Movement, u"idnosu")));
}

void cardReceipt(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // Checked as a CardPayment record. A number that does not exist passes the scope, so the
    // store's empty answer is turned into the refusal below.
    const int sirano = reachableRecord(business, a, CustomerRecord::CardPayment, u"sirano");
    const std::optional<CardPayment> payment = business.store().cardPayment(sirano);
    if (!payment)
        throw RemoteError(QStringLiteral("Sanal pos ödemesi bulunamadı (No: %1).").arg(sirano));
    const QByteArray pdf = cardReceiptPdf(business.company(), *payment);
    // The PDF's size goes out as boy next to the stream itself.
    reply.setInt64(u"boy", pdf.size());
    reply.resultStream(pdf);
}

// The balance the card-payment page offers to pay, "1234.56"; negative when in credit.
void balanceText(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    reply.resultString(business.store().balanceText(reachableCustomer(business, a, u"carino")));
}

void overdueWarning(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // Answers the store's text for the customer, after the same reach check as the other customer
    // methods.
    reply.resultString(business.store().overdueWarning(reachableCustomer(business, a, u"carino")));
}

// --- documents and files
void document(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const int sirano = a.integer(u"sirano");
    const std::optional<StoredDocument> doc = business.store().document(sirano);
    // A missing document number is refused with the number in the text. For a found document, the
    // size and the name are set before the stream.
    if (!doc)
        throw RemoteError(QStringLiteral("Belge bulunamadı (No: %1).").arg(sirano));
    reply.setInt64(u"size", doc->data.size());
    reply.setString(u"adi", doc->name);
    reply.resultStream(doc->data);
}

void sessionDocument(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // Only the throw of the session check matters; the customer it returns is dropped. After the
    // check, the reply is the same as that of BelgeIndir.
    Scope(business, a).sessionCustomer(a.session(u"bilgi"));
    document(business, a, reply);
}

// The one file of the download area: the client's installer.
void clientInstaller(Business &, const MethodArgs &, Wire::ReplyWriter &reply)
{
    // Whatever the arguments, the same demo script is sent, with its size in size.
    const QByteArray installer = demoInstaller();
    reply.setInt64(u"size", installer.size());
    reply.resultStream(installer);
}

void documents(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    // Takes no arguments and answers the store's whole document table.
    reply.resultTable(*business.store().documents());
}

// --- customers
// The staff's customer lists hold the customers of the caller.
void searchCustomers(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // The order is a staff check, then the session's user must be the caller, and only then does
    // listUser decide whose customers the search covers.
    const Scope scope(business, a);
    scope.requireStaff();
    const TSonucBilgisi &session = a.session(u"bil");
    scope.actingUser(session.FSirano);
    reply.resultTable(
        *business.store().searchCustomers(scope.listUser(&session), a.text(u"aranan")));
}

// sirano 0: the customer registered for the computer; otherwise that customer number.
void customerInfo(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // The scope is built before any branch, so a session that proves no user fails here whatever
    // sirano is.
    Store &store = business.store();
    const Scope scope(business, a);
    const int sirano = a.integer(u"sirano");
    QString computerId = a.text(u"_idsi");
    // A sirano above zero is checked for reach. A sirano of 0 or below falls back to the computer
    // id, which must be the signed-in computer unless the server takes calls without sessions. For
    // example, sirano 0 with another computer's _idsi is refused.
    if (sirano > 0) {
        scope.requireCustomer(sirano);
    } else if (!scope.unrestricted() && computerId != a.caller().computerId) {
        throw RemoteError(QStringLiteral("Yalnızca oturum açılan bilgisayarın cari "
                                         "bilgisi alınabilir."));
    }
    const std::optional<TMobilCariBilgisi> info = sirano > 0
                                                      ? store.customerInfo(sirano)
                                                      : store.customerInfoForComputer(computerId);
    // A customer that is not found gives a null record rather than an error.
    reply.resultRecord(info ? &*info : nullptr);
}

void customerList(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // Only staff may list customers. An unrestricted server lists as a bare user typed
    // SalesManagerUser, which per Scope's rules reaches all customers. Otherwise the list is
    // limited to the signed-in user's customers.
    const Scope scope(business, a);
    scope.requireStaff();
    UserInfo everyone;
    everyone.type = SalesManagerUser;
    const DataSetPtr rows = business.store().searchCustomers(scope.unrestricted() ? everyone
                                                                                  : scope.user(),
                                                             QString());
    // These ten fields become the keys of each JSON object, in this order, whatever other fields
    // the rows hold.
    const char *const fields[] = {"CARINO", "CARIKOD", "CARIADI", "SATICISI", "IL",
                                  "ILCE",   "TEL1",    "EMAIL",   "TLBAKIYE", "DURUM"};
    QJsonArray list;
    for (int row = 0; row < rows->rowCount(); ++row) {
        QJsonObject entry;
        for (const char *field : fields) {
            // The field index is looked up again for every row and field. The row values are then
            // converted through QJsonValue::fromVariant.
            const int c = rows->fieldIndex(QLatin1String(field));
            entry.insert(QLatin1String(field), QJsonValue::fromVariant(rows->value(row, c)));
        }
        list.append(entry);
    }
    reply.resultJsonArray(list);
}

// --- mail: into the outbox; the answer is the message's number
// Only for the caller's own computer: the mail goes out in its customer's name.
void requireOwnComputer(Business &business, const MethodArgs &a)
{
    // Unless the server takes calls without sessions, idsi must be the computer the caller signed
    // in from, since the mail goes out in that computer's customer's name.
    if (!Scope(business, a).unrestricted() && a.text(u"idsi") != a.caller().computerId)
        throw RemoteError(QStringLiteral("Mail yalnızca oturum açılan bilgisayar adına "
                                         "gönderilebilir."));
}

// The password-change request: the password asked for waits on the server, as a hash,
// for the distributor to approve; the mail only says that it waits.
void customerMail(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    Store &store = business.store();
    requireOwnComputer(business, a);
    const OutgoingMail m = mailFrom(a, "MailGonserCari");
    const QString password = a.text(u"sifre");
    // Without a password this is a plain mail: it is queued, and no change request is stored.
    if (password.isEmpty()) {
        reply.resultInteger(store.queueMail(m));
        return;
    }
    const Scope scope(business, a);
    // The user comes from the session. A server without sign-in uses the user the computer is
    // registered for instead.
    int userId = scope.user().id;
    // A server without sign-in: the user the computer is registered for.
    if (scope.unrestricted())
        userId = store.lookupComputer(m.computerId, 0, 0).FSirano;
    // A user id of 0 from either source refuses the request, so no change request is stored
    // without a user.
    if (userId == 0)
        throw RemoteError(QStringLiteral("Bu bilgisayar kayıtlı değil, mail gönderilemez."));
    reply.resultInteger(store.requestPasswordChange(userId, password, m));
}

void plainCustomerMail(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    requireOwnComputer(business, a);
    // The plain mail takes konu as its body. Otherwise its fields match customerMail.
    OutgoingMail m = mailFrom(a, "MailGonserCariNormal");
    m.body = a.text(u"konu");
    reply.resultInteger(business.store().queueMail(m));
}

// --- reports, for the distributor's staff
void report(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    Store &store = business.store();
    const Scope scope(business, a);
    // actingUser first makes sure idno is the caller's own user. That user must then exist, be
    // active and be staff.
    const std::optional<UserInfo> user = store.userById(scope.actingUser(a.integer(u"idno")));
    if (!user || !user->active || !isStaff(user->type))
        throw RemoteError(QStringLiteral("Raporları yalnızca satış personeli alabilir."));
    // The customer is checked only when one is given; carino 0 asks for all customers of the
    // representative.
    if (a.integer(u"carino") > 0)
        scope.requireCustomer(a.integer(u"carino"));
    // A representative's reports cover his own customers only.
    QString repName = a.text(u"saticiadi");
    // On a server with sessions, a sales representative's saticiadi is ignored and replaced by the
    // representative registered for the calling computer. Other staff may name any representative.
    if (!scope.unrestricted() && user->type == SalesRepUser)
        repName = store.lookupComputer(a.caller().computerId, 0, 0).FSaticiAdi;
    const QDate from = a.date(u"tarih1");
    const QDate to = a.date(u"tarih2");
    if (to < from)
        throw RemoteError(QStringLiteral("Bitiş tarihi başlangıç tarihinden önce olamaz."));
    // Dates are checked before the PDF is built, so a reversed range never reaches reportPdf.
    const QByteArray pdf = reportPdf(business, a.integer(u"raporno"), a.integer(u"carino"), repName,
                                     from, to);
    reply.setInt64(u"size", pdf.size());
    reply.resultStream(pdf);
}

// The staff's date-range reports: the same checks, one store query each.
using StaffReport = DataSetPtr (Store::*)(const UserInfo &, const QDate &, const QDate &);

// Each instantiation binds one Store member function, so every staff report shares the same checks
// in the same order: staff, then the session record, then listUser.
template<StaffReport report>
void staffReport(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const Scope scope(business, a);
    scope.requireStaff();
    const TSonucBilgisi &session = a.session(u"bilgi");
    scope.sessionCustomer(session);
    // The selected member function is called on the store with the list user and both dates read
    // from the arguments.
    reply.resultTable(*(business.store().*report)(scope.listUser(&session), a.date(u"tarih1"),
                                                  a.date(u"tarih2")));
}

// Maps each server-method name to its handler. More than one name may share a handler, as
// DosyaListesi and DosyaListesi2 do. businessHandlers asserts that each name is a known server
// method.
constexpr MethodEntry methods[] = {
    {"BuyukGetir", lookupComputer},
    {"CikisGonder", signOut},
    {"SifremiUnuttum", forgottenPassword},
    {"DSServerModuleCreate", serverModuleCreate},
    {"CariEkstreVer", statement},
    {"CariEkstreVer2", statementBetween},
    {"CariEkstreVer2Baslik", statementHeader},
    {"FaturaGetir", invoiceLines},
    {"FaturaAltGetir", invoiceTotals},
    {"Tahsilat", collectionEntries},
    {"SanalposSiranoVer", cardPaymentNumber},
    {"SAnalPosPdfVer", cardReceipt},
    {"CariDurumVer", balanceText},
    {"CariVadeGunGecmismiBul", overdueWarning},
    {"BelgeIndir", document},
    {"BelgeIndir2", sessionDocument},
    {"DosyaIndir", clientInstaller},
    {"DosyaListesi", documents},
    {"DosyaListesi2", documents},
    {"CariAra", searchCustomers},
    {"MobilCariBilgisiGetir", customerInfo},
    {"CarileriVer", customerList},
    {"MailGonserCari", customerMail},
    {"MailGonserCariNormal", plainCustomerMail},
    {"RaporGetir", report},
    {"RaporAlinanSiparisler", staffReport<&Store::receivedOrdersReport>},
    {"RaporEnCokSatilanStoklar", staffReport<&Store::bestSellersReport>},
};

} // namespace

// The span refers to the namespace-scope constexpr table, which lives for the whole run.
std::span<const MethodEntry> accountMethods()
{
    return methods;
}

} // namespace Mervak::Server
