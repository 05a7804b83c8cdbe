// SPDX-License-Identifier: LicenseRef-Mervak
// The main window without a server: layout, user-type adjustments, the exit question, the
// search edit and the hand-over of tab captions from a worker.
#include "appcore/appstyle.h"
#include "appcore/backgroundload.h"
#include "appcore/backgroundtask.h"
#include "appcore/busyindicator.h"
#include "appcore/deploysettings.h"
#include "appcore/endprocess.h"
#include "appcore/pagecontrol.h"
#include "appcore/passwordstore.h"
#include "appcore/tabload.h"
#include "appcore/usersettings.h"
#include "catalogue/itementrydialog.h"
#include "catalogue/stocklistpage.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "orders/orderbalanceswindow.h"
#include "orders/orderconfirmationdialog.h"
#include "orders/orderfooterpanel.h"
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/servermethodsclient.h"
#include "remote/sessionrecords.h"
#include "shell/mainwindow.h"
#include "shell/sessionrenewal.h"
#include "staff/customerselectionwindow.h"
#include "widgets/datagrid.h"
#include "widgets/elidedlabel.h"
#include "widgets/gridproxymodel.h"
#include "widgets/gridview.h"

#include "support/knownpasswords.h"
#include "support/memorypasswordstore.h"
#include "support/messageanswerer.h"
#include "support/testserver.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <atomic>
#include <optional>

using namespace Mervak;
using Mervak::Test::TestServer;

namespace {

// Pages load when their tab is shown; without a server those loads fail at once.
void quickRetry(MainWindow &form)
{
    form.connection().connectRetry = {1, 0, {}};
}

/*!
    Answers a modal window of type \a Window as a person would, once it is shown over \a form:
    \a answer gets the window, filled and shown, and closes it.
*/
template<typename Window>
void answerModal(QWidget *form, std::function<void(Window &)> answer)
{
    auto poll = new QTimer(form);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, form, [poll, answer = std::move(answer)] {
        auto window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!window)
            return;
        poll->stop();
        poll->deleteLater();
        answer(*window);
    });
    poll->start();
}

// The customer selection, counted and shown.
void answerCustomerSelection(QWidget *form, std::function<void(CustomerSelectionWindow &)> answer)
{
    answerModal<CustomerSelectionWindow>(form, std::move(answer));
}

/*!
    Signs \a form in on \a server as the login does it for the computer \a computer: the
    window's calls carry that user's session.
*/
bool signIn(MainWindow &form, const TestServer &server, const QString &computer)
{
    form.connection().HostName = QStringLiteral("127.0.0.1");
    form.connection().Port = QString::number(server.port());
    TSonucBilgisi user;
    RemoteCall::run(
        form.connection(), nullptr, 0,
        [&](ServerMethodsClient &client, SessionCopy &) {
            if (const auto found = client.BuyukGetir(computer))
                user.copyFrom(*found);
        },
        RemoteCall::Use::Clone);
    if (user.ADI().isEmpty())
        return false;
    const std::unique_ptr<ServerConnection> signing = form.connection().clone();
    signing->open();
    signing->signIn(computer, user.ADI(), Test::knownPassword(user.ADI()));
    form.connection().setSessionToken(signing->sessionToken());
    form.session().copyFrom(user);
    form.applyUserType();
    return true;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Stands in for the default browser.
    void openUrl(const QUrl &url) { m_opened << url; }

private Q_SLOTS:
    void init();
    void cleanup();

    void layoutAsDesigned();
    void userType_data();
    void userType();
    void exitQuestion_data();
    void exitQuestion();
    void searchEditUpperCases_data();
    void searchEditUpperCases();
    void headerLabels();
    void tabCaptionFromWorker();
    // A lapsed session asks for the password once, whichever calls met it, and the calls are
    // repeated; "Vazgeç" leaves the call refused and the next call asks again; a password kept
    // by "Beni hatırla" renews without a word.
    void lapsedSessionRenewed();
    // "Başka Cari Seç": a customer chosen empties the stock list and shows it for the new
    // customer; "Vazgeç" closes only the selection: same customer, same list, same page, the
    // program running.
    void changeOfCustomerResetsStockList_data();
    void changeOfCustomerResetsStockList();
    // "Başka Cari Seç": the customer chosen in the selection is the one the window works on.
    void otherCustomerChosen();
    void webSiteEntry();
    // "Sanal Pos ile Ödeme" shows the hidden card-payment tab and activates it; without a
    // balance from the server the connection error leads back to the stock list.
    void cardPaymentEntry();
    // "Mail Gönder" and "Şifre Değiştirme İsteği" open their dialogs over the window; the
    // request dialog opens also when the server cannot be reached, after saying so.
    void messageEntries();
    void accessibleNames();
    void tabKeys_data();
    void tabKeys();
    void tabRowTakesFocus();
    void customerChangeWaitsForSearch();
    // Another start for the same user: the stock list's columns, widths and sort and the
    // window's place as the user left them.
    void layoutKeptAcrossRestart();
    // Compact view: one header line, no upper banner, one-line rows in the grids; full view
    // as designed. The menu's entry switches at once; at 1280 pixels nothing of the header's
    // lines or the search edit's hint is cut.
    void compactView_data();
    void compactView();
    /*!
        At 1280×720 the basket's columns and its footer, "Tüm satırlar" and all, fit without
        scrolling sideways. Under the balances the order's messages are no higher than its
        facts and totals, so that the grid keeps its lines: a dozen or more in compact view.
    */
    void roomAt1280_data();
    void roomAt1280();
    // Under Qt's Turkish texts the send key reads Ctrl+Enter in the menu and the tooltip.
    void sendKeyNamedEnter();
    // Ctrl+F and F3 bring the keyboard to the search edit, its text selected, from anywhere.
    void searchKeys_data();
    void searchKeys();
    // Down from the search edit while the stock list is empty leaves the keyboard there.
    void downWithoutResultsStays();
    // The status legend shows under the pages whose grids show a status.
    void legendOnStatusPages();
    // From the typed search text to the order confirmation in at most eight keys: Down,
    // Enter, (the quantity), Enter, Ctrl+2, Ctrl+Enter.
    void keyboardPathToConfirmation();

private:
    QList<ShownMessage> m_messages;
    int m_answer = ResultNo;
    QList<int> m_exitCodes;
    QMetaObject::Connection m_exitWatch;
    QList<QUrl> m_opened;
};

void tst_MainWindow::init()
{
    m_messages.clear();
    m_exitCodes.clear();
    m_answer = ResultNo;
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        return m_answer;
    });
    m_exitWatch = connect(ProcessEnd::instance(), &ProcessEnd::requested, this,
                          [this](int code) { m_exitCodes << code; });
}

void tst_MainWindow::cleanup()
{
    // A load still running ends here, and its completion with the messages it kept is served
    // within the test that started it.
    while (!backgroundPool()->waitForDone(10))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    Test::answerMessages({});
    disconnect(m_exitWatch);
}

void tst_MainWindow::layoutAsDesigned()
{
    MainWindow form;
    quickRetry(form);
    PageControl *tabs = form.pageControl();
    const QStringList names = {"stockListTab",     "basketTab",   "previousOrdersTab",
                               "statementTab",     "newItemsTab", "campaignItemsTab",
                               "announcementsTab", "balancesTab", "cardPaymentTab"};
    const QStringList captions = {"Stok Listesi", "Sepet",        "Önceki Siparişler",
                                  "Cari Ekstre",  "Yeni Stoklar", "Kampanyalı Stoklar",
                                  "Duyurular",    "Bakiyeler",    "Sanal Pos"};
    QCOMPARE(tabs->count(), 9);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(tabs->page(i)->objectName(), names.at(i));
        QCOMPARE(tabs->caption(i), captions.at(i));
        QVERIFY(!tabs->picture(i).isNull());
        QCOMPARE(tabs->isTabVisible(i), i != 8); // "Sanal Pos" is there, its tab hidden
    }
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabSize(), QSize(120, 45));

    // The busy indicators in their order, all hidden.
    const QStringList gifs = {"stockSearchBusy",   "newItemsBusy",       "campaignItemsBusy",
                              "announcementsBusy", "previousOrdersBusy", "basketBusy",
                              "statementBusy"};
    for (int i = 0; i < 7; ++i) {
        BusyIndicator *gif = form.busyIndicator(BusyGif(i));
        QCOMPARE(gif->objectName(), gifs.at(i));
        QVERIFY(gif->isHidden());
    }
    // The data sets of the data-bound pages, kept apart from their grids.
    const auto dataSetOf = [&form](TabPage page) { return form.page(page)->findChild<DataSet *>(); };
    QCOMPARE(dataSetOf(TabPage::StockList)->objectName(), QStringLiteral("stockList"));
    QCOMPARE(dataSetOf(TabPage::Basket)->objectName(), QStringLiteral("basket"));
    QCOMPARE(dataSetOf(TabPage::CampaignItems)->objectName(), QStringLiteral("campaignItems"));
    QVERIFY(!dataSetOf(TabPage::Announcements));

    QMenu *menu = form.findChild<QMenu *>(QStringLiteral("mainMenu"));
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The designed entries, then the keyboard's ways and the view.
    QCOMPARE(entries,
             (QStringList{"Mail Gönder", "-", "Şifre Değiştirme İsteği", "-", Deployment().webSite,
                          "-", "Sanal Pos ile Ödeme", "-", "Raporlar", "-", "Stok Ara",
                          "Siparişi Gönder", "-", "Kompakt Görünüm", "-", "Çıkış"}));
    QCOMPARE(form.findChild<QToolButton *>(QStringLiteral("menuButton"))->menu(), menu);
    QVERIFY(!form.findChild<QAction *>(QStringLiteral("reportsAction"))->isVisible());
    QVERIFY(form.findChild<QPushButton *>(QStringLiteral("otherCustomerButton"))->isHidden());
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("upperBanner"))->height(), 0);
}

using Switched = QList<ColumnSwitch>;

namespace {

Switched switched(std::initializer_list<std::pair<TabPage, const char *>> columns, bool visible)
{
    Switched list;
    for (const auto &[page, field] : columns)
        list.append(ColumnSwitch{page, QString::fromLatin1(field), visible, visible});
    return list;
}

// The one grid of a tab page.
DataGrid *gridOf(MainWindow &form, TabPage page)
{
    const auto grids = form.page(page)->findChildren<DataGrid *>();
    return grids.size() == 1 ? grids.first() : nullptr;
}

// The key of the column of \a grid that shows \a field.
QString keyOf(const DataGrid &grid, const QString &field)
{
    for (const GridColumn &column : grid.columns()) {
        if (column.field == field)
            return column.key();
    }
    return {};
}

} // namespace

void tst_MainWindow::userType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("representative");
    QTest::addColumn<bool>("campaignTab");
    QTest::addColumn<Switched>("shown");
    QTest::addColumn<Switched>("hidden");
    const Switched repColumns = switched({{TabPage::StockList, "KALAN"},
                                          {TabPage::CampaignItems, "KALAN"},
                                          {TabPage::Basket, "KALAN"},
                                          {TabPage::NewItems, "KALAN"},
                                          {TabPage::StockList, "ALINANSIPARIS"},
                                          {TabPage::StockList, "VERILENSIPARIS"},
                                          {TabPage::NewItems, "ALINANSIPARIS"},
                                          {TabPage::NewItems, "VERILENSIPARIS"},
                                          {TabPage::CampaignItems, "ALINANSIPARIS"},
                                          {TabPage::CampaignItems, "VERILENSIPARIS"}},
                                         true);
    QTest::newRow("1 representative") << 1 << true << true << repColumns << Switched();
    QTest::newRow("2 representative") << 2 << true << true << repColumns << Switched();
    QTest::newRow("3 no status") << 3 << false << true << Switched()
                                 << switched({{TabPage::Basket, "DURUM"}}, false);
    QTest::newRow("4 no campaigns") << 4 << false << false << Switched()
                                    << switched({{TabPage::StockList, "KAMPFIYAT"},
                                                 {TabPage::StockList, "K"},
                                                 {TabPage::NewItems, "KAMPFIYAT"},
                                                 {TabPage::NewItems, "K"}},
                                                false);
    QTest::newRow("0 as designed") << 0 << false << true << Switched() << Switched();
    QTest::newRow("7 as designed") << 7 << false << true << Switched() << Switched();
}

void tst_MainWindow::userType()
{
    QFETCH(int, type);
    QFETCH(bool, representative);
    QFETCH(bool, campaignTab);
    QFETCH(Switched, shown);
    QFETCH(Switched, hidden);

    MainWindow form;
    quickRetry(form);
    form.session().setMusteriTipi(type);
    form.applyUserType();
    QCOMPARE(!form.findChild<QPushButton *>(QStringLiteral("otherCustomerButton"))->isHidden(),
             representative);
    QCOMPARE(form.findChild<QAction *>(QStringLiteral("reportsAction"))->isVisible(),
             representative);
    QCOMPARE(form.pageControl()->isTabVisible(int(TabPage::CampaignItems)), campaignTab);

    const Switched switches = form.columnSwitches();
    QCOMPARE(switches.size(), shown.size() + hidden.size());
    for (const Switched &expected : {shown, hidden}) {
        for (const ColumnSwitch &column : expected) {
            const QString what
                = QStringLiteral("%1 of page %2").arg(column.field).arg(int(column.page));
            QVERIFY2(switches.contains(column), qPrintable(what));
            // The page's own grid has the column, found by its field, and shows it as switched.
            DataGrid *grid = gridOf(form, column.page);
            QVERIFY2(grid, qPrintable(what));
            const QString key = keyOf(*grid, column.field);
            QVERIFY2(!key.isEmpty(), qPrintable(what));
            QCOMPARE(grid->isColumnShown(key), column.visible);
            QCOMPARE(grid->isColumnOffered(key), column.inChooser);
        }
    }
}

void tst_MainWindow::exitQuestion_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("answer");
    QTest::newRow("close box, No") << QStringLiteral("close") << int(ResultNo);
    QTest::newRow("close box, Yes") << QStringLiteral("close") << int(ResultYes);
    QTest::newRow("menu Çıkış, No") << QStringLiteral("menu") << int(ResultNo);
    QTest::newRow("menu Çıkış, Yes") << QStringLiteral("menu") << int(ResultYes);
}

// Every way of closing asks; only Yes ends the program (with code 0), No leaves it as it was.
void tst_MainWindow::exitQuestion()
{
    QFETCH(QString, way);
    QFETCH(int, answer);
    m_answer = answer;
    MainWindow form;
    quickRetry(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (way == QLatin1String("menu")) {
        QAction *exit = form.findChild<QMenu *>(QStringLiteral("mainMenu"))
                            ->findChild<QAction *>(QStringLiteral("exitAction"));
        QVERIFY(exit);
        exit->trigger();
    } else {
        form.close();
    }
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"));
    QCOMPARE(m_messages.first().type, MessageConfirmation);
    QCOMPARE(m_messages.first().buttons, YesNoButtons);
    QCOMPARE(m_messages.first().defaultButton, ButtonYes);
    if (answer == ResultYes) {
        QCOMPARE(m_exitCodes, QList<int>{0});
    } else {
        QVERIFY(m_exitCodes.isEmpty());
        QVERIFY(form.isVisible());
    }
}

void tst_MainWindow::searchEditUpperCases_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    QTest::newRow("latin") << QStringLiteral("fren balata") << QStringLiteral("FREN BALATA");
    QTest::newRow("turkish letters as Turkish writes them")
        << QStringLiteral("çağrı iş") << QStringLiteral("ÇAĞRI İŞ");
    QTest::newRow("digits and signs") << QStringLiteral("12-345/a") << QStringLiteral("12-345/A");
}

void tst_MainWindow::searchEditUpperCases()
{
    QFETCH(QString, typed);
    QFETCH(QString, held);
    MainWindow form;
    quickRetry(form);
    form.show();
    QLineEdit *edit = form.searchEdit();
    edit->setFocus();
    // One key at a time, with the key's text, as a keyboard would (also Turkish letters).
    for (const QChar ch : typed)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QCOMPARE(edit->text(), held);
}

void tst_MainWindow::headerLabels()
{
    MainWindow form;
    quickRetry(form);
    TSonucBilgisi &s = form.session();
    s.setADI(QStringLiteral("DEMO"));
    s.setCariAdi(QStringLiteral("DEMO OTOMOTİV LTD."));
    s.setSaticiAdi(QStringLiteral("Ayşe Kaya"));
    s.setSaticiTelefon(QStringLiteral("0 (532) 555 00 11"));
    s.setSaticiMail(QStringLiteral("ayse@mervak.com.tr"));
    form.showSessionHeader();
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("userNameLabel"))->text(),
             QStringLiteral("DEMO"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("customerNameLabel"))->text(),
             QStringLiteral("DEMO OTOMOTİV LTD."));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("representativeLabel"))->text(),
             QStringLiteral("Ayşe Kaya Telefonu: 0 (532) 555 00 11 email: ayse@mervak.com.tr"));
}

// Counts set by a load on a worker reach the tab through the user-interface thread.
void tst_MainWindow::tabCaptionFromWorker()
{
    MainWindow form;
    quickRetry(form);
    bool done = false;
    QString seenByWorker;
    runInBackground(
        [&] {
            form.setTabCaption(TabPage::NewItems, QStringLiteral("25=Yeni Stoklar"));
            seenByWorker = form.pageControl()->caption(int(TabPage::NewItems));
        },
        nullptr, [&] { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(seenByWorker, QStringLiteral("25=Yeni Stoklar"));
}

void tst_MainWindow::changeOfCustomerResetsStockList_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen") << true;
    QTest::newRow("Vazgeç") << false;
}

void tst_MainWindow::changeOfCustomerResetsStockList()
{
    QFETCH(bool, choose);
    MainWindow form;
    quickRetry(form);
    form.session().setMusteriTipi(1);
    form.session().setADI(QStringLiteral("TEMSILCI"));
    form.session().setCARINO(7);
    form.session().setCariAdi(QStringLiteral("BİRİNCİ BAYİ"));
    form.applyUserType();
    form.showSessionHeader();
    form.show();
    DataSet *stok = form.findChild<DataSet *>(QStringLiteral("stockList"));
    stok->addField(QStringLiteral("STOK_KODU"), FieldType::String);
    stok->open();
    stok->setString(stok->appendRow(), 0, QStringLiteral("ABC"));
    form.pageControl()->setCaption(int(TabPage::StockList), QStringLiteral("1=Stok Listesi"));
    form.pageControl()->setCurrentIndex(int(TabPage::Basket));

    int shown = 0;
    answerCustomerSelection(&form, [&](CustomerSelectionWindow &window) {
        ++shown;
        if (choose) {
            // What choosing writes, without a list to choose from.
            form.session().setCARINO(8);
            form.session().setCariAdi(QStringLiteral("İKİNCİ BAYİ"));
            window.accept();
            return;
        }
        window.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    });
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("otherCustomerButton")),
                      Qt::LeftButton);
    QCOMPARE(shown, 1);
    QVERIFY(m_exitCodes.isEmpty());
    if (choose) {
        QCOMPARE(stok->rowCount(), 0);
        QCOMPARE(form.pageControl()->caption(int(TabPage::StockList)),
                 QStringLiteral("0=Stok Listesi"));
        QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::StockList));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("customerNameLabel"))->text(),
                 QStringLiteral("İKİNCİ BAYİ"));
    } else {
        QCOMPARE(form.session().CARINO(), 7);
        QCOMPARE(stok->rowCount(), 1);
        QCOMPARE(form.pageControl()->caption(int(TabPage::StockList)),
                 QStringLiteral("1=Stok Listesi"));
        QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::Basket));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("customerNameLabel"))->text(),
                 QStringLiteral("BİRİNCİ BAYİ"));
        QVERIFY(form.isVisible());
    }
}

void tst_MainWindow::otherCustomerChosen()
{
    TestServer server;
    QVERIFY2(server.startDemo(), qPrintable(server.errors()));
    MainWindow form;
    quickRetry(form);
    form.connection().HostName = QStringLiteral("127.0.0.1");
    form.connection().Port = QString::number(server.port());
    form.session().copyFrom(server.session(QStringLiteral("DEMO-TIP1")));
    form.connection().setSessionToken(server.connection().sessionToken());
    QCOMPARE(form.session().MusteriTipi(), 1);
    form.applyUserType();
    form.show();

    QString chosenName;
    int chosen = 0;
    int counted = -1;
    answerCustomerSelection(&form, [&](CustomerSelectionWindow &window) {
        counted = window.findChild<QPushButton *>(QStringLiteral("receivedButton"))->text().toInt();
        QSignalSpy loaded(&window, &CustomerSelectionWindow::customersLoaded);
        window.listAllCustomers();
        if (!loaded.wait(30000)) {
            window.reject();
            return;
        }
        auto grid = window.findChild<DataGrid *>(QStringLiteral("customersGrid"));
        for (int row : grid->rows()) {
            const GridRow r = grid->rowAt(row);
            if (int(r.intValue(QStringLiteral("CARINO"))) != form.session().CARINO()) {
                grid->focusRow(row);
                chosen = int(r.intValue(QStringLiteral("CARINO")));
                chosenName = r.text(QStringLiteral("CARIADI"));
                break;
            }
        }
        window.findChild<QPushButton *>(QStringLiteral("chooseButton"))->click();
    });
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("otherCustomerButton")),
                      Qt::LeftButton);
    QVERIFY(chosen > 0);
    QVERIFY(counted >= 0);
    QCOMPARE(form.session().CARINO(), chosen);
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("customerNameLabel"))->text(), chosenName);
    QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::StockList));
    QVERIFY(m_messages.isEmpty());
}

void tst_MainWindow::lapsedSessionRenewed()
{
    // Sessions lapse after three seconds without a call.
    const QStringList options{QStringLiteral("--demo"), QStringLiteral("--session-idle"),
                              QStringLiteral("3000")};
    TestServer server;
    QVERIFY2(server.generateDemo() && server.start(options), qPrintable(server.errors()));
    QVERIFY(server.session(QStringLiteral("DEMO-TIP0")).Varmi());
    auto keyring = std::make_unique<Test::MemoryPasswordStore>();
    Test::MemoryPasswordStore *kept = keyring.get();
    setPasswordStore(std::move(keyring));
    const auto restore = qScopeGuard([] { setPasswordStore(nullptr); });
    MainWindow form;
    quickRetry(form);
    form.connection().HostName = QStringLiteral("127.0.0.1");
    form.connection().Port = QString::number(server.port());
    form.session().copyFrom(server.session(QStringLiteral("DEMO-TIP0")));
    form.connection().setSessionToken(server.connection().sessionToken());
    const QString password = Test::knownPassword(form.session().ADI());
    const int customerNo = form.session().CARINO();

    // The dialog, as the user meets it: a wrong password is told in it, the right one closes
    // it; or "Vazgeç".
    int shown = 0;
    bool cancel = false;
    QString refusal;
    QPointer<QWidget> answered;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == answered
            || dialog->objectName() != QStringLiteral("sessionRenewalDialog"))
            return;
        answered = dialog;
        ++shown;
        const auto button = [dialog](const char *name) {
            return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
        };
        if (cancel) {
            button("cancelButton")->click();
            return;
        }
        auto edit = dialog->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
        edit->setText(QStringLiteral("yanlis-sifre"));
        button("signInButton")->click();
        refusal = dialog->findChild<QLabel *>(QStringLiteral("errorLabel"))->text();
        edit->setText(password);
        button("signInButton")->click();
    });
    watch.start();
    const auto balance = [&](ServerConnection &connection) {
        QString text;
        RemoteCall::run(connection, nullptr, 0, [&](ServerMethodsClient &client, SessionCopy &) {
            text = client.CariDurumVer(customerNo);
        });
        return text;
    };
    // The idle time-out: a call of the window and two background loads meet the lapse
    // together. The loads' workers end at once; their work runs again after the sign-in.
    QTest::qWait(3500);
    int loadsDone = 0;
    std::atomic<int> workerRuns{0};
    for (int i = 0; i < 2; ++i) {
        loadInBackground(
            CallSource(form), &form,
            [&balance, &workerRuns](const BackgroundCall &call) {
                ++workerRuns;
                return balance(call.connection);
            },
            [&loadsDone](std::optional<QString> text) {
                if (text && !text->isEmpty())
                    ++loadsDone;
            });
    }
    QVERIFY(!balance(form.connection()).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(loadsDone, 2, 30000);
    QCOMPARE(workerRuns.load(), 4);
    QCOMPARE(shown, 1);
    QVERIFY2(!refusal.isEmpty(), "a wrong password is told in the dialog");
    QVERIFY(m_messages.isEmpty());

    // A restart of the server forgets every session. "Vazgeç": the call is refused with the
    // server's words; the next call asks again.
    QVERIFY2(server.start(options), qPrintable(server.errors()));
    form.connection().Port = QString::number(server.port());
    cancel = true;
    try {
        balance(form.connection());
        QFAIL("the call went through without a session");
    } catch (const SessionExpiredError &e) {
        QVERIFY(e.message().contains(QStringLiteral("oturum")));
    }
    QCOMPARE(shown, 2);
    cancel = false;
    QVERIFY(!balance(form.connection()).isEmpty());
    QCOMPARE(shown, 3);

    // A kept password renews without the dialog.
    bool written = false;
    kept->write(QString::fromLatin1(SignInPasswordKey), password, nullptr,
                [&](const PasswordStore::Result &) { written = true; });
    QTRY_VERIFY(written);
    QTest::qWait(3500);
    QVERIFY(!balance(form.connection()).isEmpty());
    QCOMPARE(shown, 3);
}

// The web-site entry carries the distributor's address and opens its home page in the
// user's browser; the search edit has the focus again afterwards.
void tst_MainWindow::webSiteEntry()
{
    DeploySettings s = DeploySettings::builtIn();
    s.webSite = QStringLiteral("www.ornek-dagitici.com.tr");
    setDeployment(s);
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    MainWindow form;
    quickRetry(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.findChild<QToolButton *>(QStringLiteral("menuButton"))->setFocus();
    QVERIFY(QApplication::focusWidget() != form.searchEdit());
    QCOMPARE(form.findChild<QAction *>(QStringLiteral("webSiteAction"))->text(),
             QStringLiteral("www.ornek-dagitici.com.tr"));
    form.findChild<QAction *>(QStringLiteral("webSiteAction"))->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    setDeployment(DeploySettings::builtIn());
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("http://www.ornek-dagitici.com.tr"))});
    QCOMPARE(QApplication::focusWidget(), form.searchEdit());
}

void tst_MainWindow::cardPaymentEntry()
{
    MainWindow form;
    quickRetry(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int tab = int(TabPage::CardPayment);
    QVERIFY(!form.pageControl()->isTabVisible(tab));
    QCOMPARE(form.findChild<QAction *>(QStringLiteral("cardPaymentAction"))->text(),
             QStringLiteral("Sanal Pos ile Ödeme"));
    form.findChild<QAction *>(QStringLiteral("cardPaymentAction"))->trigger();
    QVERIFY(form.pageControl()->isTabVisible(tab));
    QCOMPARE(form.pageControl()->currentIndex(), tab);
    // After the connect attempts' own boxes.
    const QString error = QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !");
    QTRY_VERIFY_WITH_TIMEOUT(!m_messages.isEmpty() && m_messages.last().text == error, 30000);
    QCOMPARE(m_messages.last().type, MessageError);
    QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::StockList));
}

void tst_MainWindow::messageEntries()
{
    MainWindow form;
    quickRetry(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStringList titles;
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
        // The connection message over the password request is the answerer's to close.
        auto dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() == QStringLiteral("messageDialog"))
            return;
        titles << dialog->windowTitle();
        QCOMPARE(dialog->parentWidget(), &form);
        dialog->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    });
    closer.start();
    form.findChild<QAction *>(QStringLiteral("sendMailAction"))->trigger();
    form.findChild<QAction *>(QStringLiteral("passwordRequestAction"))->trigger();
    closer.stop();
    QCOMPARE(titles, (QStringList{"Mail Gönder", "Şifre Değiştirme İsteği"}));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, ConnectionFailedMessage);
}

namespace {

// Every accessible object under \a root, depth first.
void collect(QAccessibleInterface *root, QList<QAccessibleInterface *> &all)
{
    all << root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *child = root->child(i))
            collect(child, all);
    }
}

QAccessibleInterface *findByName(const QList<QAccessibleInterface *> &all, QAccessible::Role role,
                                 const QString &name)
{
    for (QAccessibleInterface *a : all) {
        if (a->role() == role && a->text(QAccessible::Name) == name)
            return a;
    }
    return nullptr;
}

} // namespace

// What a screen reader finds in the window: the tabs as page tabs by their Turkish captions,
// the search edit and the icon-only buttons by their Turkish names.
void tst_MainWindow::accessibleNames()
{
    MainWindow form;
    quickRetry(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.pageControl()->setCaption(int(TabPage::NewItems), QStringLiteral("25=Yeni Stoklar"));

    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&form);
    QVERIFY(root);
    QList<QAccessibleInterface *> all;
    collect(root, all);

    QStringList tabs;
    for (QAccessibleInterface *a : all) {
        if (a->role() == QAccessible::PageTab && !a->state().invisible)
            tabs << a->text(QAccessible::Name);
    }
    QCOMPARE(tabs,
             (QStringList{"Stok Listesi", "Sepet", "Önceki Siparişler", "Cari Ekstre",
                          "Yeni Stoklar (25)", "Kampanyalı Stoklar", "Duyurular", "Bakiyeler"}));
    QAccessibleInterface *stockTab = findByName(all, QAccessible::PageTab, "Stok Listesi");
    QVERIFY(stockTab->state().selected);
    QCOMPARE(stockTab->parent()->role(), QAccessible::PageTabList);
    QVERIFY(!stockTab->rect().isEmpty());

    // The tab's default action chooses it.
    QAccessibleInterface *basketTab = findByName(all, QAccessible::PageTab, "Sepet");
    QVERIFY(basketTab->actionInterface());
    basketTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::Basket));
    QVERIFY(basketTab->state().selected);

    QAccessibleInterface *search = findByName(all, QAccessible::EditableText, "Stok Arama");
    QVERIFY(search);
    QCOMPARE(search->object(), form.searchEdit());
    // The magnifier is the edit's label.
    const auto labels = search->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Stok Arama"));

    const std::pair<QString, QWidget *> buttons[]
        = {{"Ara", form.findChild<QToolButton *>(QStringLiteral("searchButton"))},
           {"Temizle", form.findChild<QToolButton *>(QStringLiteral("clearButton"))},
           {"Menü", form.findChild<QToolButton *>(QStringLiteral("menuButton"))}};
    for (const auto &[name, widget] : buttons) {
        QAccessibleInterface *button = nullptr;
        for (QAccessibleInterface *a : all) {
            if (a->object() == widget)
                button = a;
        }
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(QAccessible::Name), name);
        QVERIFY(button->state().focusable);
        QVERIFY(widget->focusPolicy() & Qt::TabFocus);
    }
}

void tst_MainWindow::tabKeys_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<int>("from");
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<int>("to");
    const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
    const auto back = [](Qt::Key key) {
        return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key);
    };
    QTest::newRow("Ctrl+2") << 0 << 0 << ctrl(Qt::Key_2) << int(TabPage::Basket);
    QTest::newRow("Ctrl+1") << 0 << 4 << ctrl(Qt::Key_1) << int(TabPage::StockList);
    QTest::newRow("Ctrl+8 last shown") << 0 << 0 << ctrl(Qt::Key_8) << int(TabPage::Balances);
    // "Sanal Pos" has no tab: Ctrl+9 finds no ninth tab.
    QTest::newRow("Ctrl+9 none") << 0 << 3 << ctrl(Qt::Key_9) << 3;
    QTest::newRow("Ctrl+Tab") << 0 << 0 << ctrl(Qt::Key_Tab) << int(TabPage::Basket);
    QTest::newRow("Ctrl+Tab round")
        << 0 << int(TabPage::Balances) << ctrl(Qt::Key_Tab) << int(TabPage::StockList);
    QTest::newRow("Ctrl+Shift+Tab (backtab)") << 0 << 1 << back(Qt::Key_Backtab) << 0;
    QTest::newRow("Ctrl+Shift+Tab") << 0 << 1 << back(Qt::Key_Tab) << 0;
    QTest::newRow("Ctrl+Shift+Tab round")
        << 0 << 0 << back(Qt::Key_Backtab) << int(TabPage::Balances);
    // Without the campaign tab the tabs after it move up one number.
    QTest::newRow("type 4 Ctrl+6") << 4 << 0 << ctrl(Qt::Key_6) << int(TabPage::Announcements);
    QTest::newRow("type 4 Ctrl+Tab skips")
        << 4 << int(TabPage::NewItems) << ctrl(Qt::Key_Tab) << int(TabPage::Announcements);
}

// The tabs change from the keyboard wherever the focus is in the window.
void tst_MainWindow::tabKeys()
{
    QFETCH(int, userType);
    QFETCH(int, from);
    QFETCH(QKeyCombination, keys);
    QFETCH(int, to);
    MainWindow form;
    quickRetry(form);
    form.session().setMusteriTipi(userType);
    form.applyUserType();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.pageControl()->setCurrentIndex(from);
    form.searchEdit()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    QCOMPARE(form.pageControl()->currentIndex(), to);
}

// The tab row is a stop of the Tab chain; there the arrow keys choose the tab.
void tst_MainWindow::tabRowTakesFocus()
{
    MainWindow form;
    quickRetry(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *bar = form.pageControl()->tabBar();
    QVERIFY(bar->focusPolicy() & Qt::TabFocus);
    form.searchEdit()->setFocus();
    QWidget *reached = nullptr;
    for (int i = 0; i < 40 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == bar)
            reached = bar;
    }
    QVERIFY(reached);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::Basket));
    QTest::keyClick(bar, Qt::Key_Left);
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::Balances));
    QTest::keyClick(bar, Qt::Key_Home);
    QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::StockList));
    QTest::keyClick(bar, Qt::Key_End);
    QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::Balances));
}

// "Başka Cari Seç" while a stock search fills the list on a worker: the list must not be
// emptied under the worker, nor keep the search's result as the new customer's. The button
// waits until the search has ended; then it empties the list as usual.
void tst_MainWindow::customerChangeWaitsForSearch()
{
    TestServer server;
    QVERIFY2(server.startDemo(3000), qPrintable(server.errors())); // the demo's own size

    MainWindow form;
    quickRetry(form);
    form.connection().HostName = QStringLiteral("127.0.0.1");
    form.connection().Port = QString::number(server.port());
    TSonucBilgisi representative;
    RemoteCall::run(
        form.connection(), nullptr, 0,
        [&](ServerMethodsClient &client, SessionCopy &) {
            if (const auto found = client.BuyukGetir(QStringLiteral("DEMO-TIP1")))
                representative.copyFrom(*found);
        },
        RemoteCall::Use::Clone);
    QCOMPARE(representative.MusteriTipi(), 1);
    // Signed in as the login does it: the form's calls carry the representative's session.
    const std::unique_ptr<ServerConnection> signing = form.connection().clone();
    signing->open();
    signing->signIn(QStringLiteral("DEMO-TIP1"), representative.ADI(),
                    Test::knownPassword(representative.ADI()));
    form.connection().setSessionToken(signing->sessionToken());
    form.session().copyFrom(representative);
    form.applyUserType();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QPushButton *button = form.findChild<QPushButton *>(QStringLiteral("otherCustomerButton"));
    QVERIFY(button->isVisible() && button->isEnabled());

    DataSet *stok = form.findChild<DataSet *>(QStringLiteral("stockList"));
    TabLoad *search = form.findChild<StockListPage *>(QStringLiteral("stockListPage"))->searchLoad();
    QSignalSpy finished(search, &TabLoad::finished);
    form.searchEdit()->setText(QStringLiteral("FILTRE"));
    QTest::keyClick(form.searchEdit(), Qt::Key_Return);
    QVERIFY(search->isRunning());
    // Pressed while the search runs: the button is off; and should a press reach its handler
    // all the same, the handler lets the search be.
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    button->setEnabled(true);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(search->isRunning());
    QVERIFY(form.pageControl()->caption(int(TabPage::StockList))
            != QStringLiteral("0=Stok Listesi"));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), false);

    // The list is the search's, whole, and its count is the tab's.
    QVERIFY(button->isEnabled());
    QVERIFY(stok->rowCount() > 0);
    QCOMPARE(form.pageControl()->caption(int(TabPage::StockList)),
             QStringLiteral("%1=Stok Listesi").arg(stok->rowCount()));
    QCOMPARE(form.findChild<StockListPage *>(QStringLiteral("stockListPage"))->lastSearchText(),
             QStringLiteral("FILTRE"));

    // Pressed after the search and a customer chosen: the list starts empty for that customer.
    answerCustomerSelection(&form, [](CustomerSelectionWindow &window) { window.accept(); });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(stok->rowCount(), 0);
    QCOMPARE(form.pageControl()->caption(int(TabPage::StockList)),
             QStringLiteral("0=Stok Listesi"));
}

void tst_MainWindow::compactView_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("full") << false;
    QTest::newRow("compact") << true;
}

void tst_MainWindow::compactView()
{
    QFETCH(bool, compact);
    MainWindow form;
    quickRetry(form);
    QAction *action = form.findChild<QAction *>(QStringLiteral("compactViewAction"));
    QVERIFY(action && action->isCheckable());
    QCOMPARE(form.isCompactView(), MainWindow::compactViewByDefault(form.screen()));
    QCOMPARE(action->isChecked(), form.isCompactView());
    TSonucBilgisi &s = form.session();
    s.setADI(QStringLiteral("DEMO"));
    s.setCariAdi(QStringLiteral("DEMO OTO YEDEK PARÇA LTD. ŞTİ."));
    s.setSaticiAdi(QStringLiteral("KEREM AYDEMİR"));
    s.setSaticiTelefon(QStringLiteral("0532 410 21 87"));
    s.setSaticiMail(QStringLiteral("kerem.aydemir@mervak.com.tr"));
    form.showSessionHeader();
    form.resize(1280, 720);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The entry switches from the other view to this one at once.
    action->setChecked(!compact);
    QCOMPARE(form.isCompactView(), !compact);
    action->trigger();
    QCOMPARE(form.isCompactView(), compact);
    QCOMPARE(action->isChecked(), compact);
    QCoreApplication::processEvents();

    const auto header = form.findChild<QFrame *>(QStringLiteral("headerPanel"));
    QCOMPARE(header->height(), compact ? 30 : 100);
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("upperBanner"))->isHidden(), compact);
    // The session lines: one above the other, or side by side on one line.
    const auto user = form.findChild<ElidedLabel *>(QStringLiteral("userNameLabel"));
    const auto representative = form.findChild<ElidedLabel *>(
        QStringLiteral("representativeLabel"));
    QCOMPARE(user->y() == representative->y(), compact);
    QVERIFY2(!representative->isElided(), qPrintable(representative->text()));
    // The rows of the stock list: as designed, or a line of text high.
    DataGrid *stock = gridOf(form, TabPage::StockList);
    if (compact)
        QCOMPARE(stock->rowHeight(), stock->oneLineRowHeight());
    else
        QCOMPARE(stock->rowHeight(), 80);
    QVERIFY(stock->oneLineRowHeight() < 40);
    // The hint of the search edit shows whole.
    QLineEdit *edit = form.searchEdit();
    QVERIFY(edit->fontMetrics().horizontalAdvance(edit->placeholderText())
            <= edit->contentsRect().width() - 8);
    // The tabs stay in one row, counts and all.
    for (int page = 0; page < TabPageCount - 1; ++page)
        form.setTabCaption(TabPage(page),
                           QStringLiteral("1234=") + form.pageControl()->caption(page));
    form.pageControl()->setTabVisible(int(TabPage::CardPayment), true);
    QCoreApplication::processEvents();
    const QWidget *bar = form.pageControl()->tabBar();
    QCOMPARE(bar->height(), bar->heightForWidth(bar->width()));
    QCOMPARE(form.pageControl()->tabBar()->tabRect(int(TabPage::CardPayment)).y(),
             form.pageControl()->tabBar()->tabRect(int(TabPage::StockList)).y());
}

void tst_MainWindow::roomAt1280_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("full") << false;
    QTest::newRow("compact") << true;
}

void tst_MainWindow::roomAt1280()
{
    QFETCH(bool, compact);
    TestServer server;
    QVERIFY2(server.startDemo(3000), qPrintable(server.errors()));
    MainWindow form;
    quickRetry(form);
    QVERIFY(signIn(form, server, QStringLiteral("DEMO-TIP0")));
    form.resize(1280, 720);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setCompactView(compact);

    // Showing the tab loads the basket.
    form.pageControl()->setCurrentIndex(int(TabPage::Basket));
    DataGrid *basket = gridOf(form, TabPage::Basket);
    QTRY_VERIFY_WITH_TIMEOUT(basket->rowCount() > 0, 30000);
    QCoreApplication::processEvents();
    QCOMPARE(form.width(), 1280);
    QCOMPARE(basket->view()->horizontalScrollBar()->maximum(), 0);
    const QString allLines = basket->footerText(QStringLiteral("NETTUTAR"));
    QVERIFY(allLines.startsWith(QStringLiteral("Tüm satırlar: ")));
    QCOMPARE(basket->footerShownText(QStringLiteral("NETTUTAR")), allLines);

    form.pageControl()->setCurrentIndex(int(TabPage::Balances));
    auto balances = form.findChild<OrderBalancesWindow *>(QStringLiteral("orderBalancesWindow"));
    QVERIFY(balances);
    if (balances->balances()->rowCount() == 0) {
        QSignalSpy balancesLoaded(balances, &OrderBalancesWindow::balancesLoaded);
        QVERIFY(balancesLoaded.wait(30000));
    }
    QCoreApplication::processEvents();
    QCOMPARE(form.width(), 1280);
    auto footer = balances->findChild<OrderFooterPanel *>();
    QCOMPARE(footer->isCompact(), compact);
    // The messages ask for no height beyond the order's facts and totals beside them.
    const int factsHeight
        = qMax(footer->findChild<QWidget *>(QStringLiteral("orderInfoGroup"))->sizeHint().height(),
               footer->findChild<QWidget *>(QStringLiteral("totalsGroup"))->sizeHint().height());
    QVERIFY2(footer->height() <= factsHeight, qPrintable(QString::number(footer->height())));
    DataGrid *grid = balances->balancesGrid();
    const int lines = grid->view()->viewport()->height() / grid->rowHeight();
    QVERIFY2(lines >= (compact ? 12 : 2), qPrintable(QString::number(lines)));
}

void tst_MainWindow::sendKeyNamedEnter()
{
    // Qt's own texts stay installed only for this test: others compare Qt's English ones.
    const auto uninstall = qScopeGuard([] {
        const auto translators = qApp->findChildren<QTranslator *>();
        for (QTranslator *translator : translators) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    });
    if (!installQtTranslations(*qApp))
        QSKIP("Qt's Turkish texts are not installed");
    QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText),
             QStringLiteral("Ctrl+Enter"));

    MainWindow form;
    quickRetry(form);
    auto send = form.findChild<QPushButton *>(QStringLiteral("sendButton"));
    QVERIFY(send->toolTip().endsWith(QStringLiteral("(Ctrl+Enter)")));
    // The menu draws the entry's key beside it.
    struct MenuLook : QMenu
    {
        using QMenu::initStyleOption;
    } look;
    QAction *entry = form.findChild<QAction *>(QStringLiteral("sendOrderAction"));
    QVERIFY(form.findChild<QMenu *>(QStringLiteral("mainMenu"))->actions().contains(entry));
    look.addAction(entry);
    QStyleOptionMenuItem option;
    look.initStyleOption(&option, entry);
    QVERIFY2(option.text.endsWith(QStringLiteral("\tCtrl+Enter")), qPrintable(option.text));
}

void tst_MainWindow::searchKeys_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::newRow("Ctrl+F") << QKeyCombination(Qt::ControlModifier, Qt::Key_F);
    QTest::newRow("F3") << QKeyCombination(Qt::Key_F3);
}

void tst_MainWindow::searchKeys()
{
    QFETCH(QKeyCombination, keys);
    MainWindow form;
    quickRetry(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The menu lists the key beside its entry.
    QAction *action = form.findChild<QAction *>(QStringLiteral("searchAction"));
    QVERIFY(action->shortcuts().contains(QKeySequence(keys)));
    QVERIFY(form.findChild<QMenu *>(QStringLiteral("mainMenu"))->actions().contains(action));
    QLineEdit *edit = form.searchEdit();
    edit->setText(QStringLiteral("FREN"));
    edit->deselect();
    form.pageControl()->setCurrentIndex(int(TabPage::Basket));
    form.pageControl()->tabBar()->setFocus();
    QCOMPARE(QApplication::focusWidget(), form.pageControl()->tabBar());
    QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->selectedText(), QStringLiteral("FREN"));
}

void tst_MainWindow::downWithoutResultsStays()
{
    MainWindow form;
    quickRetry(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.searchEdit()->setFocus();
    QTest::keyClick(form.searchEdit(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), form.searchEdit());
}

void tst_MainWindow::legendOnStatusPages()
{
    MainWindow form;
    quickRetry(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto legend = form.findChild<QFrame *>(QStringLiteral("legendPanel"));
    const std::pair<TabPage, bool> pages[] = {{TabPage::Statement, false},
                                              {TabPage::StockList, true},
                                              {TabPage::Announcements, false},
                                              {TabPage::Basket, true}};
    for (const auto &[page, shown] : pages) {
        form.pageControl()->setCurrentIndex(int(page));
        QCOMPARE(legend->isVisible(), shown);
    }
    // A user type whose basket shows no status has no legend there.
    form.session().setMusteriTipi(3);
    form.applyUserType();
    QVERIFY(!legend->isVisible());
}

void tst_MainWindow::keyboardPathToConfirmation()
{
    TestServer server;
    QVERIFY2(server.startDemo(3000), qPrintable(server.errors()));
    MainWindow form;
    quickRetry(form);
    QVERIFY(signIn(form, server, QStringLiteral("DEMO-TIP0")));
    form.resize(1280, 720);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QLineEdit *edit = form.searchEdit();
    edit->setFocus();
    TabLoad *search = form.findChild<StockListPage *>(QStringLiteral("stockListPage"))->searchLoad();
    QSignalSpy searched(search, &TabLoad::finished);
    QTest::keyClicks(edit, QStringLiteral("FREN"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(searched.wait(30000));
    DataGrid *stock = gridOf(form, TabPage::StockList);
    QVERIFY(stock->rowCount() > 0);

    int keys = 0;
    const auto pressOn = [&keys](QWidget *target, Qt::Key key,
                                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ++keys;
        QTest::keyClick(target, key, modifiers);
    };
    const auto press = [&pressOn](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        pressOn(QApplication::focusWidget(), key, modifiers);
    };
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), stock->view());
    QCOMPARE(stock->focusedRow().row(), stock->rows().front());

    // Enter opens the item entry on the quantity; the quantity typed, Enter adds the line and
    // the keyboard is back in the search edit.
    bool entered = false;
    answerModal<ItemEntryDialog>(&form, [&](ItemEntryDialog &dialog) {
        QWidget *quantity = dialog.focusWidget();
        entered = quantity && quantity->inherits("Mervak::QuantityBox");
        if (!entered) {
            dialog.reject();
            return;
        }
        QTest::keyClicks(quantity, QStringLiteral("3"));
        pressOn(quantity, Qt::Key_Return);
    });
    press(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(entered, 30000);
    QTRY_COMPARE(form.focusWidget(), edit);
    // The desktop hands the keyboard back to the window once the entry has closed.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), edit);

    press(Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::Basket));
    // "Gönder" from the keyboard waits for the basket the tab reloads, then confirms.
    QString total;
    answerModal<OrderConfirmationDialog>(&form, [&](OrderConfirmationDialog &dialog) {
        total = dialog.findChild<QLabel *>(QStringLiteral("summaryLabel"))->text();
        dialog.reject();
    });
    press(Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!total.isEmpty(), 30000);
    QCOMPARE(keys, 5);
    QVERIFY(keys <= 8);
    QVERIFY(m_messages.isEmpty());
}

QTEST_MAIN(tst_MainWindow)
void tst_MainWindow::layoutKeptAcrossRestart()
{
    QTemporaryDir home;
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const auto restore = qScopeGuard([configHome] {
        UserSettings::signIn(QString());
        qputenv("XDG_CONFIG_HOME", configHome);
    });
    const QString user = QStringLiteral("demo");
    QStringList columns;
    int width = 0;
    QRect place;
    {
        MainWindow form;
        quickRetry(form);
        UserSettings::signIn(user); // as start() does after the login
        form.setGeometry(QRect(QPoint(30, 40), QSize(900, 600)));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        place = form.geometry();
        DataGrid *grid = gridOf(form, TabPage::StockList);
        QVERIFY(grid && !grid->isColumnShown(QStringLiteral("OEM1")));
        std::unique_ptr<QMenu> menu(grid->createHeaderMenu());
        for (QAction *a : menu->actions()) {
            if (a->data().toString() == QLatin1String("OEM1"))
                a->setChecked(true);
        }
        QHeaderView *header = grid->view()->horizontalHeader();
        header->resizeSection(grid->columnIndex(QStringLiteral("ADI")), 333);
        grid->sortBy(QStringLiteral("MARKA"), Qt::DescendingOrder);
        columns = grid->visibleColumns();
        width = grid->columnWidth(QStringLiteral("ADI"));
        QVERIFY(columns.contains(QStringLiteral("OEM1")));
        m_answer = ResultYes;
        form.close();
        QCOMPARE(m_exitCodes, QList<int>{0});
    }
    UserSettings::signIn(QString()); // the program ended

    MainWindow again;
    quickRetry(again);
    DataGrid *grid = gridOf(again, TabPage::StockList);
    QVERIFY(!grid->isColumnShown(QStringLiteral("OEM1")));
    UserSettings::signIn(user);
    QVERIFY(again.restoreUserGeometry());
    // As it was, within the screen (the test's screen is smaller than the window's least size).
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(again.geometry().size(), place.size().boundedTo(available.size()));
    QVERIFY(available.contains(again.geometry()));
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(grid->visibleColumns(), columns);
    QCOMPARE(grid->columnWidth(QStringLiteral("ADI")), width);
    QCOMPARE(grid->proxyModel()->sortColumn(), grid->columnIndex(QStringLiteral("MARKA")));
    QCOMPARE(grid->proxyModel()->sortOrder(), Qt::DescendingOrder);
}

#include "tst_mainwindow.moc"
