// SPDX-License-Identifier: LicenseRef-Mervak
// Earlier orders, their detail, the open balances and the order movements against the
// reference server: what is listed, the totals' arithmetic and formats, the balance changes
// and their questions, the columns by user type, and putting an order into the basket again.
#include "appcore/backgroundtask.h"
#include "appcore/pagecontrol.h"
#include "catalogue/itementry.h"
#include "catalogue/stocklistpage.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "orders/basketpage.h"
#include "orders/changebalancedialog.h"
#include "orders/changepricedialog.h"
#include "orders/orderbalanceswindow.h"
#include "orders/orderdetaildialog.h"
#include "orders/orderfooterpanel.h"
#include "orders/ordermovementswindow.h"
#include "orders/ordertotals.h"
#include "orders/previousorderspage.h"
#include "remote/dataset.h"
#include "support/testserver.h"
#include "support/testshell.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>

using namespace Mervak;
using Mervak::Test::TestServer;

namespace {

double num(const DataSet &ds, int row, const char *field)
{
    return ds.doubleAt(row, ds.fieldIndex(QString::fromLatin1(field)));
}

// A data set with the fields the totals read, one row per (amount, discount, VAT rate).
using Lines = QList<std::array<double, 3>>;

std::unique_ptr<DataSet> linesOf(const Lines &rows)
{
    auto ds = std::make_unique<DataSet>();
    const int amount = ds->addField(QStringLiteral("TUTAR"), FieldType::Float);
    const int discount = ds->addField(QStringLiteral("INDIRIMTUTAR"), FieldType::Float);
    const int vat = ds->addField(QStringLiteral("KDV"), FieldType::Float);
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
    QSignalSpy finished(object, signal);
    start();
    return !finished.isEmpty() || finished.wait(30000);
}

} // namespace

class tst_OrderHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Showing the tab lists the customer's orders, every one of them his, with the note
    // columns held to 200 pixels.
    void tabListsCustomersOrders();
    // The detail of an order shows its lines and its footer; its totals are those of its lines.
    void detailShowsLinesAndFooter();
    // The tax is 20 % of the net whatever the lines' VAT; the grand total has two integer
    // digits, the others one.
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
    // The net and the VAT-inclusive price follow every key in the price dialog.
    void priceDialog_data();
    void priceDialog();
    // A sales manager's price change is kept by the server and listed.
    void managerChangesPrice();
    // Columns and entries by user type, for the tab and the modal use.
    void balanceVisibility_data();
    void balanceVisibility();
    void movementVisibility_data();
    void movementVisibility();
    // "Tüm Siparişler" asks for stock number 0 and lists the lines of every item.
    void allOrdersUseStockNumberZero();
    // "Siparişleri Göster" without a focused stock row opens nothing.
    void showOrdersWithoutRowOpensNothing();
    // An order put into the basket twice gives one line per item, with the quantities added.
    void reorderPutsLinesInOnce();

private:
    DataSet &orders() { return *m_shell->dataSet(TabPage::OncekiSiparisler); }
    void loadOrders();
    std::unique_ptr<OrderBalancesWindow> balancesWindow();
    int focusBalanceWithRoom(OrderBalancesWindow &window);

    TestServer m_server;
    std::unique_ptr<TestShell> m_shell;
    ItemEntry *m_entry = nullptr;
    BasketPage *m_basket = nullptr;
    PreviousOrdersPage *m_page = nullptr;
    QList<ShownMessage> m_messages;
    std::function<int(const ShownMessage &)> m_answer;
};

void tst_OrderHistory::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY2(m_server.startDemo(), qPrintable(m_server.errors()));
    Testing::setConnectCheckTiming(2, 0);
    m_shell = std::make_unique<TestShell>();
    m_shell->setConnection(&m_server.connection());
    m_shell->session().Kopyala(m_server.session());
    QVERIFY(m_shell->session().CARINO() > 0);
    m_entry = new ItemEntry(*m_shell, m_shell.get());
    m_basket = new BasketPage(*m_shell, *m_entry);
    m_entry->setBasketLink(m_basket);
    m_shell->placePage(TabPage::Sepet, m_basket);
    m_page = new PreviousOrdersPage(*m_shell, m_entry);
    m_shell->placePage(TabPage::OncekiSiparisler, m_page);
    m_shell->resize(1350, 760);
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_shell.get()));
}

void tst_OrderHistory::cleanupTestCase()
{
    setMessageDialogHook({});
    // A footer load may still be on its way; it must not outlive the connection.
    backgroundPool()->waitForDone();
    Testing::resetConnectCheckTiming();
    m_shell.reset();
    m_server.stop();
}

void tst_OrderHistory::init()
{
    m_messages.clear();
    m_answer = {};
    setMessageDialogHook([this](const ShownMessage &m) {
        m_messages << m;
        if (m_answer)
            return m_answer(m);
        return int(m.defaultButton == mbNo ? mrNo : mrOk);
    });
}

void tst_OrderHistory::loadOrders()
{
    QSignalSpy loaded(m_page, &PreviousOrdersPage::loaded);
    m_page->showPage();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), false);
}

std::unique_ptr<OrderBalancesWindow> tst_OrderHistory::balancesWindow()
{
    auto window = std::make_unique<OrderBalancesWindow>(*m_shell, OrderBalancesWindow::Use::Modal,
                                                        m_shell.get());
    window->applySessionType(m_shell->session().MusteriTipi());
    window->resize(1300, 700);
    window->show();
    if (!startAndWait(window.get(), &OrderBalancesWindow::balancesLoaded,
                      [&] { window->loadBalances(); }))
        qWarning("the balances did not load");
    return window;
}

// Focuses a balance line whose remaining quantity can be changed to 1; its data set row.
int tst_OrderHistory::focusBalanceWithRoom(OrderBalancesWindow &window)
{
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
    QVERIFY(orders().rowCount() >= 5);
    QCOMPARE(m_page->ordersGrid()->rowCount(), orders().rowCount());
    const int carino = m_shell->session().CARINO();
    for (int row = 0; row < orders().rowCount(); ++row)
        QCOMPARE(int(num(orders(), row, "CARINO")), carino);
    QCOMPARE(m_page->ordersGrid()->columnWidth(QStringLiteral("VERENINNOTU")), 200);
    QCOMPARE(m_page->ordersGrid()->columnWidth(QStringLiteral("ALANNOTU")), 200);
    QVERIFY(m_messages.isEmpty());
}

void tst_OrderHistory::detailShowsLinesAndFooter()
{
    loadOrders();
    QVERIFY(m_page->ordersGrid()->focusRow(0));
    const int orderNo = int(num(orders(), 0, "IDNO"));
    int shown = 0;
    connect(m_page, &PreviousOrdersPage::detailAboutToShow, this, [&](OrderDetailDialog *d) {
        ++shown;
        QCOMPARE(d->orderNo(), orderNo);
        QVERIFY(d->lines()->rowCount() > 0);
        for (int row = 0; row < d->lines()->rowCount(); ++row)
            QCOMPARE(int(num(*d->lines(), row, "IDNO")), orderNo);
        QVERIFY(!d->footerPanel()->stateLabel()->text().isEmpty());
        const OrderTotals t = SumOrderTotals(*d->lines());
        QCOMPARE(d->footerPanel()->grandLabel()->text(), FormatGrandTotal(t.grand));
        QTimer::singleShot(0, d, &QDialog::reject);
    });
    m_page->inspectOrder();
    QVERIFY(QTest::qWaitFor([&] { return shown > 0; }, 30000));
    QCOMPARE(shown, 1);
    QVERIFY(m_messages.isEmpty());
    disconnect(m_page, &PreviousOrdersPage::detailAboutToShow, this, nullptr);
}

void tst_OrderHistory::totals_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("grand");
    QTest::newRow("net 100 at 8 % VAT") << Lines{{60, 0, 8}, {40, 0, 8}} << "100,00"
                                        << "20,00"
                                        << "120,00";
    QTest::newRow("net 100 after discount") << Lines{{125, 25, 18}} << "100,00"
                                            << "20,00"
                                            << "120,00";
    QTest::newRow("grand 5") << Lines{{5, 0.83, 20}} << "4,17"
                             << "0,83"
                             << "05,00";
    QTest::newRow("no lines") << Lines{} << "0,00"
                              << "0,00"
                              << "00,00";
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
    panel.showTotals(SumOrderTotals(*ds));
    QCOMPARE(panel.netLabel()->text(), net);
    QCOMPARE(panel.taxLabel()->text(), tax);
    QCOMPARE(panel.grandLabel()->text(), grand);
}

void tst_OrderHistory::sellerNote_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QString() << QStringLiteral("Hazırlanıyor");
    QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("Hazırlanıyor");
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
    panel.showFooter(footer, true);
    QCOMPARE(panel.theirNoteEdit()->toPlainText(), shown);
    // The balances window never shows it.
    panel.showFooter(footer, false);
    QCOMPARE(panel.theirNoteEdit()->toPlainText(), QStringLiteral("Hazırlanıyor"));
}

void tst_OrderHistory::deleteBalanceAsksFirst()
{
    auto window = balancesWindow();
    const int before = window->balances()->rowCount();
    QVERIFY(before > 1);
    QVERIFY(window->balancesGrid()->focusRow(0));
    const int movementNo = int(num(*window->balances(), 0, "STOKHAR_NO"));

    window->deleteBalance(); // the hook answers the preselected button: No
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().type, mtConfirmation);
    QCOMPARE(m_messages.first().defaultButton, mbNo);
    QVERIFY(startAndWait(window.get(), &OrderBalancesWindow::balancesLoaded,
                         [&] { window->loadBalances(); }));
    QCOMPARE(window->balances()->rowCount(), before);

    m_messages.clear();
    QVERIFY(window->balancesGrid()->focusRow(
        FindRow(*window->balances(), QStringLiteral("STOKHAR_NO"), movementNo)));
    m_answer = [](const ShownMessage &) { return int(mrYes); };
    QVERIFY(startAndWait(window.get(), &OrderBalancesWindow::balancesLoaded,
                         [&] { window->deleteBalance(); }));
    QCOMPARE(m_messages.size(), 1); // no message follows a deletion
    QCOMPARE(window->balances()->rowCount(), before - 1);
    QCOMPARE(FindRow(*window->balances(), QStringLiteral("STOKHAR_NO"), movementNo), -1);
    QCOMPARE(window->balancesGrid()->rowCount(), before - 1);
}

void tst_OrderHistory::secondChangeWaitsForFirst()
{
    auto window = balancesWindow();
    const int before = window->balances()->rowCount();
    QVERIFY(before > 1);
    QVERIFY(window->balancesGrid()->focusRow(0));
    m_answer = [](const ShownMessage &) { return int(mrYes); };
    QSignalSpy loaded(window.get(), &OrderBalancesWindow::balancesLoaded);
    window->deleteBalance();
    QVERIFY(window->isBusy());
    QVERIFY(!window->deleteAction()->isEnabled());
    window->deleteBalance();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(window->balances()->rowCount(), before - 1);
    QVERIFY(!window->isBusy());
    QVERIFY(window->deleteAction()->isEnabled());
}

void tst_OrderHistory::changedBalanceIsListed()
{
    auto window = balancesWindow();
    const int row = focusBalanceWithRoom(*window);
    QVERIFY(row >= 0);
    const int movementNo = int(num(*window->balances(), row, "STOKHAR_NO"));
    const double delivered = num(*window->balances(), row, "TESLIMEDILEN");
    int shown = 0;
    connect(window.get(), &OrderBalancesWindow::changeBalanceAboutToShow, this,
            [&](ChangeBalanceDialog *d) {
                ++shown;
                QCOMPARE(d->newBalanceBox()->minimum(), 1);
                QCOMPARE(d->newBalanceBox()->maximum(), 1000);
                QCOMPARE(d->newBalanceBox()->value(), 1);
                QTimer::singleShot(0, d, [d] { d->changeButton()->click(); });
            });
    m_answer = [](const ShownMessage &m) { return int(m.type == mtConfirmation ? mrYes : mrOk); };
    QVERIFY(startAndWait(window.get(), &OrderBalancesWindow::balancesLoaded,
                         [&] { window->changeBalance(); }));
    QCOMPARE(shown, 1);
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.at(0).defaultButton, mbYes);
    QCOMPARE(m_messages.at(1).text, QStringLiteral("Bakiye Değiştirildi !"));
    const int now = FindRow(*window->balances(), QStringLiteral("STOKHAR_NO"), movementNo);
    QVERIFY(now >= 0);
    QCOMPARE(num(*window->balances(), now, "KALAN"), 1.0);
    QCOMPARE(num(*window->balances(), now, "MIKTAR"), delivered + 1);
}

void tst_OrderHistory::newBalanceEnter()
{
    ChangeBalanceDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSpinBox *box = dialog.newBalanceBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("0"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(dialog.isVisible());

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
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("withVat");
    QTest::newRow("200 at 10 %") << "200"
                                 << "10"
                                 << "180,00"
                                 << "216,00";
    QTest::newRow("rate 0") << "200"
                            << "0"
                            << "200,00"
                            << "240,00";
    QTest::newRow("small") << "5"
                           << "0"
                           << "05,00"
                           << "06,00";
    QTest::newRow("unreadable price") << "abc"
                                      << "10"
                                      << "00,00"
                                      << "00,00";
    QTest::newRow("unreadable rate") << "200"
                                     << "x"
                                     << "200,00"
                                     << "240,00";
    QTest::newRow("decimals") << "12,50"
                              << "10"
                              << "11,25"
                              << "13,50";
}

void tst_OrderHistory::priceDialog()
{
    QFETCH(QString, price);
    QFETCH(QString, rate);
    QFETCH(QString, net);
    QFETCH(QString, withVat);
    ChangePriceDialog dialog;
    dialog.setPrice(1);
    dialog.setRate(0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Typed key by key: the labels follow each key.
    dialog.priceEdit()->clear();
    QTest::keyClicks(dialog.priceEdit(), price);
    dialog.rateEdit()->clear();
    QTest::keyClicks(dialog.rateEdit(), rate);
    QCOMPARE(dialog.netLabel()->text(), net);
    QCOMPARE(dialog.vatIncludedLabel()->text(), withVat);
}

void tst_OrderHistory::managerChangesPrice()
{
    const TSonucBilgisi dealer = m_shell->session();
    TSonucBilgisi manager = m_server.session(QStringLiteral("DEMO-TIP2"));
    QCOMPARE(manager.MusteriTipi(), 2);
    manager.setCARINO(dealer.CARINO());
    m_shell->session().Kopyala(manager);
    // The connection now carries the manager's session; the dealer signs in again after.
    const auto restore = qScopeGuard([&] {
        m_shell->session().Kopyala(dealer);
        m_server.session();
    });

    auto window = balancesWindow();
    QVERIFY(window->priceAction()->isVisible());
    QVERIFY(window->balancesGrid()->isColumnShown(QStringLiteral("ILKFIYAT")));
    QVERIFY(window->balancesGrid()->focusRow(0));
    const int movementNo = int(num(*window->balances(), 0, "STOKHAR_NO"));
    connect(window.get(), &OrderBalancesWindow::changePriceAboutToShow, this,
            [&](ChangePriceDialog *d) {
                d->setPrice(200);
                d->setRate(10);
                QTimer::singleShot(0, d, [d] { d->changeButton()->click(); });
            });
    QVERIFY(startAndWait(window.get(), &OrderBalancesWindow::balancesLoaded,
                         [&] { window->changePrice(); }));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Fiyat Değiştirildi !"));
    QCOMPARE(m_messages.first().type, mtInformation);
    const int row = FindRow(*window->balances(), QStringLiteral("STOKHAR_NO"), movementNo);
    QVERIFY(row >= 0);
    QCOMPARE(num(*window->balances(), row, "BIRIMFIYAT"), 200.0);
    QCOMPARE(num(*window->balances(), row, "INDIRIMORANI1"), 10.0);
    QCOMPARE(num(*window->balances(), row, "NETBIRIMFIYAT"), 180.0);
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
        QTest::addRow("type 0 %s", use)
            << 0 << embedded << false << false << false << true << false;
        QTest::addRow("type 1 %s", use)
            << 1 << embedded << false << true << embedded << true << false;
        QTest::addRow("type 2 %s", use)
            << 2 << embedded << true << true << embedded << true << true;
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
    OrderBalancesWindow window(*m_shell, embedded ? OrderBalancesWindow::Use::Embedded
                                                  : OrderBalancesWindow::Use::Modal);
    window.applySessionType(type);
    const DataGrid *grid = window.balancesGrid();
    for (const auto &[key, expected] :
         {std::pair{"ILKFIYAT", firstPrice}, std::pair{"ELDEKI", onHand},
          std::pair{"ALINANSIPARIS", orderCounts}, std::pair{"VERILENSIPARIS", orderCounts},
          std::pair{"DURUM", status}}) {
        QVERIFY2(grid->isColumnShown(QString::fromLatin1(key)) == expected, key);
        QVERIFY2(grid->isColumnOffered(QString::fromLatin1(key)) == expected, key);
    }
    QCOMPARE(window.priceAction()->isVisible(), priceEntry);
    QCOMPARE(window.closeButton()->isVisibleTo(&window), !embedded);
    QCOMPARE(window.legendStrip()->isVisibleTo(&window), !embedded);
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
    QCOMPARE(window.movementsGrid()->columns().size(), 57);
    window.applySessionType(type);
    QCOMPARE(window.movementsGrid()->isColumnShown(QStringLiteral("ELDEKI")), onHand);
    QCOMPARE(window.movementsGrid()->isColumnShown(QStringLiteral("DURUM")), status);
    QCOMPARE(window.movementsGrid()->isColumnOffered(QStringLiteral("DURUM")), status);
}

void tst_OrderHistory::allOrdersUseStockNumberZero()
{
    QList<int> asked;
    m_page->setMovementsOpener([&](int stokno) { asked << stokno; });
    m_page->showAllOrders();
    QCOMPARE(asked, QList<int>{0});

    OrderMovementsWindow all(*m_shell, 0);
    QVERIFY(
        startAndWait(&all, &OrderMovementsWindow::movementsLoaded, [&] { all.loadMovements(); }));
    const DataSet &lines = *all.movements();
    QVERIFY(lines.rowCount() > 0);
    std::set<qint64> items;
    for (int row = 0; row < lines.rowCount(); ++row)
        items.insert(qint64(num(lines, row, "STOK_STOKNO")));
    QVERIFY(items.size() > 1);

    const int stokno = int(*items.begin());
    OrderMovementsWindow one(*m_shell, stokno);
    QVERIFY(
        startAndWait(&one, &OrderMovementsWindow::movementsLoaded, [&] { one.loadMovements(); }));
    QVERIFY(one.movements()->rowCount() > 0);
    QVERIFY(one.movements()->rowCount() < lines.rowCount());
    for (int row = 0; row < one.movements()->rowCount(); ++row)
        QCOMPARE(int(num(*one.movements(), row, "STOK_STOKNO")), stokno);
}

void tst_OrderHistory::showOrdersWithoutRowOpensNothing()
{
    StockListPage stock(*m_shell, *m_entry);
    int opened = 0;
    stock.setOrderMovementsOpener([&](int) { ++opened; });
    m_shell->dataSet(TabPage::StokListesi)->clearRows();
    stock.showFocusedItemOrders();
    QCOMPARE(opened, 0);
}

void tst_OrderHistory::reorderPutsLinesInOnce()
{
    loadOrders();
    QVERIFY(m_page->ordersGrid()->focusRow(0));
    OrderDetailDialog detail(*m_shell, m_entry);
    QVERIFY(startAndWait(&detail, &OrderDetailDialog::orderLoaded,
                         [&] { detail.loadOrder(int(num(orders(), 0, "IDNO"))); }));
    const DataSet &lines = *detail.lines();
    QVERIFY(lines.rowCount() > 0);
    QMap<qint64, double> ordered;
    for (int row = 0; row < lines.rowCount(); ++row)
        ordered[qint64(num(lines, row, "STOK_STOKNO"))] += num(lines, row, "MIKTAR");

    // An empty basket first.
    QVERIFY(RemoteCall::run(m_server.connection(), &m_shell->session(), 1,
                            [](ServerMethodsClient &client, SessionCopy &copy) {
                                client.SepetHepsiniSil(std::move(copy));
                            }));
    QVERIFY(loadBasketAndWait(*m_basket));
    DataSet &basket = *m_shell->dataSet(TabPage::Sepet);
    QCOMPARE(basket.rowCount(), 0);

    m_answer = [](const ShownMessage &m) { return int(m.type == mtConfirmation ? mrYes : mrOk); };
    for (int round = 1; round <= 2; ++round) {
        m_messages.clear();
        QVERIFY(
            startAndWait(&detail, &OrderDetailDialog::reorderFinished, [&] { detail.reorder(); }));
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages.last().type, mtInformation);
        QVERIFY(loadBasketAndWait(*m_basket));
        QCOMPARE(basket.rowCount(), int(ordered.size()));
        for (auto it = ordered.cbegin(); it != ordered.cend(); ++it) {
            const int row = FindRow(basket, QStringLiteral("STOKNO"), it.key());
            QVERIFY(row >= 0);
            QCOMPARE(num(basket, row, "MIKTAR"), it.value() * round);
        }
    }
    QVERIFY(m_messages.last().text.contains(QStringLiteral("artırıldı")));
}

QTEST_MAIN(tst_OrderHistory)
#include "tst_orderhistory.moc"
