// SPDX-License-Identifier: LicenseRef-Mervak
#include "handlers/handlers_p.h"

namespace Mervak::Server {

namespace {

void scrollingText(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    reply.resultString(business.store().scrollingText());
}

// Slot 1: header (GIF), 2: upper (GIF), 3: lower (Windows bitmap). Size 0: no banner.
template<int slot>
void banner(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    // The slot is a template argument, so each table line below fixes one slot.
    const QByteArray picture = business.store().banner(slot);
    // The size is sent as member "size" beside the result. An empty picture gives size 0 and a
    // null stream rather than an empty one.
    reply.setInt64(u"size", picture.size());
    reply.resultStream(picture.isEmpty() ? std::nullopt : std::optional<QByteArray>(picture));
}

// One row read by position: basket lines, new items, campaign items, announcements, the
// quantity still to be delivered on open orders, and last the number of those open lines
// (a client that knows only the first five reads past it).
void balloons(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // The customer comes from session record "bil", not from a customer parameter.
    const BalloonCounts counts = business.store().balloons(
        Scope(business, a).sessionCustomer(a.session(u"bil")));
    // The table is built by hand because clients read it by position. A new column can only go at
    // the end, after BAKIYESATIR, or older clients would read the wrong values.
    DataSet table;
    table.addField(QStringLiteral("SEPET"), FieldType::Integer);
    table.addField(QStringLiteral("YENI"), FieldType::Integer);
    table.addField(QStringLiteral("KAMPANYA"), FieldType::Integer);
    table.addField(QStringLiteral("DUYURU"), FieldType::Integer);
    table.addField(QStringLiteral("BAKIYE"), FieldType::Float);
    table.addField(QStringLiteral("BAKIYESATIR"), FieldType::Integer);
    table.open();
    const int row = table.appendRow();
    // Column indexes 0 to 5 follow the order of the addField calls above.
    table.setInt(row, 0, counts.basketLines);
    table.setInt(row, 1, counts.newItems);
    table.setInt(row, 2, counts.campaignItems);
    table.setInt(row, 3, counts.announcements);
    table.setDouble(row, 4, counts.openBalance);
    table.setInt(row, 5, counts.openBalanceLines);
    reply.resultTable(table);
}

void balloonValues(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // Unlike balloons, the customer is the "carino" parameter, checked with requireCustomer
    // instead of being taken from a session.
    const int carino = a.integer(u"carino");
    Scope(business, a).requireCustomer(carino);
    const BalloonCounts counts = business.store().balloons(carino);
    reply.setInteger(u"sepet", counts.basketLines);
    reply.setInteger(u"yenistok", counts.newItems);
    reply.setInteger(u"kampnayali", counts.campaignItems);
    reply.setInteger(u"duyuru", counts.announcements);
    // The open balance is cut to an int, so 12.75 is sent as 12. This reply also carries the
    // document count, which the table form does not have.
    reply.setInteger(u"Bakiye", int(counts.openBalance));
    reply.setInteger(u"dosya", counts.documents);
    reply.resultInteger(1);
}

void announcementScreens(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    TAcilisEkranlariki screens;
    // The same store call feeds two record types: false here fills FEkranlar, and true in
    // advertScreens fills FItems.
    screens.FEkranlar = business.store().announcements(false);
    reply.resultRecord(&screens);
}

void advertScreens(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    TAcilisEkranlar adverts;
    adverts.FItems = business.store().announcements(true);
    reply.resultRecord(&adverts);
}

void advertCount(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    reply.resultInteger(business.store().advertCount());
}

void advertScreen(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // "sira" goes to the store unchanged.
    const TAcilisEkran advert = business.store().advert(a.integer(u"sira"));
    reply.resultRecord(&advert);
}

void announcementTable(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    reply.resultTable(*business.store().announcementTable(false));
}

void advertTable(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    reply.resultTable(*business.store().announcementTable(true));
}

// DuyuruVer and DuyuruVer2 share one handler. The three banner names differ only in slot.
constexpr MethodEntry methods[] = {
    {"KayanYaziGetir", scrollingText},
    {"BannerResimVer", banner<1>},
    {"BannerResimVer2", banner<2>},
    {"BannerResimVer3", banner<3>},
    {"BalonGetir", balloons},
    {"BalonGetir2", balloonValues},
    {"AcilisEkranlarVer2", announcementScreens},
    {"AcilisEkranlarVer", advertScreens},
    {"AcilisReklamAdet", advertCount},
    {"AcilisREklamVer", advertScreen},
    {"DuyuruVer", announcementTable},
    {"DuyuruVer2", announcementTable},
    {"AcilisEkranlariVerData", advertTable},
};

} // namespace

std::span<const MethodEntry> promotionMethods()
{
    // Returns a span over this file's static table.
    return methods;
}

} // namespace Mervak::Server
