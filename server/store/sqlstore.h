// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "store/store.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Mervak::Server {

// The CatalogueCache, CustomerTerms and ListedItem types are only declared here, which is enough
// for the pointer member, the by-value return and the by-reference callback parameter below; code
// that defines those members must see the full types.
class CatalogueCache;
struct CustomerTerms;
struct ListedItem;

/*!
    The store on one SQLite file. The file is created with its schema when missing and
    brought up to the current schema version by the migrations; it runs in WAL mode so
    readers never wait for the writer. Every thread that calls the store gets a connection
    of its own, made on first use and closed when the thread ends.
*/
class SqlStore final : public Store
{
public:
    // Opens (creating when missing) and migrates the database; throws StoreError.
    explicit SqlStore(const QString &path);
    // Declared here but defined out of line so that std::unique_ptr<CatalogueCache> is destroyed
    // where CatalogueCache is a complete type; an inline destructor would not compile against the
    // forward declaration alone.
    ~SqlStore() override;

    // Static, so it can be read without opening a file; it gives the schema version that the
    // migrations bring a file up to.
    static int schemaVersion();
    // The reference stays valid only while the store lives; callers that keep the path longer
    // should copy it.
    const QString &path() const { return m_path; }

    // The calling thread's connection.
    QSqlDatabase db();
    // Items added on or after this day count as new (setting "yeni_urun_gun", 60 days).
    QDate newItemsSince();

    // --- settings, users and computers
    QString setting(const QString &key, const QString &fallback = {}) override;
    // Counterpart of setting(); when no fallback is given, setting() uses an empty QString.
    void setSetting(const QString &key, const QString &value) override;
    bool hasCatalogue() override;
    int addUser(const UserInfo &user) override;
    void setUserActive(const QString &name, bool active) override;
    void setUserPassword(const QString &name, const QString &password) override;
    // Takes a user number while setUserPassword takes a name, so callers that hold only a name go
    // through userByName first.
    bool checkPassword(int userId, const QString &password) override;
    bool signedInStillAllowed(int userId, const QString &computerId) override;
    PasswordReset resetPassword(const QString &computerId) override;
    // The mail is taken by value, so the caller's OutgoingMail is left untouched; the pending
    // request is later listed by passwordRequests and settled by decidePasswordRequest.
    int requestPasswordChange(int userId, const QString &password, OutgoingMail mail) override;
    QList<PasswordRequest> passwordRequests() override;
    void decidePasswordRequest(int id, bool approve, const QString &reason) override;
    QList<UserInfo> users() override;
    // An empty optional stands for no matching user; here and in userByName, callers must check it
    // before use.
    std::optional<UserInfo> userById(int id) override;
    std::optional<UserInfo> userByName(const QString &name) override;
    void registerComputer(const QString &computerId, int userId, const QString &note,
                          bool demo) override;
    void setComputerActive(const QString &computerId, bool active) override;
    QList<ComputerInfo> computers() override;
    // The client's version and a demo user number are passed in with the computer id, so the store
    // does not read them itself.
    TSonucBilgisi lookupComputer(const QString &computerId, int clientVersion,
                                 int demoUserId) override;
    void noteSignOut(const QString &computerId) override;

    // --- master data
    int addSalesRep(const SalesRep &rep) override;
    int addCustomer(const Customer &customer) override;
    // Customers are keyed by the int carino here and in every customer-scoped call below.
    void setBrandDiscount(int carino, const QString &brand, double rate) override;
    int addPicture(const QByteArray &jpeg) override;
    void addItems(const std::vector<Item> &items) override;
    void addDeliveryType(int id, const QString &name) override;
    void addCargoType(int id, const QString &name) override;
    void addCargoCompany(int id, int cargoTypeId, const QString &name, const QString &notice,
                         const QString &phone) override;
    void setExchangeRate(const QString &currency, double rate) override;
    void setBanner(int slot, const QByteArray &data) override;
    int addAnnouncement(bool advert, const QString &title, const QString &action,
                        const QByteArray &jpeg) override;
    int addDocument(const QString &name, const QString &title, const QByteArray &data) override;
    void removeBanner(int slot) override;
    QList<AnnouncementInfo> announcementList() override;
    bool removeAnnouncement(int sirano) override;

    // --- catalogue
    // Reads what the stock lists show into memory now rather than at the first list (a
    // catalogue of 100,000 items takes about half a second).
    void loadCatalogue();
    // searchStock, newItems and campaignItems all return a Wire::WrittenTable, the same type that
    // the private stockTable builds.
    Wire::WrittenTable searchStock(const StockQuery &query, int carino) override;
    Wire::WrittenTable newItems(int carino) override;
    Wire::WrittenTable campaignItems(int carino) override;
    TMobilStok stockRecord(int stokno, int carino) override;
    // The total is returned through a pointer, as with listedItems below, where the pointer
    // defaults to nullptr so callers may skip the count.
    TMobilStoklar stockRecords(const StockQuery &query, int carino, int *total) override;
    DataSetPtr departments() override;
    QStringList mainGroups() override;
    QStringList subGroups(const QString &mainGroup) override;
    QByteArray itemPicture(int stokno) override;
    ExchangeRates exchangeRates() override;
    DataSetPtr priceList() override;

    // --- basket and orders
    DataSetPtr basket(int carino) override;
    TMobilSepetler basketRecords(int carino) override;
    int addToBasket(const BasketLineRequest &request) override;
    void updateBasketLine(const BasketLineRequest &request) override;
    bool deleteBasketLine(int carino, int lineNo, const QString &description, int userId) override;
    int clearBasket(int carino, int userId) override;
    // Only the line number is passed and no customer, so the caller must already know which
    // customer owns the line.
    void setBasketSelection(int lineNo, int selected) override;
    DataSetPtr deliveryTypes() override;
    DataSetPtr cargoTypes() override;
    DataSetPtr cargoCompanies(int cargoTypeId) override;
    int placeOrder(const OrderRequest &request) override;
    QString orderRefusal(int carino) override;
    DataSetPtr orders(int carino) override;
    DataSetPtr orderLines(int carino, int orderNo) override;
    TSiparisDipAyrinti orderFooter(int carino, int orderNo) override;
    DataSetPtr orderMovements(int carino, int stokno) override;
    void setOrderState(int orderNo, int state, const QString &ourNote,
                       const QString &sellerNote) override;
    // Each pair holds an int and a double, the line and its delivered amount, and the time is
    // given by the caller instead of being read from the clock.
    int shipOrder(int orderNo, const QList<QPair<int, double>> &deliveries,
                  const QDateTime &at) override;
    int customersWithBasket(const UserInfo &user) override;
    DataSetPtr customersByState(const UserInfo &user, int selector) override;
    TTusSonuclari orderStateCounts(const UserInfo &user) override;
    DataSetPtr openBalances(int carino) override;
    void deleteBalance(const BalanceRequest &request) override;
    void changeBalance(const BalanceRequest &request) override;
    void changeBalancePrice(const BalanceRequest &request) override;

    // --- account
    DataSetPtr statement(int carino) override;
    DataSetPtr statementBetween(int carino, const QDate &from, const QDate &to) override;
    DataSetPtr statementHeader(int carino, const QDate &date) override;
    DataSetPtr invoiceLines(int carino, int movementId) override;
    DataSetPtr invoiceTotals(int movementId) override;
    DataSetPtr collectionEntries(int movementId) override;
    int cardPaymentNumber(int movementId) override;
    std::optional<CardPayment> cardPayment(int sirano) override;
    QString balanceText(int carino) override;
    QString overdueWarning(int carino) override;
    int addCollection(int carino, const QDateTime &at, const QList<CollectionEntry> &entries,
                      bool payment) override;
    int addMovement(int carino, const QDate &date, MovementKind kind, const QString &documentNo,
                    double amount, const QString &description) override;
    std::optional<StoredDocument> document(int sirano) override;
    DataSetPtr documents() override;

    // --- customers, mail, reports
    DataSetPtr searchCustomers(const UserInfo &user, const QString &text) override;
    std::optional<TMobilCariBilgisi> customerInfo(int carino) override;
    std::optional<TMobilCariBilgisi> customerInfoForComputer(const QString &computerId) override;
    std::optional<int> customerRep(int carino) override;
    std::optional<int> customerOf(CustomerRecord kind, int number) override;
    int queueMail(const OutgoingMail &mail) override;
    QList<QueuedMail> outbox() override;
    // Sessions are keyed by their token string; touchSession and removeSessionsUnusedSince both
    // take times in milliseconds as qint64, so the two must use the same clock and unit.
    void insertSession(const QString &token, const StoredSession &session) override;
    std::optional<StoredSession> findSession(const QString &token) override;
    void touchSession(const QString &token, qint64 lastUsedMs) override;
    void removeSession(const QString &token) override;
    void removeSessionsUnusedSince(qint64 ms) override;
    // Both now and heldUntil are passed in, so the choice of mail due does not depend on the
    // server clock. An empty optional means nothing is due; the caller reports the outcome with
    // markMailSent or markMailAttemptFailed, and the latter carries the next attempt time.
    std::optional<QueuedMail> takeMailDue(const QDateTime &now, const QDateTime &heldUntil) override;
    void markMailSent(int id, const QDateTime &at) override;
    void markMailAttemptFailed(int id, const QString &reason, const QDateTime &next) override;
    DataSetPtr receivedOrdersReport(const UserInfo &user, const QDate &from,
                                    const QDate &to) override;
    DataSetPtr bestSellersReport(const UserInfo &user, const QDate &from, const QDate &to) override;
    CustomerSummary customerSummary(int carino, const QDate &date) override;
    DataSetPtr receivablesByDue(const QString &repName, const QDate &date) override;
    DataSetPtr salesTable(int carino, const QString &repName, const QDate &from,
                          const QDate &to) override;

    // --- order feed and API keys
    QList<FeedOrder> orderFeed(qint64 since, int limit) override;
    OrderProgress acknowledgeOrder(int orderNo) override;
    OrderProgress reportOrderProgress(int orderNo, int state, const QString &tracking) override;
    // Returns a QString; the key is later found by apiKey using that string and revoked by
    // revokeApiKey using the name.
    QString addApiKey(const QString &name, const QStringList &scopes) override;
    QList<ApiKeyInfo> apiKeys() override;
    bool revokeApiKey(const QString &name) override;
    std::optional<ApiKeyInfo> apiKey(const QString &key) override;

    // --- promotion
    QString scrollingText() override;
    QByteArray banner(int slot) override;
    BalloonCounts balloons(int carino) override;
    QList<TAcilisEkran> announcements(bool adverts) override;
    int advertCount() override;
    TAcilisEkran advert(int position) override;
    DataSetPtr announcementTable(bool adverts) override;

private:
    // Called while the constructor opens the file, as its comment says, so every other member can
    // assume the current schema.
    void migrate();
    // queueMail inside the caller's write transaction.
    int queueMailIn(const QSqlDatabase &db, const OutgoingMail &mail);
    void requireCustomer(int carino);
    // The active user behind a request, allowed to work on the customer (0: any).
    UserInfo requireUser(int userId, int carino);
    // Returns the forward-declared CustomerTerms by value; its definition must see the full
    // struct.
    CustomerTerms customerTerms(int carino);
    // The item numbers of the page of the items the query lists, in the list's order; use
    // (when given) sees each of them first, as the stock lists show it.
    std::vector<int> listedItems(const StockQuery &query,
                                 const std::function<void(const ListedItem &)> &use,
                                 int *total = nullptr);
    // campaignList: items whose campaign does not apply today are left out.
    Wire::WrittenTable stockTable(const StockQuery &query, int carino, bool campaignList);
    // One writer behind both addToBasket and updateBasketLine, which differ only in the update
    // flag.
    int writeBasketLine(const BasketLineRequest &request, bool update);
    // The where text and params travel together: the values in params are bound to the
    // placeholders in the where text, in order.
    DataSetPtr lineTable(int kind, const QString &where, const QList<QVariant> &params);
    // params is a non-const reference so the values needed by the returned condition can be
    // appended to the caller's list; alias names the table the condition refers to, and the same
    // list must then be passed to the query.
    QString customerScope(const UserInfo &user, QList<QVariant> &params, const QString &alias);
    DataSetPtr customerTable(const QString &where, const QList<QVariant> &params);
    double balanceAt(int carino, const QDate &date);
    // Both fields start at zero, so a default Overdue means no overdue amount and no overdue days.
    struct Overdue
    {
        double amount = 0;
        int days = 0;
    };
    Overdue overdueAt(int carino, const QDate &date);

    // Set once by the constructor and handed out by path().
    QString m_path;
    // Qt keeps database connections in a process-wide registry keyed by name, so the per-thread
    // connection names need a part that is unique to this store to keep two stores' connections
    // apart.
    QString m_connectionPrefix;
    // Being a std::unique_ptr makes SqlStore non-copyable; it holds what loadCatalogue reads into
    // memory, or what is read at the first list.
    std::unique_ptr<CatalogueCache> m_catalogue;
};

} // namespace Mervak::Server
