// SPDX-License-Identifier: LicenseRef-Mervak
#include "handlers/handlers_p.h"

#include "documents/artwork.h"
#include "documents/csvtable.h"
#include "remote/hextext.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

namespace Mervak::Server {

namespace {

// A smaller copy of an item picture, for lists.
QByteArray thumbnail(const QByteArray &jpeg)
{
    QImage image;
    // Bytes that do not decode as JPEG give an empty thumbnail rather than an error.
    if (!image.loadFromData(jpeg, "JPG"))
        return QByteArray();
    // Fits the picture within 120 by 90 while keeping its proportions. For example, 800 by 600
    // becomes 120 by 90, and 400 by 100 becomes 120 by 30.
    return jpegBytes(image.scaled(QSize(120, 90), Qt::KeepAspectRatio, Qt::SmoothTransformation),
                     75);
}

// The customer whose prices a search shows: the session record's, within reach.
int pricedCustomer(Business &business, const MethodArgs &a)
{
    // sessionCustomer both checks the session record and returns its customer, whose prices the
    // search then shows.
    return Scope(business, a).sessionCustomer(a.session(u"bilgi"));
}

// The firm-named variants of the search answer the same catalogue for the session's
// customer.
void searchStock(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    StockQuery query;
    query.text = a.text(u"kod");
    // Only the search text is set; every other query field keeps its default.
    reply.resultTable(business.store().searchStock(query, pricedCustomer(business, a)));
}

void searchStockForCustomer(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    bool ok = false;
    const QString text = a.text(u"carino").trimmed();
    // carino arrives as text. Blank text means customer 0, which is searched without a reach
    // check. For example, " 42 " becomes 42, and "abc" is refused below.
    const int carino = text.isEmpty() ? 0 : text.toInt(&ok);
    if (!text.isEmpty() && !ok)
        throw RemoteError(QStringLiteral("Geçersiz cari numarası: %1").arg(text));
    // Any nonzero number, negative ones included, goes through the reach check.
    if (carino != 0)
        Scope(business, a).requireCustomer(carino);
    StockQuery query;
    query.text = a.text(u"kod");
    reply.resultTable(business.store().searchStock(query, carino));
}

void searchStockFiltered(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    StockQuery query;
    query.text = a.text(u"kod");
    query.department = a.text(u"_deparman");
    query.mainGroup = a.text(u"_anagrup");
    query.subGroup = a.text(u"_altgrup");
    query.campaignOnly = a.flag(u"_kampanya");
    query.newOnly = a.flag(u"_yeni");
    query.inStockOnly = a.flag(u"_var");
    query.withPictureOnly = a.flag(u"_resim");
    // The department and group texts and the four flags narrow the same search that searchStock
    // runs.
    reply.resultTable(business.store().searchStock(query, pricedCustomer(business, a)));
}

// Without a customer: list prices only.
void searchStockListPrices(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    StockQuery query;
    query.text = a.text(u"s");
    // Customer 0 is passed with no scope check, so only list prices are shown.
    reply.resultTable(business.store().searchStock(query, 0));
}

void stockRecord(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // The item is priced for the session's customer, after the same check as the searches.
    const TMobilStok item = business.store().stockRecord(a.integer(u"stokno"),
                                                         pricedCustomer(business, a));
    reply.resultRecord(&item);
}

// neresi: the first row (0-based), nekadar: how many rows (0 or less: all).
void stockRecords(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    StockQuery query;
    query.text = a.text(u"kod");
    // A negative start is clamped to 0, and a limit of 0 or less becomes -1. For example, neresi
    // -5 with nekadar 0 gives offset 0 and all rows.
    query.offset = qMax(0, a.integer(u"neresi"));
    query.limit = a.integer(u"nekadar") > 0 ? a.integer(u"nekadar") : -1;
    const TMobilStoklar list = business.store().stockRecords(query, pricedCustomer(business, a),
                                                             nullptr);
    reply.resultRecord(&list);
}

// The stepwise search pages with ilk (0-based) and Adet; kalan tells whether more rows
// follow, toplam how many match.
void stockRecordsStepwise(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    StockQuery query;
    query.text = a.text(u"kod");
    query.offset = qMax(0, a.integer(u"ilk"));
    query.limit = a.integer(u"Adet") > 0 ? a.integer(u"Adet") : -1;
    int total = 0;
    // Only this variant asks the store for the total count; stockRecords passes nullptr for it.
    const TMobilStoklar list = business.store().stockRecords(query, pricedCustomer(business, a),
                                                             &total);
    // kalan is true while rows remain after this page. With 35 matches, ilk 20 and Adet 10 return
    // 10 rows, and 30 < 35 gives true. ilk 30 returns 5 rows, and 35 < 35 gives false.
    reply.setBoolean(u"kalan", query.offset + list.Count() < total);
    reply.setInteger(u"toplam", total);
    reply.resultRecord(&list);
}

void searchNotice(Business &, const MethodArgs &, Wire::ReplyWriter &)
{
    // Always refuses. The message says this server does not record search notices.
    throw RemoteError(QStringLiteral(
        "TServerMethods1.AramaGonderAl: bu sunucu arama bildirimlerini kaydetmiyor."));
}

void newItems(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    reply.resultTable(business.store().newItems(reachableCustomer(business, a, u"carino")));
}

void campaignItems(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // Reads the customer from the parameter cario and checks its reach like newItems.
    reply.resultTable(business.store().campaignItems(reachableCustomer(business, a, u"cario")));
}

void departments(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    reply.resultTable(*business.store().departments());
}

// The group lists as text: one name per line.
void departmentNames(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    // Only the first column of each department row is used. An empty list gives an empty string.
    const DataSetPtr list = business.store().departments();
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->stringAt(row, 0);
    // The names are joined with CR LF, the same separator the group lists below use.
    reply.resultString(names.join(QStringLiteral("\r\n")));
}

void mainGroups(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    reply.resultString(business.store().mainGroups().join(QStringLiteral("\r\n")));
}

void subGroups(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    reply.resultString(business.store().subGroups(a.text(u"anagrup")).join(QStringLiteral("\r\n")));
}

void pictureStream(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const QByteArray jpeg = business.store().itemPicture(a.integer(u"stokno"));
    reply.setInt64(u"boy", jpeg.size());
    // A missing picture sends no stream at all, with boy 0, rather than an empty one.
    reply.resultStream(jpeg.isEmpty() ? std::nullopt : std::optional<QByteArray>(jpeg));
}

// The picture as an array of byte values.
void pictureByteArray(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const QByteArray jpeg = business.store().itemPicture(a.integer(u"stokno"));
    QJsonArray bytes;
    // The cast through quint8 gives byte values 0 to 255; plain char would make bytes above 127
    // negative.
    for (const char byte : jpeg)
        bytes.append(int(quint8(byte)));
    reply.setInt64(u"boy", jpeg.size());
    reply.resultJsonArray(bytes);
}

// The pictures as hexadecimal text, like the pictures of the announcements.
void pictureHex(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const QByteArray jpeg = business.store().itemPicture(a.integer(u"stokno"));
    // The size is sent as int, unlike the 64-bit boy of the other picture methods.
    reply.setInteger(u"boy", int(jpeg.size()));
    reply.resultString(bytesToHex(jpeg));
}

void thumbnailHex(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const QByteArray jpeg = business.store().itemPicture(a.integer(u"stokno"));
    // Without a picture the answer is an empty string. A picture that does not decode gives an
    // empty thumbnail, whose hex text is also empty.
    reply.resultString(jpeg.isEmpty() ? QString() : bytesToHex(thumbnail(jpeg)));
}

// Pictures are always served by the web side at /resim/<stokno>.jpg; the call only
// checks that the item exists.
void pictureAddress(Business &business, const MethodArgs &a, Wire::ReplyWriter &)
{
    // The record is discarded, and nothing is written to the reply here.
    business.store().stockRecord(a.integer(u"stokno"), 0);
}

void exchangeRates(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    const ExchangeRates rates = business.store().exchangeRates();
    reply.setDouble(u"usd", rates.usd);
    reply.setDouble(u"eur", rates.eur);
    // The rates travel in the named outputs usd and eur; the result itself is always 1.
    reply.resultInteger(1);
}

void priceList(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    // The whole price list goes out as one CSV stream, with no customer pricing and no scope
    // check.
    reply.resultStream(csvTable(*business.store().priceList()));
}

// Several names share a handler. The seven search names all run searchStock, and four names each
// run newItems and campaignItems.
constexpr MethodEntry methods[] = {
    {"StokAraGetir", searchStock},
    {"StokAraYaldor", searchStock},
    {"StokAraSamvo", searchStock},
    {"StokAraBrenik", searchStock},
    {"StokAraBrenik2", searchStock},
    {"Korvaldin", searchStock},
    {"FermozStokAraGetir", searchStock},
    {"StokAra", searchStockForCustomer},
    {"StokAraGetirQRV", searchStockFiltered},
    {"SamvodeAra", searchStockListPrices},
    {"MobilStokNoAra", stockRecord},
    {"MobilStokara", stockRecords},
    {"MobilStokaraAdimli", stockRecordsStepwise},
    {"AramaGonderAl", searchNotice},
    {"YenilerVer2", newItems},
    {"YenilerVer", newItems},
    {"SamvoYenilerVer", newItems},
    {"YenilerVerMobile", newItems},
    {"KampanyaliVer2", campaignItems},
    {"KampanyaliVer", campaignItems},
    {"SamvoKampanyaliVer", campaignItems},
    {"KampanyaliVermMobil", campaignItems},
    {"DepartmanlariGetir", departments},
    {"DepartmanlariVer", departmentNames},
    {"AnaGrupVer", mainGroups},
    {"AltGrupVer", subGroups},
    {"ResimVer5", pictureStream},
    {"ResimVer6", pictureByteArray},
    {"BuyukResimVer", pictureHex},
    {"KucukResimVer", thumbnailHex},
    {"HttpResimVer", pictureAddress},
    {"KurlariAl", exchangeRates},
    {"PandelorVer", priceList},
};

} // namespace

// The span refers to the namespace-scope constexpr table, which lives for the whole run.
std::span<const MethodEntry> catalogueMethods()
{
    return methods;
}

} // namespace Mervak::Server
