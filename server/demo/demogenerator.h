// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "store/demoaccount.h"

#include <QDate>
#include <QString>

namespace Mervak::Server {

class Store;

struct DemoOptions
{
    int items = 3000;        // catalogue size; 100000 for the benchmarks
    QDate today;             // null: the current date
    quint32 seed = 20261211; // the same seed gives the same distributor
};

/*!
    Fills an empty store with a believable distributor: representatives, dealers with their
    discounts, users and computers, a spare-parts catalogue with pictures, delivery and
    cargo choices, a year of orders shipped and invoiced through the store's own operations
    (so every price, order and balance agrees wherever it shows), collections (some by
    card), payments, current baskets, announcements, adverts, banners and documents.
*/
class DemoGenerator
{
public:
    explicit DemoGenerator(Store &store, const DemoOptions &options = {});

    // Throws StoreError when the store already holds a catalogue.
    void run();

    // Names of the demo users by type, for the README and the tests.
    static QString userName(int userType);

private:
    struct Dealer;
    struct Run; // what the steps share while they write

    // The steps of run(), in their order: each draws from the same random sequence.
    void addRepresentatives(Run &run);
    void addDealers(Run &run);
    void addUsers(Run &run);
    void addDeliveryAndCargo();
    void addCatalogue(Run &run);
    void addYearOfBusiness(Run &run);
    void shipDueOrders(Run &run, const QDate &day);
    void takeOrder(Run &run, Dealer &d, const QDate &day);
    void collectPayment(Run &run, Dealer &d, const QDate &day);
    void addPeriodicNotes(Run &run, const QDate &day);
    void giveUpOldBalances(Run &run);
    void addOpenDemoOrders(Run &run);
    void addBaskets(Run &run);
    void addPromotion(Run &run);
    void addDocuments(Run &run);
    int placeOrder(Run &run, Dealer &d, const QDate &day, int userId, int lines);

    Store &m_store;
    DemoOptions m_options;
};

} // namespace Mervak::Server
