// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/shellwindow.h"
#include "promo/promoaction.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScreen;
class QToolButton;

namespace Mervak {

class SessionRenewer;

class AdvertViewer;
class AnnouncementsPage;
class BasketPage;
class CardPaymentPage;
class BusyIndicator;
class Marquee;
class ItemEntry;
class OrderBalancesWindow;
class PageControl;
class PreviousOrdersPage;
class ProductListPage;
class StockListPage;
class ServerConnection;
class StatementPage;
class TSonucBilgisi;

/*!
    The main window. Building it lays out the controls; start() runs what the window's
    creation does before the user sees it: session record and machine identity, the
    connection settings, the login, the adjustment to the user type and the start-up load.
*/
class MainWindow;

class MainWindow : public QMainWindow, public ShellWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    /*!
        Runs the creation steps. Answers false when the program ends here (login cancelled or
        refused, no public address); the exit routine has been called by then.
    */
    bool start();
    // Where the signed-in user left the window; false when nothing is stored.
    bool restoreUserGeometry();

    // Adjusts columns, tabs and menu entries to the session's user type.
    void applyUserType();
    // The start-up load: header labels, scrolling text, banners, advert count, balloons.
    void startUpLoad();
    // Fills the header labels from the session record (user-interface thread).
    void showSessionHeader();

    // --- ShellWindow
    QWidget *window() override { return this; }
    PageControl *pageControl() const override { return m_pageControl; }
    QWidget *page(TabPage page) const override;
    BusyIndicator *busyIndicator(BusyGif gif) const override;
    QLineEdit *searchEdit() const override { return m_searchEdit; }
    TSonucBilgisi &session() override { return *m_session; }
    ServerConnection &connection() override { return *m_connection; }
    void setTabCaption(TabPage page, const QString &caption) override;
    ColumnSwitches columnSwitches() const override { return m_columnSwitches; }

    // --- fields other parts use
    int m_openingAdvertCount = 0;
    bool m_openingAdvertsSeen = false;

    const PromoActions &promoActions() const { return m_promoActions; }

    // The open balances, modally ("Sipariş Bakiyeleriniz" of the earlier orders).
    void showBalancesWindow();
    // The order movements of one item, or of every item for stock number 0.
    void showOrderMovements(int itemNo);

    /*!
        Compact view ("Kompakt Görünüm"): the header in one line, no upper banner, the news
        line without the lower banner, one-line rows in the window's grids. Full view is the
        window as designed. The menu's checkable entry follows.
    */
    void setCompactView(bool on);
    bool isCompactView() const { return m_compactView; }
    // Compact is the default where the screen leaves less than 900 pixels of height.
    static bool compactViewByDefault(const QScreen *screen);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCentralArea();
    void buildHeader(QFrame *panel);
    void buildSearchBar(QFrame *panel);
    void buildPages();
    void buildFooter(QFrame *panel);
    void buildMenu();
    // The feature pages placed into their tabs, with what they open through the window.
    void buildFeaturePages();
    void connectSearch();

    // The parts the view decides: the header's arrangement, the banners, the footer's
    // height and the grids' rows.
    void applyView();
    void arrangeHeader();
    // The session lines keep their whole text: the representative's on the one line of
    // compact view, and all three beside the header banner, which otherwise gives way.
    void fitHeader();
    // Compact or full view for the grids (one-line rows) and order footers under \a root.
    void applyViewTo(QWidget *root);
    // The status legend shows under pages whose grids show a status.
    void updateLegend();
    void watchGridColumns(QWidget *root);
    // Ctrl+F, F3: the search edit, its text selected.
    void focusSearch();
    // Down from the search edit: the first row of the stock list. False when it has none.
    bool focusFirstResult();

    bool login();
    void switchColumn(TabPage page, const char *field, bool visible);

    // Start-up load steps that the promotions feature fills. They run one after another: each
    // makes its server calls on a worker and shows what it got on the user-interface thread,
    // then starts the next; the worker never waits for the window.
    template<typename Fetch, typename Show>
    void startUpStep(Fetch fetch, Show show, void (MainWindow::*next)());
    void loadScrollingText();
    void loadHeaderBanner();
    void loadUpperBanner();
    void loadLowerBanner();
    void loadOpeningAdvertCount();
    void loadBalloons();
    void startUpLoaded();
    void showOpeningAdverts();

    // Handlers.
    void upperCaseSearchText(const QString &text);
    void chooseOtherCustomer();
    void sendMail();
    void requestPasswordChange();
    void openWebSite();
    // "Sanal Pos ile Ödeme": shows the card-payment tab and opens the page.
    void showCardPayment();
    void showReports();
    void pageShown(int index);
    void pageHidden(int index);

    std::unique_ptr<ServerConnection> m_connection;
    std::unique_ptr<TSonucBilgisi> m_session;
    // The session the start-up load calls with, as it was when the load began: a change of
    // customer meanwhile does not change what the load asks for.
    std::unique_ptr<TSonucBilgisi> m_startUpSession;
    std::unique_ptr<SessionRenewer> m_sessionRenewer;
    ColumnSwitches m_columnSwitches;

    // header
    QFrame *m_headerPanel = nullptr;
    QGridLayout *m_sessionLayout = nullptr;
    std::array<QLabel *, 3> m_headerCaptions{};
    QLabel *m_logoImage = nullptr;
    QLabel *m_userNameLabel = nullptr;
    QLabel *m_customerNameLabel = nullptr;
    QLabel *m_representativeLabel = nullptr;
    QLabel *m_headerBanner = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_mainMenu = nullptr;
    QAction *m_sendMailAction = nullptr;
    QAction *m_passwordRequestAction = nullptr;
    QAction *m_webSiteAction = nullptr;
    QAction *m_cardPaymentAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_reportsAction = nullptr;
    QAction *m_searchAction = nullptr;
    QAction *m_compactViewAction = nullptr;
    bool m_compactView = false;
    // What the start-up load has put into the banner places.
    bool m_headerBannerShown = false;
    bool m_lowerBannerShown = false;
    // search bar
    QLineEdit *m_searchEdit = nullptr;
    QToolButton *m_clearButton = nullptr;
    QToolButton *m_searchButton = nullptr;
    QPushButton *m_otherCustomerButton = nullptr;
    std::array<BusyIndicator *, BusyGifCount> m_gifs{};
    // banners, pages, legend, footer
    QLabel *m_upperBanner = nullptr;
    PageControl *m_pageControl = nullptr;
    std::array<QWidget *, TabPageCount> m_pages{};
    QFrame *m_legend = nullptr;
    QFrame *m_footerPanel = nullptr;
    Marquee *m_scrollingText = nullptr;
    Marquee *m_lowerBanner = nullptr;
    // announcements, adverts and what their actions do
    PromoActions m_promoActions;
    AnnouncementsPage *m_announcementsPage = nullptr;
    QPointer<AdvertViewer> m_advertViewer;
    // the ordering pages
    ItemEntry *m_itemEntry = nullptr;
    StockListPage *m_stockListPage = nullptr;
    BasketPage *m_basketPage = nullptr;
    ProductListPage *m_newProductsPage = nullptr;
    ProductListPage *m_campaignPage = nullptr;
    // the earlier orders and the balances embedded in their tab while it is shown
    PreviousOrdersPage *m_previousOrdersPage = nullptr;
    // the account
    StatementPage *m_statementPage = nullptr;
    CardPaymentPage *m_cardPaymentPage = nullptr;
    QPointer<OrderBalancesWindow> m_embeddedBalances;
    void showEmbeddedBalances();
    void freeEmbeddedBalances();
};

} // namespace Mervak
