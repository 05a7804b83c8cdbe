// SPDX-License-Identifier: LicenseRef-Mervak
#include "handlers/handlers_p.h"

namespace Mervak::Server {

namespace {

// The discounts of a basket line: the one-discount methods and their "2" variants with four.
enum class Discounts { One, Four };

// The session record and the customer and user numbers of the call must all be the
// caller's own or within his reach.
BasketLineRequest basketLine(const Scope &scope, const MethodArgs &a, Discounts discounts)
{
    // Only this call's checks matter here. The customer it returns is dropped, and the line's
    // customer comes from "carino", which is checked next.
    scope.sessionCustomer(a.session(u"bilgim"));
    BasketLineRequest line;
    line.carino = a.integer(u"carino");
    scope.requireCustomer(line.carino);
    line.stokno = a.integer(u"stokno");
    line.quantity = a.real(u"miktar");
    line.unitPrice = a.real(u"fiyat");
    if (discounts == Discounts::Four)
        line.rates = {a.real(u"ind1"), a.real(u"ind2"), a.real(u"ind3"), a.real(u"ind4")};
    else
        line.rates = {a.real(u"indirim"), 0, 0, 0};
    // What actingUser returns is stored as the line's user, not the raw "verenid" number.
    line.userId = scope.actingUser(a.integer(u"verenid"));
    return line;
}

BalanceRequest balanceRequest(const Scope &scope, const MethodArgs &a)
{
    // Customer and user both come from session record "k". Only the stock number, the line numbers
    // and the amounts are read as separate parameters.
    const TSonucBilgisi &session = a.session(u"k");
    BalanceRequest request;
    request.carino = scope.sessionCustomer(session);
    request.userId = scope.actingUser(session.FSirano);
    request.stokno = a.integer(u"stokno");
    request.basketLineNo = a.integer(u"sepetsirano");
    request.orderLineNo = a.integer(u"siparissirano");
    request.quantity = a.real(u"Adet");
    request.balance = a.real(u"Bakiye");
    return request;
}

void basket(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // The number reachableCustomer returns, not the raw parameter, selects whose basket is read.
    reply.resultTable(*business.store().basket(reachableCustomer(business, a, u"carino")));
}

void basketRecords(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // The returned number is ignored. "carino" is read again from the arguments, which holds the
    // same value.
    reachableCustomer(business, a, u"carino");
    const TMobilSepetler lines = business.store().basketRecords(a.integer(u"carino"));
    reply.resultRecord(&lines);
}

// The line's price and discounts are the distributor's: what the client sends is used
// only when staff set them. Success is 1.
template<Discounts discounts>
void addToBasket(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // A new Scope is built per call. basketLine runs all checks before the store is touched.
    business.store().addToBasket(basketLine(Scope(business, a), a, discounts));
    reply.resultInteger(1);
}

template<Discounts discounts>
void updateBasketLine(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const Scope scope(business, a);
    // The line is built and checked first, so an update passes the same session, customer and user
    // checks as an add before its line number is read.
    BasketLineRequest line = basketLine(scope, a, discounts);
    line.lineNo = a.integer(u"_sepetsirano");
    // The line number gets its own record check on top of the customer check. Without it, a
    // reachable customer could name any line number.
    scope.requireRecord(CustomerRecord::BasketLine, line.lineNo);
    business.store().updateBasketLine(line);
    reply.resultInteger(1);
}

// 1 when the line was deleted, 0 when there was no such line.
void deleteBasketLine(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const Scope scope(business, a);
    const TSonucBilgisi &session = a.session(u"bilgi");
    const int carino = scope.sessionCustomer(session);
    // "satirno" is read twice, once for the check and once for the delete, and both reads return
    // the same argument.
    scope.requireRecord(CustomerRecord::BasketLine, a.integer(u"satirno"));
    const bool deleted = business.store().deleteBasketLine(carino, a.integer(u"satirno"),
                                                           a.text(u"aciklamam"), session.FSirano);
    reply.resultInteger(deleted ? 1 : 0);
}

// The number of lines deleted.
void clearBasket(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const TSonucBilgisi &session = a.session(u"bilgi");
    // The basket to clear belongs to the session's customer. No separate customer parameter is
    // read or checked.
    const int carino = Scope(business, a).sessionCustomer(session);
    reply.resultInteger(business.store().clearBasket(carino, session.FSirano));
}

// No result is written; the reply writer goes unused. The record check runs before the selection
// is stored.
void setBasketSelection(Business &business, const MethodArgs &a, Wire::ReplyWriter &)
{
    Scope(business, a).requireRecord(CustomerRecord::BasketLine, a.integer(u"sirano"));
    business.store().setBasketSelection(a.integer(u"sirano"), a.integer(u"secim"));
}

void deliveryTypes(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    reply.resultTable(*business.store().deliveryTypes());
}

void cargoTypes(Business &business, const MethodArgs &, Wire::ReplyWriter &reply)
{
    reply.resultTable(*business.store().cargoTypes());
}

void cargoCompanies(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // "gn" goes to the store unchanged.
    reply.resultTable(*business.store().cargoCompanies(a.integer(u"gn")));
}

// True when an order was stored; false when no basket line was ticked.
void placeOrder(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const Scope scope(business, a);
    // A session record must be present, but the order's customer is "_carino", checked on its own
    // in the next steps.
    scope.sessionCustomer(a.session(u"BB"));
    OrderRequest order;
    order.carino = a.integer(u"_carino");
    scope.requireCustomer(order.carino);
    order.deliveryTypeId = a.integer(u"_teslim");
    order.cargoTypeId = a.integer(u"_kargo");
    order.message = a.text(u"_aciklama");
    order.userId = scope.actingUser(a.integer(u"_verenid"));
    order.cargoCompanyId = a.integer(u"_kargoyeni");
    // A positive number means an order was stored. Anything else gives false and adds no
    // "siparisno" member.
    const int orderNo = business.store().placeOrder(order);
    // The signature has no place for the number; it goes beside the result.
    if (orderNo > 0)
        reply.addMember("siparisno", orderNo);
    reply.resultBoolean(orderNo > 0);
}

void placeMobileOrder(Business &, const MethodArgs &, Wire::ReplyWriter &)
{
    // Every call to this method is refused, with a message pointing the client to SiparisKaydet.
    throw RemoteError(QStringLiteral(
        "TServerMethods1.MobilSiparisKaydet: siparişler bu sunucuda SiparisKaydet ile "
        "kaydedilir."));
}

// Empty when the customer's orders are taken, otherwise the reason why not.
void orderRefusal(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // The store's text is returned unchanged, so an empty string means orders are taken.
    reply.resultString(business.store().orderRefusal(reachableCustomer(business, a, u"carino")));
}

void orders(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    reply.resultTable(*business.store().orders(reachableCustomer(business, a, u"carino")));
}

void orderLines(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const int carino = reachableCustomer(business, a, u"carino");
    // The order number gets a record check after the customer check, and both run before the store
    // is asked.
    Scope(business, a).requireRecord(CustomerRecord::Order, a.integer(u"idnosu"));
    reply.resultTable(*business.store().orderLines(carino, a.integer(u"idnosu")));
}

// Customer 0: the order is found by its number alone.
void orderFooter(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const Scope scope(business, a);
    // With customer 0 the customer check is skipped. The record check on "siranosu" still runs,
    // and the store receives 0.
    if (a.integer(u"carino") != 0)
        scope.requireCustomer(a.integer(u"carino"));
    scope.requireRecord(CustomerRecord::Order, a.integer(u"siranosu"));
    const TSiparisDipAyrinti footer = business.store().orderFooter(a.integer(u"carino"),
                                                                   a.integer(u"siranosu"));
    reply.resultRecord(&footer);
}

// Stock number 0: every order line of the customer.
void orderMovements(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    reply.resultTable(*business.store().orderMovements(reachableCustomer(business, a, u"carino"),
                                                       a.integer(u"stokno")));
}

// --- sales staff: customers by state, within the user's customers
// The lists are those of the caller; the record's user must be him.
UserInfo staffUser(Business &business, const MethodArgs &a)
{
    const Scope scope(business, a);
    scope.requireStaff();
    const TSonucBilgisi &session = a.session(u"bil");
    // The returned user is dropped; this call only has to pass. listUser then receives the session
    // record itself.
    scope.actingUser(session.FSirano);
    return scope.listUser(&session);
}

void customersWithBasket(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // The count the store returns for the staff user is sent as the integer result.
    reply.resultInteger(business.store().customersWithBasket(staffUser(business, a)));
}

void customersByState(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // "n" picks the state and goes to the store unchanged.
    reply.resultTable(*business.store().customersByState(staffUser(business, a), a.integer(u"n")));
}

void orderStateCounts(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const TTusSonuclari counts = business.store().orderStateCounts(staffUser(business, a));
    reply.resultRecord(&counts);
}

// --- open balances; the changes answer 1
void openBalances(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    reply.resultTable(*business.store().openBalances(reachableCustomer(business, a, u"carino")));
}

void deleteBalance(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    // balanceRequest takes customer and user from session "k", so the caller cannot name another
    // customer here.
    business.store().deleteBalance(balanceRequest(Scope(business, a), a));
    reply.resultInteger(1);
}

void changeBalance(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    business.store().changeBalance(balanceRequest(Scope(business, a), a));
    reply.resultInteger(1);
}

void changeBalancePrice(Business &business, const MethodArgs &a, Wire::ReplyWriter &reply)
{
    const Scope scope(business, a);
    // The staff check runs before the shared request is built. Price and discount exist only in
    // this variant and are added on top.
    scope.requireStaff();
    BalanceRequest request = balanceRequest(scope, a);
    request.unitPrice = a.real(u"fiyat");
    request.discount = a.real(u"ind");
    business.store().changeBalancePrice(request);
    reply.resultInteger(1);
}

// Each variant name has its own line, often pointing to the same function. The template arguments
// fix one or four discounts per name when the program is built.
constexpr MethodEntry methods[] = {
    {"SepetVer2", basket},
    {"SepetVer", basket},
    {"SepetMobilVer", basketRecords},
    {"SepetEkle2", addToBasket<Discounts::Four>},
    {"SepetEkle", addToBasket<Discounts::One>},
    {"SepetGuncelle2", updateBasketLine<Discounts::Four>},
    {"SepetGuncelle", updateBasketLine<Discounts::One>},
    {"SepetSatirSil", deleteBasketLine},
    {"SepetHepsiniSil", clearBasket},
    {"SepetSecimGuncelle", setBasketSelection},
    {"TeslimVer", deliveryTypes},
    {"KargoVer", cargoTypes},
    {"KargolarVer", cargoCompanies},
    {"SiparisKaydet", placeOrder},
    {"MobilSiparisKaydet", placeMobileOrder},
    {"SiparisAlinirmi", orderRefusal},
    {"OncekiSiparisler", orders},
    {"OncekiSiparisler2", orders},
    {"Oncekiler", orders},
    {"SiparisAyrintisi2", orderLines},
    {"SiparisAyrintisi", orderLines},
    {"SiparisAytintisiDip", orderFooter},
    {"TumSiparislerVer", orderMovements},
    {"SepetSayisi", customersWithBasket},
    {"CariSepetVer", customersByState},
    {"TusSonuclariVer", orderStateCounts},
    {"BakiyelerVer2", openBalances},
    {"BakiyelerVer", openBalances},
    {"BakiyeDuzenle", deleteBalance},
    {"BakiyeDegistir", changeBalance},
    {"BakiyeFiyatDegistir", changeBalancePrice},
};

} // namespace

std::span<const MethodEntry> orderMethods()
{
    // Returns a span over this file's static table, which lives as long as the program.
    return methods;
}

} // namespace Mervak::Server
