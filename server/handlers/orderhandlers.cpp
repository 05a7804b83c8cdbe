// SPDX-License-Identifier: LicenseRef-Mervak
#include "handlers/handlers_p.h"

namespace Mervak::Server {

namespace {

// The session record and the customer and user numbers of the call must all be the
// caller's own or within his reach.
BasketLineRequest basketLine(const Scope &scope, const MethodArgs &a, bool fourDiscounts)
{
    scope.sessionCustomer(a.session(u"bilgim"));
    BasketLineRequest line;
    line.carino = a.integer(u"carino");
    scope.requireCustomer(line.carino);
    line.stokno = a.integer(u"stokno");
    line.quantity = a.real(u"miktar");
    line.unitPrice = a.real(u"fiyat");
    if (fourDiscounts)
        line.rates = {a.real(u"ind1"), a.real(u"ind2"), a.real(u"ind3"), a.real(u"ind4")};
    else
        line.rates = {a.real(u"indirim"), 0, 0, 0};
    line.userId = scope.actingUser(a.integer(u"verenid"));
    return line;
}

BalanceRequest balanceRequest(const Scope &scope, const MethodArgs &a)
{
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

} // namespace

void addOrderHandlers(Registrar &r, Business &business)
{
    Store &store = business.store();

    // --- basket
    // A customer number of a call must be within the caller's reach.
    auto customer = [&business](const MethodArgs &a, QStringView name) {
        const int carino = a.integer(name);
        Scope(business, a).requireCustomer(carino);
        return carino;
    };

    r.add({"SepetVer2", "SepetVer"},
          [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
              reply.resultTable(*store.basket(customer(a, u"carino")));
          });
    r.add("SepetMobilVer", [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
        customer(a, u"carino");
        const TMobilSepetler lines = store.basketRecords(a.integer(u"carino"));
        reply.resultRecord(&lines);
    });

    // The line's price and discounts are the distributor's: what the client sends is used
    // only when staff set them. Success is 1.
    r.add("SepetEkle2", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        store.addToBasket(basketLine(Scope(business, a), a, true));
        reply.resultInteger(1);
    });
    r.add("SepetEkle", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        store.addToBasket(basketLine(Scope(business, a), a, false));
        reply.resultInteger(1);
    });
    r.add("SepetGuncelle2", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const Scope scope(business, a);
        BasketLineRequest line = basketLine(scope, a, true);
        line.lineNo = a.integer(u"_sepetsirano");
        scope.requireRecord(CustomerRecord::BasketLine, line.lineNo);
        store.updateBasketLine(line);
        reply.resultInteger(1);
    });
    r.add("SepetGuncelle", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const Scope scope(business, a);
        BasketLineRequest line = basketLine(scope, a, false);
        line.lineNo = a.integer(u"_sepetsirano");
        scope.requireRecord(CustomerRecord::BasketLine, line.lineNo);
        store.updateBasketLine(line);
        reply.resultInteger(1);
    });
    // 1 when the line was deleted, 0 when there was no such line.
    r.add("SepetSatirSil", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const Scope scope(business, a);
        const TSonucBilgisi &session = a.session(u"bilgi");
        const int carino = scope.sessionCustomer(session);
        scope.requireRecord(CustomerRecord::BasketLine, a.integer(u"satirno"));
        const bool deleted = store.deleteBasketLine(carino, a.integer(u"satirno"),
                                                    a.text(u"aciklamam"), session.FSirano);
        reply.resultInteger(deleted ? 1 : 0);
    });
    // The number of lines deleted.
    r.add("SepetHepsiniSil", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const TSonucBilgisi &session = a.session(u"bilgi");
        const int carino = Scope(business, a).sessionCustomer(session);
        reply.resultInteger(store.clearBasket(carino, session.FSirano));
    });
    r.add("SepetSecimGuncelle", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &) {
        Scope(business, a).requireRecord(CustomerRecord::BasketLine, a.integer(u"sirano"));
        store.setBasketSelection(a.integer(u"sirano"), a.integer(u"secim"));
    });

    // --- order
    r.add("TeslimVer", [&store](const MethodArgs &, Wire::ReplyWriter &reply) {
        reply.resultTable(*store.deliveryTypes());
    });
    r.add("KargoVer", [&store](const MethodArgs &, Wire::ReplyWriter &reply) {
        reply.resultTable(*store.cargoTypes());
    });
    r.add("KargolarVer", [&store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultTable(*store.cargoCompanies(a.integer(u"gn")));
    });
    // True when an order was stored; false when no basket line was ticked.
    r.add("SiparisKaydet", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const Scope scope(business, a);
        scope.sessionCustomer(a.session(u"BB"));
        OrderRequest order;
        order.carino = a.integer(u"_carino");
        scope.requireCustomer(order.carino);
        order.deliveryTypeId = a.integer(u"_teslim");
        order.cargoTypeId = a.integer(u"_kargo");
        order.message = a.text(u"_aciklama");
        order.userId = scope.actingUser(a.integer(u"_verenid"));
        order.cargoCompanyId = a.integer(u"_kargoyeni");
        const int orderNo = store.placeOrder(order);
        // The signature has no place for the number; it goes beside the result.
        if (orderNo > 0)
            reply.addMember("siparisno", orderNo);
        reply.resultBoolean(orderNo > 0);
    });
    r.add("MobilSiparisKaydet", [](const MethodArgs &, Wire::ReplyWriter &) {
        throw RemoteError(QStringLiteral(
            "TServerMethods1.MobilSiparisKaydet: siparişler bu sunucuda SiparisKaydet ile "
            "kaydedilir."));
    });
    // Empty when the customer's orders are taken, otherwise the reason why not.
    r.add("SiparisAlinirmi", [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultString(store.orderRefusal(customer(a, u"carino")));
    });

    // --- earlier orders
    r.add({"OncekiSiparisler", "OncekiSiparisler2", "Oncekiler"},
          [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
              reply.resultTable(*store.orders(customer(a, u"carino")));
          });
    r.add({"SiparisAyrintisi2", "SiparisAyrintisi"},
          [&business, &store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
              const int carino = customer(a, u"carino");
              Scope(business, a).requireRecord(CustomerRecord::Order, a.integer(u"idnosu"));
              reply.resultTable(*store.orderLines(carino, a.integer(u"idnosu")));
          });
    // Customer 0: the order is found by its number alone.
    r.add("SiparisAytintisiDip", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const Scope scope(business, a);
        if (a.integer(u"carino") != 0)
            scope.requireCustomer(a.integer(u"carino"));
        scope.requireRecord(CustomerRecord::Order, a.integer(u"siranosu"));
        const TSiparisDipAyrinti footer = store.orderFooter(a.integer(u"carino"),
                                                            a.integer(u"siranosu"));
        reply.resultRecord(&footer);
    });
    // Stock number 0: every order line of the customer.
    r.add("TumSiparislerVer", [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultTable(*store.orderMovements(customer(a, u"carino"), a.integer(u"stokno")));
    });

    // --- sales staff: customers by state, within the user's customers
    // The lists are those of the caller; the record's user must be him.
    auto staffUser = [&business](const MethodArgs &a) {
        const Scope scope(business, a);
        scope.requireStaff();
        const TSonucBilgisi &session = a.session(u"bil");
        scope.actingUser(session.FSirano);
        return scope.listUser(&session);
    };
    r.add("SepetSayisi", [&store, staffUser](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultInteger(store.customersWithBasket(staffUser(a)));
    });
    r.add("CariSepetVer", [&store, staffUser](const MethodArgs &a, Wire::ReplyWriter &reply) {
        reply.resultTable(*store.customersByState(staffUser(a), a.integer(u"n")));
    });
    r.add("TusSonuclariVer", [&store, staffUser](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const TTusSonuclari counts = store.orderStateCounts(staffUser(a));
        reply.resultRecord(&counts);
    });

    // --- open balances; the changes answer 1
    r.add({"BakiyelerVer2", "BakiyelerVer"},
          [&store, customer](const MethodArgs &a, Wire::ReplyWriter &reply) {
              reply.resultTable(*store.openBalances(customer(a, u"carino")));
          });
    r.add("BakiyeDuzenle", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        store.deleteBalance(balanceRequest(Scope(business, a), a));
        reply.resultInteger(1);
    });
    r.add("BakiyeDegistir", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        store.changeBalance(balanceRequest(Scope(business, a), a));
        reply.resultInteger(1);
    });
    r.add("BakiyeFiyatDegistir", [&business, &store](const MethodArgs &a, Wire::ReplyWriter &reply) {
        const Scope scope(business, a);
        scope.requireStaff();
        BalanceRequest request = balanceRequest(scope, a);
        request.unitPrice = a.real(u"fiyat");
        request.discount = a.real(u"ind");
        store.changeBalancePrice(request);
        reply.resultInteger(1);
    });
}

} // namespace Mervak::Server
