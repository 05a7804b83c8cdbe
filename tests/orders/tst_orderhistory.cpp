// SPDX-License-Identifier: LicenseRef-Mervak
// Earlier orders, their detail, the open balances and the order movements against the
// reference server: what is listed, the totals' arithmetic and formats, the balance changes
// and their questions, the columns by user type, and putting an order into the basket again.
#include "appcore/backgroundload.h"
#include "appcore/backgroundtask.h"
#include "appcore/pagecontrol.h"
#include "catalogue/itementry.h"
#include "catalogue/quantitybox.h"
#include "catalogue/stocklistpage.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "common/uithread.h"
#include "orders/basketpage.h"
#include "orders/changebalancedialog.h"
#include "orders/changepricedialog.h"
#include "orders/orderbalanceswindow.h"
#include "orders/orderdetaildialog.h"
#include "orders/orderfooterpanel.h"
#include "orders/orderhistorycolumns.h"
#include "orders/ordermovementswindow.h"
#include "orders/ordertotals.h"
#include "orders/previousorderspage.h"
#include "orders/reorder.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "support/messageanswerer.h"
#include "support/testdatabase.h"
#include "support/testserver.h"
#include "support/testshell.h"
#include "support/widgetfinder.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <QThreadPool>
#include <QTimer>
#include <cmath>

#include <atomic>
#include <functional>
#include <memory>
#include <set>

using namespace Mervak;
using Mervak::Test::findNamed;
using namespace Qt::StringLiterals;
using Mervak::Test::TestServer;

namespace {

// Reads one field of one row as a double, looking the field's index up by its Latin-1 name on
// every call; the tests also read integer fields such as IDNO and CARINO with it and cast the
// result back.
double num(const DataSet &ds, int row, const char *field)
{
    return ds.doubleAt(row, ds.fieldIndex(QString::fromLatin1(field)));
}

// A data set with the fields the totals read, one row per (amount, discount, VAT rate).
using Lines = QList<std::array<double, 3>>;

// Builds a data set with the float fields TUTAR, INDIRIMTUTAR and KDV, taking element 0 of each
// entry as the amount, element 1 as the discount and element 2 as the VAT rate; the caller owns
// the returned set.
std::unique_ptr<DataSet> linesOf(const Lines &rows)
{
    auto ds = std::make_unique<DataSet>();
    const int amount = ds->addField(QStringLiteral("TUTAR"), FieldType::Float);
    const int discount = ds->addField(QStringLiteral("INDIRIMTUTAR"), FieldType::Float);
    const int vat = ds->addField(QStringLiteral("KDV"), FieldType::Float);
    // The set is opened before any row goes in, and one row is appended per entry, so an empty
    // list gives an open set with no rows, as the "no lines" case of totals uses.
    ds->open();
    for (const auto &r : rows) {
        const int row = ds->appendRow();
        ds->setDouble(row, amount, r[0]);
        ds->setDouble(row, discount, r[1]);
        ds->setDouble(row, vat, r[2]);
    }
    return ds;
}

// Starts a background step and waits for the signal that ends it.
template<typename Object, typename Signal>
bool startAndWait(Object *object, Signal signal, const std::function<void()> &start)
{
    // The spy exists before start runs, so a finishing signal sent synchronously from inside start
    // is still caught.
    QSignalSpy finished(object, signal);
    start();
    // If the signal has already come, no waiting is done; otherwise it waits up to 30 seconds, and
    // false means it never came.
    return !finished.isEmpty() || finished.wait(30000);
}

} // namespace

// Drives the real pages and dialogs against one reference server started for the whole run,
// through one shell whose basket, item entry and earlier-orders page every test shares; each
// message box is answered by the hook that init installs, and every message is recorded in order.
class tst_OrderHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test: seeds the demo database, starts the server and builds the
    // shared shell and pages.
    void initTestCase();
    // Runs once after every test, taking the shell and the server down in that order.
    void cleanupTestCase();
    // Runs before each test and resets the recorded messages and the answer rule.
    void init();

    // Showing the tab lists the customer's orders, every one of them his, with the note
    // columns held to 200 pixels.
    void tabListsCustomersOrders();
    // The detail of an order shows its lines and its footer; its totals are those of its lines.
    void detailShowsLinesAndFooter();
    // An order of items at 20, 10 and 1 % VAT placed on the server: the detail's tax and net
    // are, to the kuruş, the VAT and net the list of earlier orders shows for it.
    void detailTotalsMatchOrderList();
    // The tax is each line's VAT at its own rate, rounded per line as the server does; every
    // total shows one integer digit at least ("5,00").
    void totals_data();
    void totals();
    // The seller note goes under a separator only when it has more than blanks.
    void sellerNote_data();
    void sellerNote();
    // Deleting asks with No preselected; No sends nothing, Yes removes the balance.
    void deleteBalanceAsksFirst();
    // A second deletion while the first runs is ignored: one question, one line gone.
    void secondChangeWaitsForFirst();
    // A changed balance is listed with its new remaining quantity after the reload.
    void changedBalanceIsListed();
    // Enter in the new-balance box confirms only while it holds a number above 0.
    void newBalanceEnter();
    // The net and the price with the line's VAT follow every key in the price dialog.
    void priceDialog_data();
    void priceDialog();
    void priceDialogRefuses_data();
    void priceDialogRefuses();
    // A sales manager's price change is kept by the server and listed.
    void managerChangesPrice();
    // Columns and entries by user type, for the tab and the modal use.
    void balanceVisibility_data();
    void balanceVisibility();
    void movementVisibility_data();
    void movementVisibility();
    // "Tüm Siparişler" asks for stock number 0 and lists the lines of every item.
    void allOrdersUseStockNumberZero();
    // An item without order lines says so in the list, once its load has come back empty.
    void itemWithoutMovementsSaysSo();
    // "Siparişleri Göster" without a focused stock row opens nothing.
    void showOrdersWithoutRowOpensNothing();
    // An order put into the basket twice gives one line per item, with the quantities added.
    void reorderPutsLinesInOnce();
    // Items are found by their number: lines without a barcode go in like the others; an
    // item the server no longer has is named as not sold.
    void reorderMatchesByItemNumber();
    // The server stopped while the items are looked up: one message, after one round of
    // connection attempts, naming every item not added for want of a connection.
    void reorderWithoutConnection();
    // Every field the typed rows read is one the server sends in the earlier orders or the
    // balance lines: a misspelt name would read as null without a word.
    void readFieldsAreServerFields_data();
    void readFieldsAreServerFields();

private:
    // The data set behind the earlier-orders page; it is dereferenced without a check, which holds
    // once initTestCase has built the page.
    DataSet &orders() { return *m_page->data(); }
    // Shows the earlier-orders tab and waits for its first load to report.
    void loadOrders();
    // Removes every basket line on the server and reloads the basket page, so a test starts with
    // zero basket rows.
    void emptyBasket();
    // A modal balances window, set to the session's user type and already loaded.
    std::unique_ptr<OrderBalancesWindow> balancesWindow();
    // Used by the tests that change a balance's remaining quantity.
    int focusBalanceWithRoom(OrderBalancesWindow &window);

    // The server all tests use, except reorderWithoutConnection, which starts and stops one of its
    // own.
    TestServer m_server;
    // Three items the test database sells at 20, 10 and 1 % VAT.
    QList<std::pair<int, double>> m_mixedRateItems;
    // Owns the top-level window; m_entry is its child, and the basket and earlier-orders pages are
    // placed into it.
    std::unique_ptr<TestShell> m_shell;
    // Raw pointers into widgets held by the shell, valid from initTestCase until m_shell is reset
    // in cleanupTestCase.
    ItemEntry *m_entry = nullptr;
    BasketPage *m_basket = nullptr;
    PreviousOrdersPage *m_page = nullptr;
    // Every message the hook was shown since the last init, in the order shown.
    QList<ShownMessage> m_messages;
    // When set, picks the button the hook answers; when empty, the hook's default rule in init
    // applies.
    std::function<int(const ShownMessage &)> m_answer;
};

void tst_OrderHistory::initTestCase()
{
    // Turkish number formats give a comma before the decimals and a dot between thousands, which
    // the expected texts such as "1.000,00" and "12,50" rely on.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The demo database is generated before the server starts, so the SQLite edits below are in
    // place before anything is served.
    QVERIFY2(m_server.generateDemo(), qPrintable(m_server.errors()));
    // On PostgreSQL no rate is changed and m_mixedRateItems stays empty, which makes
    // detailTotalsMatchOrderList skip.
    if (!Test::testingOnPostgres()) {
        // The demo sells everything at 20 %; three items get rates of their own.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rates"));
        db.setDatabaseName(m_server.database());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The first three active items sold by ADET, in item-number order; a database with fewer
        // such items fails on the next QVERIFY.
        QVERIFY(q.exec(QStringLiteral("SELECT stokno FROM items WHERE active = 1 AND unit = 'ADET' "
                                      "ORDER BY stokno LIMIT 3")));
        // Pairs the first item with 20 %, the second with 10 % and the third with 1 %.
        for (const double rate : {20.0, 10.0, 1.0}) {
            QVERIFY(q.next());
            m_mixedRateItems.append({q.value(0).toInt(), rate});
        }
        QSqlQuery u(db);
        u.prepare(QStringLiteral("UPDATE items SET vat_rate = ? WHERE stokno = ?"));
        // Each item's row gets its own rate through the one prepared statement; any failed update
        // stops initTestCase.
        for (const auto &[itemNo, rate] : std::as_const(m_mixedRateItems)) {
            u.addBindValue(rate);
            u.addBindValue(itemNo);
            QVERIFY(u.exec());
        }
        db.close();
    }
    // Called after db has gone out of scope at the end of the block, so no QSqlDatabase handle to
    // "rates" is still alive when the connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("rates"));
    // Started only after the rate edits, so the server sells the three items at their new rates.
    QVERIFY2(m_server.start({QStringLiteral("--demo")}), qPrintable(m_server.errors()));
    // A non-empty name in the server's session shows that its sign-in worked.
    QVERIFY(!m_server.session().ADI().isEmpty());
    // The same retry settings reorderWithoutConnection gives its own server, but with no callback.
    m_server.connection().connectRetry = {2, 0, {}};
    m_shell = std::make_unique<TestShell>();
    m_shell->setConnection(&m_server.connection());
    // The shell works on a copy of the server's session; managerChangesPrice and
    // reorderWithoutConnection swap this copy and restore it.
    m_shell->session().copyFrom(m_server.session());
    // The customer number must be set, as tabListsCustomersOrders compares every listed order with
    // it.
    QVERIFY(m_shell->session().CARINO() > 0);
    // The entry is built first because BasketPage and PreviousOrdersPage both take it; the basket
    // link can be set only once the basket page exists.
    m_entry = new ItemEntry(*m_shell, m_shell.get());
    m_basket = new BasketPage(*m_shell, *m_entry);
    m_entry->setBasketLink(m_basket);
    m_shell->placePage(TabPage::Basket, m_basket);
    m_page = new PreviousOrdersPage(*m_shell, m_entry);
    m_shell->placePage(TabPage::PreviousOrders, m_page);
    m_shell->resize(1350, 760);
    m_shell->show();
    // Each test starts with the shell exposed on screen, with the two pages placed in their tabs.
    QVERIFY(QTest::qWaitForWindowExposed(m_shell.get()));
}

void tst_OrderHistory::cleanupTestCase()
{
    // Drops the message hook, whose lambda holds this, before the members it writes to are
    // destroyed.
    Test::answerMessages({});
    // A footer load may still be on its way; it must not outlive the connection.
    backgroundPool()->waitForDone();
    // The shell and its pages go before the server stops, after the background pool has finished
    // any footer load.
    m_shell.reset();
    m_server.stop();
}

void tst_OrderHistory::init()
{
    m_messages.clear();
    m_answer = {};
    // Records the message, then answers with m_answer when one is set; otherwise a question whose
    // preselected button is No gets No, and anything else gets Ok.
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        if (m_answer)
            return m_answer(m);
        // For example, the deletion question, with No preselected, gets ResultNo, and an
        // information message gets ResultOk.
        return int(m.defaultButton == ButtonNo ? ResultNo : ResultOk);
    });
}

void tst_OrderHistory::loadOrders()
{
    // The spy is attached before showPage, so a load that ends quickly is not missed.
    QSignalSpy loaded(m_page, &PreviousOrdersPage::loaded);
    m_page->showPage();
    QVERIFY(loaded.wait(30000));
    // Requires the first argument of the first loaded emission to be false; true fails the test.
    QCOMPARE(loaded.first().first().toBool(), false);
}

void tst_OrderHistory::emptyBasket()
{
    // Deletes all basket lines on the server through a copy of the shell's session; the call must
    // succeed.
    QVERIFY(RemoteCall::run(m_shell->connection(), &m_shell->session(), 1,
                            [](ServerMethodsClient &client, SessionCopy &copy) {
                                client.SepetHepsiniSil(std::move(copy));
                            }));
    // Reloads the basket page from the server, so its data set is the one the following check
    // reads.
    QVERIFY(loadBasketAndWait(*m_basket));
    QCOMPARE(m_basket->data()->rowCount(), 0);
}

std::unique_ptr<OrderBalancesWindow> tst_OrderHistory::balancesWindow()
{
    // Parented to the shell for display, but owned and destroyed by the returned pointer.
    auto window = std::make_unique<OrderBalancesWindow>(*m_shell, OrderBalancesWindow::Use::Modal,
                                                        m_shell.get());
    // The user type is applied before the load, so the columns and entries are those of the
    // signed-in user.
    window->applySessionType(m_shell->session().MusteriTipi());
    window->resize(1300, 700);
    window->show();
    // A load that does not finish in time only warns; callers then check the row count and fail on
    // that.
    if (!startAndWait(window.get(), &OrderBalancesWindow::balancesLoaded,
                      [&] { window->loadBalances(); }))
        qWarning("the balances did not load");
    return window;
}

// Focuses a balance line whose remaining quantity can be changed to 1; its data set row.
int tst_OrderHistory::focusBalanceWithRoom(OrderBalancesWindow &window)
{
    // Walks from the first row and takes the first one whose KALAN is above 1, so that setting it
    // to 1 is a real change, and that the grid can focus; -1 when there is none.
    const DataSet &ds = *window.balances();
    for (int row = 0; row < ds.rowCount(); ++row) {
        if (num(ds, row, "KALAN") > 1 && window.balancesGrid()->focusRow(row))
            return row;
    }
    return -1;
}

void tst_OrderHistory::tabListsCustomersOrders()
{
    loadOrders();
    // The demo data has at least five earlier orders for the signed-in customer.
    QVERIFY(orders().rowCount() >= 5);
    // The grid shows every row of the page's data set, none filtered out.
    QCOMPARE(findNamed<DataGrid>(*m_page, u"ordersGrid"_s)->rowCount(), orders().rowCount());
    const int customerNo = m_shell->session().CARINO();
    // Every listed order belongs to the session's customer.
    for (int row = 0; row < orders().rowCount(); ++row)
        QCOMPARE(int(num(orders(), row, "CARINO")), customerNo);
    // Both note columns, VERENINNOTU and ALANNOTU, are held to 200 pixels wide.
    QCOMPARE(findNamed<DataGrid>(*m_page, u"ordersGrid"_s)
                 ->columnWidth(QStringLiteral("VERENINNOTU")),
             200);
    QCOMPARE(findNamed<DataGrid>(*m_page, u"ordersGrid"_s)->columnWidth(QStringLiteral("ALANNOTU")),
             200);
    // Showing the tab raises no message at all.
    QVERIFY(m_messages.isEmpty());
}

void tst_OrderHistory::detailShowsLinesAndFooter()
{
    loadOrders();
    // inspectOrder opens the focused order, so row 0's IDNO is the number the dialog must show.
    QVERIFY(findNamed<DataGrid>(*m_page, u"ordersGrid"_s)->focusRow(0));
    const int orderNo = int(num(orders(), 0, "IDNO"));
    int shown = 0;
    // The checks run in the handler, while the dialog exists and before it is shown.
    connect(m_page, &PreviousOrdersPage::detailAboutToShow, this, [&](OrderDetailDialog *d) {
        ++shown;
        QCOMPARE(d->orderNo(), orderNo);
        QVERIFY(d->lines()->rowCount() > 0);
        for (int row = 0; row < d->lines()->rowCount(); ++row)
            QCOMPARE(int(num(*d->lines(), row, "IDNO")), orderNo);
        QVERIFY(!findNamed<QLabel>(*d, u"stateLabel"_s)->text().isEmpty());
        // The grand total label must read the same text as the total computed here from the
        // dialog's own lines.
        const OrderTotals t = sumOrderTotals(*d->lines());
        QCOMPARE(findNamed<QLabel>(*d, u"grandLabel"_s)->text(), formatTotal(t.grand));
        // Queued on a zero timer, so the dialog is rejected after it is shown, not from inside the
        // signal that comes before it.
        QTimer::singleShot(0, d, &QDialog::reject);
    });
    m_page->inspectOrder();
    // The detail opens asynchronously, so the handler is waited for for up to 30 seconds.
    QVERIFY(QTest::qWaitFor([&] { return shown > 0; }, 30000));
    QCOMPARE(shown, 1);
    QVERIFY(m_messages.isEmpty());
    // The lambda captures locals by reference and its context object, this, lives on; without the
    // disconnect a later detail would call into a finished frame.
    disconnect(m_page, &PreviousOrdersPage::detailAboutToShow, this, nullptr);
}

void tst_OrderHistory::totals_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("grand");
    // Net is the amount less the discount on each line: 100·20 % + 50·10 % + 200·1 % is 20 + 5 +
    // 2, so 27,00 tax, 350,00 net and 377,00 in all.
    QTest::newRow("20, 10 and 1 %") << Lines{{100, 0, 20}, {50, 0, 10}, {200, 0, 1}} << "350,00"
                                    << "27,00"
                                    << "377,00";
    // 125 − 25 gives 100 net, and 18 % of it is 18.
    QTest::newRow("after discount at 18 %") << Lines{{125, 25, 18}} << "100,00"
                                            << "18,00"
                                            << "118,00";
    // 0,005 on each line is a kuruş each: 0,03, not 10 % of the summed 0,15.
    QTest::newRow("rounded per line")
        << Lines{{0.05, 0, 10}, {0.05, 0, 10}, {0.05, 0, 10}} << "0,15"
        << "0,03"
        << "0,18";
    // 1 % of 112,50 is 1,125, shown as 1,13; 10 % of 12,35 is 1,235, shown as 1,24; the tax is
    // their sum, 2,37.
    QTest::newRow("half a kuruş at 1 %") << Lines{{112.50, 0, 1}, {12.35, 0, 10}} << "124,85"
                                         << "2,37"
                                         << "127,22";
    // 5 − 0,83 is 4,17 net; 20 % of that is 0,834, shown as 0,83; the grand total 5,00 keeps its
    // integer digit and two decimals.
    QTest::newRow("grand 5") << Lines{{5, 0.83, 20}} << "4,17"
                             << "0,83"
                             << "5,00";
    // With no lines every total is zero and is still shown as 0,00.
    QTest::newRow("no lines") << Lines{} << "0,00"
                              << "0,00"
                              << "0,00";
    // 1000,10 − 0,10 is exactly 1000 net, shown with the dot between thousands.
    QTest::newRow("thousands") << Lines{{1000.10, 0.10, 20}} << "1.000,00"
                               << "200,00"
                               << "1.200,00";
}

void tst_OrderHistory::totals()
{
    QFETCH(Lines, lines);
    QFETCH(QString, net);
    QFETCH(QString, tax);
    QFETCH(QString, grand);
    const auto ds = linesOf(lines);
    OrderFooterPanel panel;
    // No server is involved: the panel shows totals summed straight from the lines built here, and
    // each label is compared as text, so the format counts as much as the value.
    panel.showTotals(sumOrderTotals(*ds));
    QCOMPARE(findNamed<QLabel>(panel, u"netLabel"_s)->text(), net);
    QCOMPARE(findNamed<QLabel>(panel, u"taxLabel"_s)->text(), tax);
    QCOMPARE(findNamed<QLabel>(panel, u"grandLabel"_s)->text(), grand);
}

void tst_OrderHistory::detailTotalsMatchOrderList()
{
    // Without the SQLite rate edits the order would not mix three rates.
    if (m_mixedRateItems.isEmpty())
        QSKIP("the rates are set in the SQLite test database");
    // An empty basket first, so the placed order holds only the three lines added here.
    emptyBasket();
    const TSonucBilgisi &session = m_shell->session();
    // The three items go in as 3, 7 and 11 pieces; each call must report 1.
    int quantity = 3;
    for (const auto &[itemNo, rate] : std::as_const(m_mixedRateItems)) {
        ProductLine item;
        item.itemNo = itemNo;
        QCOMPARE(sendNewBasketLine(m_server.connection(), session, item, quantity), 1);
        quantity += 4;
    }
    bool placed = false;
    // Places the basket as an order for the session's customer; the call must succeed and its
    // result must be true.
    QVERIFY(RemoteCall::run(m_server.connection(), &session, 1,
                            [&](ServerMethodsClient &client, SessionCopy &copy) {
                                placed = client.SiparisKaydet(std::move(copy), session.CARINO(), 2,
                                                              1, QString(), session.Sirano(), 11);
                            }));
    QVERIFY(placed);

    loadOrders();
    // Starts at row 0 and keeps the row with the highest IDNO, taken as the order just placed.
    int listed = 0; // the newest order, the one just placed
    for (int row = 1; row < orders().rowCount(); ++row) {
        if (num(orders(), row, "IDNO") > num(orders(), listed, "IDNO"))
            listed = row;
    }
    // A detail dialog built directly, not through the page, and loaded with the newest order's
    // number.
    OrderDetailDialog detail(*m_shell, m_entry);
    QVERIFY(startAndWait(&detail, &OrderDetailDialog::orderLoaded,
                         [&] { detail.loadOrder(int(num(orders(), listed, "IDNO"))); }));
    const DataSet &lines = *detail.lines();
    QCOMPARE(lines.rowCount(), 3);
    std::set<double> rates;
    for (int row = 0; row < lines.rowCount(); ++row)
        rates.insert(num(lines, row, "KDV"));
    // The loaded lines carry the three rates set in initTestCase, one line each.
    QCOMPARE(rates, (std::set<double>{1, 10, 20}));

    const OrderTotals t = detail.showOrder();
    // Exact double comparisons: the detail's tax, net and gross must be the very values the order
    // list carries in VERGI, NETTUTAR and TUTAR.
    QCOMPARE(t.tax, num(orders(), listed, "VERGI"));
    QCOMPARE(t.net, num(orders(), listed, "NETTUTAR"));
    QCOMPARE(t.gross, num(orders(), listed, "TUTAR"));
    // The labels must read the list's values in the money format, so the shown text agrees as well
    // as the numbers.
    const QString money = QString::fromLatin1(MoneyFormat);
    QCOMPARE(findNamed<QLabel>(detail, u"taxLabel"_s)->text(),
             formatFloat(money, num(orders(), listed, "VERGI")));
    QCOMPARE(findNamed<QLabel>(detail, u"netLabel"_s)->text(),
             formatFloat(money, num(orders(), listed, "NETTUTAR")));
    QVERIFY(m_messages.isEmpty());
}

void tst_OrderHistory::sellerNote_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("shown");
    // With an empty note only the other message is shown.
    QTest::newRow("empty") << QString() << QStringLiteral("Hazırlanıyor");
    // A note of blanks counts as no note.
    QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("Hazırlanıyor");
    // A real note goes under a dashed separator and a heading line, after the other message.
    QTest::newRow("note") << QStringLiteral("Aradık")
                          << QStringLiteral("Hazırlanıyor\n----------------------\nSatıcı "
                                            "Notu:\nAradık");
}

void tst_OrderHistory::sellerNote()
{
    QFETCH(QString, note);
    QFETCH(QString, shown);
    TSiparisDipAyrinti footer;
    footer.FBizimMesaj = QStringLiteral("Hazırlanıyor");
    footer.FSaticiNotu = note;
    OrderFooterPanel panel;
    // With true the seller note is part of the text; with false it never is, whatever the note
    // holds.
    panel.showFooter(footer, true);
    QCOMPARE(findNamed<QPlainTextEdit>(panel, u"theirNoteEdit"_s)->toPlainText(), shown);
    // The balances window never shows it.
    panel.showFooter(footer, false);
    QCOMPARE(findNamed<QPlainTextEdit>(panel, u"theirNoteEdit"_s)->toPlainText(),
             QStringLiteral("Hazırlanıyor"));
}

void tst_OrderHistory::deleteBalanceAsksFirst()
{
    auto window = balancesWindow();
    const int before = window->balances()->rowCount();
    // At least two lines, so one is still listed after the deletion.
    QVERIFY(before > 1);
    QVERIFY(window->balancesGrid()->focusRow(0));
    // The line's movement number is kept so the line is found again by STOKHAR_NO, not by its row
    // index, once the list has been reloaded.
    const int movementNo = int(num(*window->balances(), 0, "STOKHAR_NO"));
    // The dialog changes the first rate; the line's further rates stay.
    double furtherRates = 1.0;
    for (const char *field : {"INDIRIMORANI2", "INDIRIMORANI3", "INDIRIMORANI4"})
        furtherRates *= 1.0 - num(*window->balances(), 0, field) / 100.0;

    window->deleteBalance(); // the hook answers the preselected button: No
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().type, MessageConfirmation);
    QCOMPARE(m_messages.first().defaultButton, ButtonNo);
    // After a No the list is reloaded by hand, and the same count shows nothing was deleted on the
    // server.
    QVERIFY(startAndWait(window.get(), &OrderBalancesWindow::balancesLoaded,
                         [&] { window->loadBalances(); }));
    QCOMPARE(window->balances()->rowCount(), before);

    m_messages.clear();
    // The same line is focused again before the second attempt.
    QVERIFY(window->balancesGrid()->focusRow(
        findRow(*window->balances(), QStringLiteral("STOKHAR_NO"), movementNo)));
    m_answer = [](const ShownMessage &) { return int(ResultYes); };
    // The deletion itself ends with a reload, so waiting for balancesLoaded covers both the
    // removal and the new list.
    QVERIFY(startAndWait(window.get(), &OrderBalancesWindow::balancesLoaded,
                         [&] { window->deleteBalance(); }));
    QCOMPARE(m_messages.size(), 1); // no message follows a deletion
    QCOMPARE(window->balances()->rowCount(), before - 1);
    // Gone from the data set and from the grid, with one line fewer in each.
    QCOMPARE(findRow(*window->balances(), QStringLiteral("STOKHAR_NO"), movementNo), -1);
    QCOMPARE(window->balancesGrid()->rowCount(), before - 1);
}

void tst_OrderHistory::secondChangeWaitsForFirst()
{
    auto window = balancesWindow();
    const int before = window->balances()->rowCount();
    QVERIFY(before > 1);
    QVERIFY(window->balancesGrid()->focusRow(0));
    m_answer = [](const ShownMessage &) { return int(ResultYes); };
    // The spy is set before the first deletion, so the reload it ends with is caught.
    QSignalSpy loaded(window.get(), &OrderBalancesWindow::balancesLoaded);
    window->deleteBalance();
    // The first deletion is still running when it returns, and the delete entry is off while it
    // does.
    QVERIFY(window->isBusy());
    QVERIFY(!findNamed<QAction>(*window, u"deleteAction"_s)->isEnabled());
    // Sent while busy: it asks nothing and deletes nothing, which the single message and the
    // single line fewer confirm.
    window->deleteBalance();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(window->balances()->rowCount(), before - 1);
    QVERIFY(!window->isBusy());
    // Once the reload is in, the window is idle and deletion is offered again.
    QVERIFY(findNamed<QAction>(*window, u"deleteAction"_s)->isEnabled());
}

void tst_OrderHistory::changedBalanceIsListed()
{
    auto window = balancesWindow();
    const int row = focusBalanceWithRoom(*window);
    QVERIFY(row >= 0);
    const int movementNo = int(num(*window->balances(), row, "STOKHAR_NO"));
    // What was already delivered on the line, used below to check the new quantity.
    const double delivered = num(*window->balances(), row, "TESLIMEDILEN");
    int shown = 0;
    // The handler checks the new-balance box, 1 to 1000 starting at 1, and then queues a click on
    // the change button, so the dialog is accepted with the value 1 once it runs.
    connect(window.get(), &OrderBalancesWindow::changeBalanceAboutToShow, this,
            [&](ChangeBalanceDialog *d) {
                ++shown;
                QCOMPARE(findNamed<QSpinBox>(*d, u"newBalanceBox"_s)->minimum(), 1);
                QCOMPARE(findNamed<QSpinBox>(*d, u"newBalanceBox"_s)->maximum(), 1000);
                QCOMPARE(findNamed<QSpinBox>(*d, u"newBalanceBox"_s)->value(), 1);
                QTimer::singleShot(0, d,
                                   [d] { findNamed<QPushButton>(*d, u"changeButton"_s)->click(); });
            });
    // Yes to the question; Ok to the message that follows.
    m_answer = [](const ShownMessage &m) {
        return int(m.type == MessageConfirmation ? ResultYes : ResultOk);
    };
    QVERIFY(startAndWait(window.get(), &OrderBalancesWindow::balancesLoaded,
                         [&] { window->changeBalance(); }));
    QCOMPARE(shown, 1);
    // A question with Yes preselected, then the message that the balance changed.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.at(0).defaultButton, ButtonYes);
    QCOMPARE(m_messages.at(1).text, QStringLiteral("Bakiye Değiştirildi !"));
    // Found again by its movement number, as the reload may list the lines in another order.
    const int now = findRow(*window->balances(), QStringLiteral("STOKHAR_NO"), movementNo);
    QVERIFY(now >= 0);
    QCOMPARE(num(*window->balances(), now, "KALAN"), 1.0);
    // The quantity becomes the delivered amount plus the new remaining one: 4 delivered and 1 left
    // gives 5.
    QCOMPARE(num(*window->balances(), now, "MIKTAR"), delivered + 1);
}

void tst_OrderHistory::newBalanceEnter()
{
    ChangeBalanceDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSpinBox *box = findNamed<QSpinBox>(dialog, u"newBalanceBox"_s);
    box->setFocus();
    box->selectAll();
    // The typed 0 replaces the selected value; Return with 0 in the box neither accepts nor closes
    // the dialog.
    QTest::keyClicks(box, QStringLiteral("0"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    box->selectAll();
    // An empty box is refused in the same way.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(dialog.isVisible());

    // Typed into the emptied box, 7 is a number above 0, so Return accepts and closes the dialog.
    QTest::keyClicks(box, QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.newBalance(), 7);
}

void tst_OrderHistory::priceDialog_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("vatRate");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("withVat");
    // Net is the price less the discount rate, and the VAT is added to the net: 200 less 10 % is
    // 180, plus 20 % is 216.
    QTest::newRow("200 at 10 %") << "200"
                                 << "10" << 20.0 << "180,00"
                                 << "216,00";
    QTest::newRow("rate 0") << "200"
                            << "0" << 20.0 << "200,00"
                            << "240,00";
    QTest::newRow("line at 10 % VAT") << "200"
                                      << "0" << 10.0 << "200,00"
                                      << "220,00";
    // 12,50 plus 1 % is 12,625, shown as 12,63.
    QTest::newRow("line at 1 % VAT") << "12,50"
                                     << "0" << 1.0 << "12,50"
                                     << "12,63";
    QTest::newRow("small") << "5"
                           << "0" << 20.0 << "5,00"
                           << "6,00";
    // A price that does not read shows 0,00 in both labels.
    QTest::newRow("unreadable price") << "abc"
                                      << "10" << 20.0 << "0,00"
                                      << "0,00";
    // A rate that does not read is taken as 0, so the price is shown unchanged.
    QTest::newRow("unreadable rate") << "200"
                                     << "x" << 20.0 << "200,00"
                                     << "240,00";
    // 12,50 less 10 % is 11,25, plus 20 % is 13,50.
    QTest::newRow("decimals") << "12,50"
                              << "10" << 20.0 << "11,25"
                              << "13,50";
}

void tst_OrderHistory::priceDialog()
{
    QFETCH(QString, price);
    QFETCH(QString, rate);
    QFETCH(double, vatRate);
    QFETCH(QString, net);
    QFETCH(QString, withVat);
    ChangePriceDialog dialog;
    // Starting values only; the typed price and rate replace them.
    dialog.setPrice(1);
    dialog.setRate(0);
    dialog.setVatRate(vatRate);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Typed key by key: the labels follow each key.
    findNamed<QLineEdit>(dialog, u"priceEdit"_s)->clear();
    QTest::keyClicks(findNamed<QLineEdit>(dialog, u"priceEdit"_s), price);
    findNamed<QLineEdit>(dialog, u"rateEdit"_s)->clear();
    QTest::keyClicks(findNamed<QLineEdit>(dialog, u"rateEdit"_s), rate);
    QCOMPARE(findNamed<QLabel>(dialog, u"netLabel"_s)->text(), net);
    QCOMPARE(findNamed<QLabel>(dialog, u"vatIncludedLabel"_s)->text(), withVat);
}

void tst_OrderHistory::priceDialogRefuses_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("message"); // empty: accepted
    // What the wrong box shows after the message: as typed, but an amount that reads is put
    // in the display format when the message takes the focus from the box.
    QTest::addColumn<QString>("kept");
    // The two refusal messages, exactly as shown; the box a message names is chosen by its first
    // word.
    const QString badPrice = QStringLiteral("Fiyat sıfırdan büyük bir sayı olmalıdır !");
    const QString badRate = QStringLiteral(
        "İndirim oranı 0 ile 100 arasında bir sayı olmalıdır (100 hariç) !");
    QTest::newRow("typo in rate") << "12,50"
                                  << "abc" << badRate << "abc";
    QTest::newRow("rate 100") << "12,50"
                              << "100" << badRate << "100";
    QTest::newRow("negative rate") << "12,50"
                                   << "-5" << badRate << "-5";
    QTest::newRow("empty rate") << "12,50"
                                << "" << badRate << "";
    QTest::newRow("typo in price") << "12;50"
                                   << "10" << badPrice << "12;50";
    // A price of 0 reads, so the box shows it in the display format, with the currency.
    QTest::newRow("price 0") << "0"
                             << "10" << badPrice << "0,00 TL";
    // A rate written with a leading percent sign, as the box shows it, is accepted; 99,99 is below
    // 100.
    QTest::newRow("rate with sign") << "12,50"
                                    << "%99,99" << QString() << QString();
    // A price written in the display format, with thousands dot and currency, reads and is
    // accepted.
    QTest::newRow("no discount") << "1.250,00 TL"
                                 << "0" << QString() << QString();
}

// A box that holds no number the server takes is told and kept as typed, never saved as 0.
void tst_OrderHistory::priceDialogRefuses()
{
    QFETCH(QString, price);
    QFETCH(QString, rate);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    ChangePriceDialog dialog;
    // The label joins number and name with an en dash.
    dialog.setItem(QStringLiteral("8680001"), QStringLiteral("YAĞ FİLTRESİ"));
    QCOMPARE(findNamed<QLabel>(dialog, u"itemLabel"_s)->text(),
             QStringLiteral("8680001 – YAĞ FİLTRESİ"));
    dialog.setRate(15);
    // setRate shows the rate with a leading percent sign and two decimals.
    QCOMPARE(findNamed<QLineEdit>(dialog, u"rateEdit"_s)->text(), QStringLiteral("%15,00"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Set at once with setText rather than typed key by key.
    findNamed<QLineEdit>(dialog, u"priceEdit"_s)->setText(price);
    findNamed<QLineEdit>(dialog, u"rateEdit"_s)->setText(rate);
    // Only the message raised by the click is counted.
    m_messages.clear();
    findNamed<QPushButton>(dialog, u"changeButton"_s)->click();
    // An empty expected message means the click must close the dialog as accepted, with nothing
    // shown.
    if (message.isEmpty()) {
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        return;
    }
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, message);
    QVERIFY(dialog.isVisible());
    // The wrong box keeps what was typed and has the focus back.
    QLineEdit *wrong = message.startsWith(u"Fiyat") ? findNamed<QLineEdit>(dialog, u"priceEdit"_s)
                                                    : findNamed<QLineEdit>(dialog, u"rateEdit"_s);
    QCOMPARE(wrong->text(), kept);
    QCOMPARE(dialog.focusWidget(), wrong);
}

void tst_OrderHistory::managerChangesPrice()
{
    // The dealer's session, copied so the guard can put it back.
    const TSonucBilgisi dealer = m_shell->session();
    // Signs in as the DEMO-TIP2 user, who must be of type 2.
    TSonucBilgisi manager = m_server.session(QStringLiteral("DEMO-TIP2"));
    QCOMPARE(manager.MusteriTipi(), 2);
    // Keeps the dealer's customer number, so the balances listed are those of the same customer.
    manager.setCARINO(dealer.CARINO());
    m_shell->session().copyFrom(manager);
    // The connection now carries the manager's session; the dealer signs in again after.
    const auto restore = qScopeGuard([&] {
        m_shell->session().copyFrom(dealer);
        m_server.session();
    });

    auto window = balancesWindow();
    // A type-2 user gets the price entry and the ILKFIYAT column.
    QVERIFY(findNamed<QAction>(*window, u"priceAction"_s)->isVisible());
    QVERIFY(window->balancesGrid()->isColumnShown(QStringLiteral("ILKFIYAT")));
    QVERIFY(window->balancesGrid()->focusRow(0));
    const int movementNo = int(num(*window->balances(), 0, "STOKHAR_NO"));
    // The dialog changes the first rate; the line's further rates stay.
    double furtherRates = 1.0;
    // The product of the line's second, third and fourth discount factors: rates of 5, 0 and 0
    // give 0,95.
    for (const char *field : {"INDIRIMORANI2", "INDIRIMORANI3", "INDIRIMORANI4"})
        furtherRates *= 1.0 - num(*window->balances(), 0, field) / 100.0;
    connect(window.get(), &OrderBalancesWindow::changePriceAboutToShow, this,
            [&](ChangePriceDialog *d) {
                // The dialog is filled with price 200 and first rate 10, and the click is queued
                // so it runs once the dialog is shown.
                d->setPrice(200);
                d->setRate(10);
                QTimer::singleShot(0, d,
                                   [d] { findNamed<QPushButton>(*d, u"changeButton"_s)->click(); });
            });
    QVERIFY(startAndWait(window.get(), &OrderBalancesWindow::balancesLoaded,
                         [&] { window->changePrice(); }));
    // A single information message follows, and no question comes before it.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Fiyat Değiştirildi !"));
    QCOMPARE(m_messages.first().type, MessageInformation);
    const int row = findRow(*window->balances(), QStringLiteral("STOKHAR_NO"), movementNo);
    QVERIFY(row >= 0);
    QCOMPARE(num(*window->balances(), row, "BIRIMFIYAT"), 200.0);
    QCOMPARE(num(*window->balances(), row, "INDIRIMORANI1"), 10.0);
    // 200 less 10 % is 180, times the further rates, rounded to cents: with 0,95 left that is
    // 171,00.
    QCOMPARE(num(*window->balances(), row, "NETBIRIMFIYAT"),
             std::round(180.0 * furtherRates * 100.0) / 100.0);
}

void tst_OrderHistory::balanceVisibility_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<bool>("firstPrice");
    QTest::addColumn<bool>("onHand");
    QTest::addColumn<bool>("orderCounts");
    QTest::addColumn<bool>("status");
    QTest::addColumn<bool>("priceEntry");
    // The tab shows no legend of its own: the main window's is right below.
    for (bool embedded : {true, false}) {
        const char *use = embedded ? "tab" : "modal";
        // Type 0 sees only the status column, in either use.
        QTest::addRow("type 0 %s", use)
            << 0 << embedded << false << false << false << true << false;
        // Type 1 also sees what is on hand; the order count columns appear only in the tab.
        QTest::addRow("type 1 %s", use)
            << 1 << embedded << false << true << embedded << true << false;
        // Type 2 sees every column checked here and has the price entry.
        QTest::addRow("type 2 %s", use)
            << 2 << embedded << true << true << embedded << true << true;
        // Type 3 sees none of these columns, not even the status.
        QTest::addRow("type 3 %s", use)
            << 3 << embedded << false << false << false << false << false;
    }
}

void tst_OrderHistory::balanceVisibility()
{
    QFETCH(int, type);
    QFETCH(bool, embedded);
    QFETCH(bool, firstPrice);
    QFETCH(bool, onHand);
    QFETCH(bool, orderCounts);
    QFETCH(bool, status);
    QFETCH(bool, priceEntry);
    // Built without loading any data: only the columns and entries set by the user type are
    // checked.
    OrderBalancesWindow window(*m_shell, embedded ? OrderBalancesWindow::Use::Embedded
                                                  : OrderBalancesWindow::Use::Modal);
    window.applySessionType(type);
    const DataGrid *grid = window.balancesGrid();
    for (const auto &[key, expected] :
         {std::pair{"ILKFIYAT", firstPrice}, std::pair{"ELDEKI", onHand},
          std::pair{"ALINANSIPARIS", orderCounts}, std::pair{"VERILENSIPARIS", orderCounts},
          std::pair{"DURUM", status}}) {
        // Each column must be both shown and offered, or neither, so a hidden column cannot be
        // picked either.
        QVERIFY2(grid->isColumnShown(QString::fromLatin1(key)) == expected, key);
        QVERIFY2(grid->isColumnOffered(QString::fromLatin1(key)) == expected, key);
    }
    QCOMPARE(findNamed<QAction>(window, u"priceAction"_s)->isVisible(), priceEntry);
    // isVisibleTo, since the window is never shown; the close button and the legend appear only in
    // the modal use.
    QCOMPARE(findNamed<QPushButton>(window, u"closeButton"_s)->isVisibleTo(&window), !embedded);
    QCOMPARE(findNamed<QWidget>(window, u"legendPanel"_s)->isVisibleTo(&window), !embedded);
}

void tst_OrderHistory::movementVisibility_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("onHand");
    QTest::addColumn<bool>("status");
    QTest::newRow("type 0") << 0 << false << true;
    QTest::newRow("type 1") << 1 << true << true;
    QTest::newRow("type 2") << 2 << true << true;
    QTest::newRow("type 3") << 3 << false << false;
}

void tst_OrderHistory::movementVisibility()
{
    QFETCH(int, type);
    QFETCH(bool, onHand);
    QFETCH(bool, status);
    OrderMovementsWindow window(*m_shell, 0);
    // The full column set is there before any user type is applied.
    QCOMPARE(window.movementsGrid()->columns().size(), 57);
    window.applySessionType(type);
    QCOMPARE(window.movementsGrid()->isColumnShown(QStringLiteral("ELDEKI")), onHand);
    QCOMPARE(window.movementsGrid()->isColumnShown(QStringLiteral("DURUM")), status);
    QCOMPARE(window.movementsGrid()->isColumnOffered(QStringLiteral("DURUM")), status);
}

void tst_OrderHistory::allOrdersUseStockNumberZero()
{
    QList<int> asked;
    // The opener is replaced, so showAllOrders records the item number it asks for instead of
    // opening a window.
    m_page->setMovementsOpener([&](int itemNo) { asked << itemNo; });
    m_page->showAllOrders();
    QCOMPARE(asked, QList<int>{0});

    // A window for stock number 0 loads the lines of every item.
    OrderMovementsWindow all(*m_shell, 0);
    QVERIFY(
        startAndWait(&all, &OrderMovementsWindow::movementsLoaded, [&] { all.loadMovements(); }));
    const DataSet &lines = *all.movements();
    QVERIFY(lines.rowCount() > 0);
    std::set<qint64> items;
    for (int row = 0; row < lines.rowCount(); ++row)
        items.insert(qint64(num(lines, row, "STOK_STOKNO")));
    // More than one item, so the list really spans items.
    QVERIFY(items.size() > 1);

    // The smallest item number in the full list; its own window must show some of the lines, not
    // all, and only its own.
    const int itemNo = int(*items.begin());
    OrderMovementsWindow one(*m_shell, itemNo);
    QVERIFY(
        startAndWait(&one, &OrderMovementsWindow::movementsLoaded, [&] { one.loadMovements(); }));
    QVERIFY(one.movements()->rowCount() > 0);
    QVERIFY(one.movements()->rowCount() < lines.rowCount());
    for (int row = 0; row < one.movements()->rowCount(); ++row)
        QCOMPARE(int(num(*one.movements(), row, "STOK_STOKNO")), itemNo);
}

void tst_OrderHistory::itemWithoutMovementsSaysSo()
{
    // An item number no order line has.
    OrderMovementsWindow window(*m_shell, 987654321);
    DataGrid *grid = window.movementsGrid();
    QCOMPARE(grid->emptyText(), QStringLiteral("Bu stok için hareket yok"));
    window.resize(1280, 720);
    window.show();
    // Before the load answers, the grid must not claim the item has no lines.
    QVERIFY(!grid->isEmptyTextShown()); // not before the load has answered
    QVERIFY(startAndWait(&window, &OrderMovementsWindow::movementsLoaded,
                         [&] { window.loadMovements(); }));
    QCOMPARE(window.movements()->rowCount(), 0);
    // Shown only after a load that came back with no rows.
    QVERIFY(grid->isEmptyTextShown());
    // The list of every item has its own words.
    QCOMPARE(OrderMovementsWindow(*m_shell, 0).movementsGrid()->emptyText(),
             QStringLiteral("Sipariş hareketi yok"));
}

void tst_OrderHistory::showOrdersWithoutRowOpensNothing()
{
    StockListPage stock(*m_shell, *m_entry);
    int opened = 0;
    // Counts openings instead of opening a window.
    stock.setOrderMovementsOpener([&](int) { ++opened; });
    // With no rows there is no focused stock row.
    stock.data()->clearRows();
    stock.showFocusedItemOrders();
    QCOMPARE(opened, 0);
}

void tst_OrderHistory::reorderPutsLinesInOnce()
{
    loadOrders();
    QVERIFY(findNamed<DataGrid>(*m_page, u"ordersGrid"_s)->focusRow(0));
    OrderDetailDialog detail(*m_shell, m_entry);
    QVERIFY(startAndWait(&detail, &OrderDetailDialog::orderLoaded,
                         [&] { detail.loadOrder(int(num(orders(), 0, "IDNO"))); }));
    const DataSet &lines = *detail.lines();
    QVERIFY(lines.rowCount() > 0);
    // Quantities summed per item, so an item on two lines of the order counts once: 3 and 2 give
    // 5.
    QMap<qint64, double> ordered;
    for (int row = 0; row < lines.rowCount(); ++row)
        ordered[qint64(num(lines, row, "STOK_STOKNO"))] += num(lines, row, "MIKTAR");

    // An empty basket first.
    emptyBasket();
    DataSet &basket = *m_basket->data();

    // Yes to the question before the lines go in; Ok to the summary.
    m_answer = [](const ShownMessage &m) {
        return int(m.type == MessageConfirmation ? ResultYes : ResultOk);
    };
    // The second round adds the same quantities again, so every expected basket quantity is
    // multiplied by the round number.
    for (int round = 1; round <= 2; ++round) {
        m_messages.clear();
        QVERIFY(
            startAndWait(&detail, &OrderDetailDialog::reorderFinished, [&] { detail.reorder(); }));
        // One question and one information summary each round, and no message per item.
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages.last().type, MessageInformation);
        QVERIFY(loadBasketAndWait(*m_basket));
        // One basket line per distinct item, in both rounds.
        QCOMPARE(basket.rowCount(), int(ordered.size()));
        bool rounded = false;
        for (auto it = ordered.cbegin(); it != ordered.cend(); ++it) {
            const int row = findRow(basket, QStringLiteral("STOKNO"), it.key());
            QVERIFY(row >= 0);
            // Whole boxes of the item as it is sold today, as the item entry takes them.
            const int box = readBasketLine(basket, row).koliadet;
            QCOMPARE(num(basket, row, "MIKTAR"),
                     double(roundUpToBox(qRound(it.value()), box)) * round);
            // True when any item's quantity changed in the rounding to boxes.
            rounded = rounded || roundUpToBox(qRound(it.value()), box) != qRound(it.value());
        }
        // Not without a word.
        QCOMPARE(m_messages.last().text.contains(QStringLiteral("Koli adedine yuvarlananlar: ")),
                 rounded);
    }
    // After the second round the summary holds the word "artırıldı".
    QVERIFY(m_messages.last().text.contains(QStringLiteral("artırıldı")));
}

void tst_OrderHistory::reorderMatchesByItemNumber()
{
    loadOrders();
    OrderDetailDialog detail(*m_shell, m_entry);
    QVERIFY(startAndWait(&detail, &OrderDetailDialog::orderLoaded,
                         [&] { detail.loadOrder(int(num(orders(), 0, "IDNO"))); }));
    DataSet &lines = *detail.lines();
    QVERIFY(lines.rowCount() >= 2);
    // No line has a barcode any more, and the last one's item is gone from the catalogue.
    const int barkod = lines.fieldIndex(QStringLiteral("BARKOD"));
    const int itemNo = lines.fieldIndex(QStringLiteral("STOK_STOKNO"));
    const int name = lines.fieldIndex(QStringLiteral("STOKADI"));
    // The last line is given an item number the catalogue does not have, and a name to look for in
    // the summary.
    const int gone = lines.rowCount() - 1;
    // Every barcode is emptied, so each item can be found only by its number.
    for (int row = 0; row < lines.rowCount(); ++row)
        lines.setString(row, barkod, QString());
    lines.setInt(gone, itemNo, 99999999);
    lines.setString(gone, name, QStringLiteral("ESKİ ÜRÜN"));
    // Every item number but the last line's; a set, so an item on several lines counts once.
    std::set<qint64> sold;
    for (int row = 0; row < gone; ++row)
        sold.insert(lines.intAt(row, itemNo));

    emptyBasket();
    m_answer = [](const ShownMessage &m) {
        return int(m.type == MessageConfirmation ? ResultYes : ResultOk);
    };
    QVERIFY(startAndWait(&detail, &OrderDetailDialog::reorderFinished, [&] { detail.reorder(); }));
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.last().type, MessageInformation);
    // The summary read line by line.
    QStringList summary = m_messages.last().text.split(QLatin1Char('\n'));
    // A quantity rounded up to today's boxes is named last.
    if (summary.size() == 3
        && summary.last().startsWith(QStringLiteral("Koli adedine yuvarlananlar: ")))
        summary.removeLast();
    // The count of lines added and the not-sold item by name, in that order.
    QCOMPARE(summary, (QStringList{QStringLiteral("%1 satır sepete eklendi.").arg(sold.size()),
                                   QStringLiteral("Artık satılmayan ürünler: ESKİ ÜRÜN")}));
    QVERIFY(loadBasketAndWait(*m_basket));
    const DataSet &basket = *m_basket->data();
    // One basket line for each item still sold, and each one found by its number.
    QCOMPARE(basket.rowCount(), int(sold.size()));
    for (const qint64 item : sold)
        QVERIFY(findRow(basket, QStringLiteral("STOKNO"), item) >= 0);
}

void tst_OrderHistory::reorderWithoutConnection()
{
    // A server of its own, stopped half-way; the others' server stays up.
    TestServer server;
    // Its own demo server, so stopping it leaves m_server running for the other tests.
    QVERIFY2(server.startDemo(), qPrintable(server.errors()));
    TSonucBilgisi dealer;
    dealer.copyFrom(m_shell->session());
    // The shell switches to the own server and its session; the guard switches it back.
    m_shell->setConnection(&server.connection());
    m_shell->session().copyFrom(server.session());
    // Atomic, so the retry callback can count from the lookup's worker thread as well as from the
    // UI thread.
    std::atomic<int> failedAttempts = 0;
    // Declared after server, so it runs before server is destroyed, and the shell never points at
    // a dead connection.
    const auto restore = qScopeGuard([&] {
        m_shell->setConnection(&m_server.connection());
        m_shell->session().copyFrom(dealer);
    });

    // An order of three items at least.
    DataSet list;
    // Fetches the customer's earlier orders from the own server, without a session.
    QVERIFY(RemoteCall::run(server.connection(), nullptr, 1,
                            [&](ServerMethodsClient &client, SessionCopy &) {
                                client.OncekiSiparisler(m_shell->session().CARINO(), &list);
                            }));
    OrderDetailDialog detail(*m_shell, m_entry);
    QStringList names;
    // Loads orders one after another until one has at least three distinct items; names is rebuilt
    // for each, so it ends up holding the last order loaded.
    for (int row = 0; row < list.rowCount() && names.size() < 3; ++row) {
        QVERIFY(startAndWait(&detail, &OrderDetailDialog::orderLoaded,
                             [&] { detail.loadOrder(int(num(list, row, "IDNO"))); }));
        const DataSet &lines = *detail.lines();
        std::set<qint64> seen;
        names.clear();
        for (int line = 0; line < lines.rowCount(); ++line) {
            // A repeated item is skipped, so each item is named once, in line order.
            if (!seen.insert(qint64(num(lines, line, "STOK_STOKNO"))).second)
                continue;
            // Each item is named as its trimmed barcode, a hyphen and its trimmed name.
            names << lines.stringAt(line, lines.fieldIndex(QStringLiteral("BARKOD"))).trimmed()
                         + QLatin1Char('-')
                         + lines.stringAt(line, lines.fieldIndex(QStringLiteral("STOKADI")))
                               .trimmed();
        }
    }
    QVERIFY(names.size() >= 3);

    // On the worker, before it looks up the second item.
    connect(&detail, &OrderDetailDialog::reorderStarted, &detail, [&](WorkProgress *lookup) {
        // A direct connection runs the slot on the worker as it reports progress, so the server is
        // stopped after the first lookup and before the second one starts.
        connect(
            lookup, &WorkProgress::advanced, lookup,
            [&](int lookedUp) {
                if (lookedUp == 1)
                    runOnUiThreadAndWait([&] { server.stop(); });
            },
            Qt::DirectConnection);
    });
    // Every failed connection attempt on the own server is counted.
    server.connection().connectRetry = {2, 0, [&](int) { ++failedAttempts; }};
    m_answer = [](const ShownMessage &m) {
        return int(m.type == MessageConfirmation ? ResultYes : ResultOk);
    };
    QVERIFY(startAndWait(&detail, &OrderDetailDialog::reorderFinished, [&] { detail.reorder(); }));

    // The question and the summary: no message per item, one round of attempts in all.
    QCOMPARE(m_messages.size(), 2);
    // Two attempts in all: the round is not repeated for each item still to look up.
    QCOMPARE(failedAttempts.load(), 2);
    const ShownMessage &summary = m_messages.last();
    QCOMPARE(summary.type, MessageWarning);
    // A warning of two lines: the connection message, then every distinct item of the order,
    // joined by a comma and a space.
    QCOMPARE(summary.text.split(QLatin1Char('\n')),
             (QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"),
                          QStringLiteral("Bağlantı olmadığı için sepete eklenmeyen ürünler: ")
                              + names.join(QStringLiteral(", "))}));
}

QTEST_MAIN(tst_OrderHistory)
void tst_OrderHistory::readFieldsAreServerFields_data()
{
    QTest::addColumn<bool>("balances");
    QTest::addColumn<QString>("field");
    // One row checks IDNO in the earlier orders; the rest check each order-line field in the
    // balance lines.
    QTest::newRow("earlier orders IDNO") << false << QString(OrderField::OrderNo);
    for (const QLatin1StringView field :
         {OrderLineField::OrderNo, OrderLineField::LineNo, OrderLineField::ItemNo,
          OrderLineField::MovementNo, OrderLineField::Barcode, OrderLineField::ItemName,
          OrderLineField::Description, OrderLineField::FinishCode, OrderLineField::Brand,
          OrderLineField::Model, OrderLineField::Quantity, OrderLineField::Delivered,
          OrderLineField::Balance, OrderLineField::OnHand, OrderLineField::UnitPrice,
          OrderLineField::Discount1, OrderLineField::Vat, OrderLineField::Amount,
          OrderLineField::DiscountAmount})
        QTest::addRow("balance lines %s", field.data()) << true << QString(field);
}

void tst_OrderHistory::readFieldsAreServerFields()
{
    QFETCH(bool, balances);
    QFETCH(QString, field);
    // A balances window is loaded for each balance field; otherwise the earlier-orders tab is
    // shown and its data set is checked.
    if (balances) {
        const auto window = balancesWindow();
        QVERIFY(window->balances()->isOpen());
        // A non-negative index means the server's data set holds a field of that name.
        QVERIFY(window->balances()->fieldIndex(field) >= 0);
    } else {
        loadOrders();
        QVERIFY(orders().isOpen());
        QVERIFY(orders().fieldIndex(field) >= 0);
    }
}

#include "tst_orderhistory.moc"
