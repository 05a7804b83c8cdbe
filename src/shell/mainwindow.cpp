// SPDX-License-Identifier: LicenseRef-Mervak
#include "shell/mainwindow.h"

#include "account/accounttexts.h"
#include "account/cardpaymentpage.h"
#include "account/statementpage.h"
#include "appcore/backgroundload.h"
#include "appcore/backgroundtask.h"
#include "appcore/busyindicator.h"
#include "appcore/deploysettings.h"
#include "appcore/endprocess.h"
#include "appcore/pagecontrol.h"
#include "appcore/pictures.h"
#include "appcore/sharedsettings.h"
#include "appcore/tabload.h"
#include "appcore/usersettings.h"
#include "appcore/webbrowser.h"
#include "catalogue/itementry.h"
#include "catalogue/productlistpage.h"
#include "catalogue/stocklistpage.h"
#include "common/machineidentity.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "common/uithread.h"
#include "messages/maildialog.h"
#include "messages/passwordrequestdialog.h"
#include "orders/basketpage.h"
#include "orders/orderbalanceswindow.h"
#include "orders/orderfooterpanel.h"
#include "orders/ordermovementswindow.h"
#include "orders/previousorderspage.h"
#include "promo/advertviewer.h"
#include "promo/announcementspage.h"
#include "promo/balloons.h"
#include "promo/banners.h"
#include "promo/marquee.h"
#include "remote/dataset.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "shell/logindialog.h"
#include "shell/sessionrenewal.h"
#include "staff/customerselectionwindow.h"
#include "staff/reportswindow.h"
#include "widgets/datagrid.h"
#include "widgets/elidedlabel.h"
#include "widgets/enterpressesbutton.h"
#include "widgets/gridpictures.h"
#include "widgets/gridview.h"
#include "widgets/statuslegend.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// One row of Pages: the page's object name, its tab caption and its tab picture.
struct PageInfo
{
    const char *name;
    const char *caption;
    int picture;
};

// The pages with lists own their data sets; the window holds none.
const PageInfo Pages[TabPageCount] = {
    {"stockListTab", "Stok Listesi", Pictures::TabStockList},
    {"basketTab", "Sepet", Pictures::TabBasket},
    {"previousOrdersTab", "Önceki Siparişler", Pictures::TabPreviousOrders},
    {"statementTab", "Cari Ekstre", Pictures::TabStatement},
    {"newItemsTab", "Yeni Stoklar", Pictures::TabNewStock},
    {"campaignItemsTab", "Kampanyalı Stoklar", Pictures::TabCampaign},
    {"announcementsTab", "Duyurular", Pictures::TabAnnouncements},
    {"balancesTab", "Bakiyeler", Pictures::TabBalances},
    {"cardPaymentTab", "Sanal Pos", Pictures::TabCardPayment},
};

// Object names of the busy indicators, in BusyGif order: m_gifs is indexed by that enum.
const char *const GifNames[BusyGifCount] = {
    "stockSearchBusy",    "newItemsBusy", "campaignItemsBusy", "announcementsBusy",
    "previousOrdersBusy", "basketBusy",   "statementBusy",
};

// Used as the accessible name of both the magnifier icon and the search edit.
const char SearchEditName[] = "Stok Arama";
// Keys under which the window's geometry and its compact view are kept per user.
const char GeometryKey[] = "mainWindow/geometry";
const char CompactViewKey[] = "mainWindow/compactView";
const char ExitQuestion[] = "Programdan Çıkmak İstiyor musunuz ?";
const char SearchEntry[] = "Stok Ara";
const char CompactViewEntry[] = "Kompakt Görünüm";

// The header: the designed one of three session lines beside the logo, or one line.
constexpr int HeaderHeight = 100;
// Height of the header in compact view, where the session lines share one row.
constexpr int CompactHeaderHeight = 30;
// Sizes of the logo, the header banner and the menu button in normal view, with their compact
// counterparts.
const QSize LogoSize(350, 100);
const QSize CompactLogoSize(105, 30);
const QSize HeaderBannerSize(409, 100);
const QSize MenuButtonSize(84, 94);
const QSize CompactMenuButtonSize(48, 28);
// Screens lower than this open in compact view.
constexpr int CompactScreenHeight = 900;

// The grids of a page that show a stock status, for the legend that explains it.
bool showsStatus(const QWidget *page)
{
    // isVisibleTo(page) skips grids hidden inside the page, whether or not the page itself is
    // shown.
    const auto grids = page->findChildren<DataGrid *>();
    for (const DataGrid *grid : grids) {
        if (!grid->isVisibleTo(page))
            continue;
        for (int c : grid->visibleColumnIndexes()) {
            // A single visible column of kind StatusPicture is enough.
            if (grid->columns().at(c).kind == ColumnKind::StatusPicture)
                return true;
        }
    }
    return false;
}

// Captions are right-aligned, and their "role" property can be matched by style sheets.
QLabel *headerCaption(const char *text, QWidget *parent)
{
    auto label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("role", QStringLiteral("caption"));
    return label;
}

} // namespace

// The search callback of m_promoActions reads m_stockListPage only when it is called; that page is
// created later, in buildFeaturePages.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_connection(std::make_unique<ServerConnection>())
    , m_session(std::make_unique<TSonucBilgisi>())
    , m_promoActions(*this, [this](const QString &text) { m_stockListPage->searchFor(text); })
{
    setObjectName(QStringLiteral("mainWindow"));
    installEnterPressesButton();
    // A call refused for a lapsed session asks for the password again and is repeated.
    m_sessionRenewer = std::make_unique<SessionRenewer>(*m_connection, *m_session, this);
    // A process-wide hook holding a raw pointer to the renewer; the destructor clears it.
    RemoteCall::setSessionRenewal(
        [renewer = m_sessionRenewer.get()](const QString &refused, RemoteCall::Answer answer) {
            renewer->renew(refused, std::move(answer));
        });
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    resize(1350, 652);

    // The order matters: the pages must exist before the feature pages go into them, buildMenu
    // needs the basket page's send action, and setCompactView needs the action that buildMenu
    // creates.
    buildCentralArea();
    buildFeaturePages();
    buildMenu();
    connectSearch();
    // Grids created later, such as the embedded balances, are watched when they are made.
    watchGridColumns(m_pageControl);
    // Compact or not is decided from the screen the window is on; start may later restore the
    // user's own choice.
    setCompactView(compactViewByDefault(screen()));
    m_searchEdit->setFocus();
}

bool MainWindow::compactViewByDefault(const QScreen *screen)
{
    // No screen gives normal view; a screen 864 pixels high opens compact.
    return screen && screen->availableGeometry().height() < CompactScreenHeight;
}

void MainWindow::setCompactView(bool on)
{
    m_compactView = on;
    // The blocker keeps toggled from calling setCompactView again while the action is brought into
    // line.
    if (m_compactViewAction->isChecked() != on) {
        const QSignalBlocker quiet(m_compactViewAction);
        m_compactViewAction->setChecked(on);
    }
    applyView();
}

void MainWindow::applyView()
{
    // The header is arranged first; fitHeader, at its end, measures with the new sizes.
    arrangeHeader();
    // The upper banner and the lower one above the news line are the distributor's
    // pictures: compact view leaves them out, and with them their room.
    m_upperBanner->setVisible(!m_compactView);
    // The lower banner shows only when one was loaded and the view is not compact.
    const bool lowerBanner = m_lowerBannerShown && !m_compactView;
    m_lowerBanner->setVisible(lowerBanner);
    m_lowerBanner->setActive(lowerBanner);
    // The footer's height is the news line plus the banner's minimum height, or the news line
    // alone.
    m_footerPanel->setFixedHeight(NewsLineHeight
                                  + (lowerBanner ? m_lowerBanner->minimumHeight() : 0));
    // The grids and order footers inside the pages follow the view too.
    applyViewTo(m_pageControl);
}

void MainWindow::arrangeHeader()
{
    const bool compact = m_compactView;
    // Sizes may take effect at once: nothing is made wider before the representative's line
    // has let go of its compact minimum, or the window would widen past the screen.
    m_representativeLabel->setMinimumWidth(0);
    // The header height switches between 30 and 100.
    m_headerPanel->setFixedHeight(compact ? CompactHeaderHeight : HeaderHeight);
    const QSize logo = compact ? CompactLogoSize : LogoSize;
    // The logo pixmap is rendered again only when the size changes or none has been set.
    if (m_logoImage->size() != logo || m_logoImage->pixmap().isNull()) {
        m_logoImage->setFixedSize(logo);
        m_logoImage->setPixmap(Pictures::logo(logo));
    }
    // A banner arriving in compact view is shown by its loader before the view hides it
    // again; without a size meanwhile it cannot widen the window.
    m_headerBanner->setFixedSize(compact ? QSize(0, 0) : HeaderBannerSize);
    m_menuButton->setFixedSize(compact ? CompactMenuButtonSize : MenuButtonSize);
    m_menuButton->setIconSize(compact ? QSize(22, 22) : QSize(48, 48));
    m_sessionLayout->setContentsMargins(0, compact ? 0 : 10, 0, compact ? 0 : 10);
    // One caption and value a line, or the three pairs side by side on one line; there the
    // representative's line gets the most room, the user's name the least.
    const std::array<QLabel *, 3> values = {m_userNameLabel, m_customerNameLabel,
                                            m_representativeLabel};
    // Normal view puts pair i at row i, columns 0 and 1; compact view puts it on row 0, columns 2i
    // and 2i+1, so the representative goes to columns 4 and 5.
    for (int i = 0; i < 3; ++i) {
        QLabel *caption = m_headerCaptions[size_t(i)];
        m_sessionLayout->removeWidget(caption);
        m_sessionLayout->removeWidget(values[size_t(i)]);
        // In compact view the second and third captions get a 10-pixel gap from the pair before
        // them.
        caption->setContentsMargins(compact && i > 0 ? 10 : 0, 0, 0, 0);
        m_sessionLayout->addWidget(caption, compact ? 0 : i, compact ? 2 * i : 0);
        m_sessionLayout->addWidget(values[size_t(i)], compact ? 0 : i, compact ? 2 * i + 1 : 1);
    }
    // All six columns are reset first, because compact view uses columns up to 5 and normal view
    // only 0 and 1.
    for (int column = 0; column < 6; ++column)
        m_sessionLayout->setColumnStretch(column, 0);
    if (compact) {
        // In compact view the values share the spare width 1:2:3, user, firm and representative.
        m_sessionLayout->setColumnStretch(1, 1);
        m_sessionLayout->setColumnStretch(3, 2);
        m_sessionLayout->setColumnStretch(5, 3);
    } else {
        m_sessionLayout->setColumnStretch(1, 1);
    }
    // fitHeader runs with the new layout; the view's own banner visibility is decided there.
    fitHeader();
}

void MainWindow::fitHeader()
{
    // Returns early when the window is resized before buildHeader has created the banner.
    if (!m_headerBanner)
        return; // resized while the window is being built
    // On the one line of compact view the representative's line, which dealers call from,
    // keeps its whole text; the user's and the firm's names give way first.
    const int representative = m_representativeLabel->fontMetrics().horizontalAdvance(
                                   m_representativeLabel->text())
                               + 4;
    // Without a screen the width is 0, and the window's own width is used instead.
    const int screenWidth = screen() ? screen()->availableGeometry().width() : 0;
    // Capped at half the wider of screen and window: on a 1366-pixel screen with a window 1000
    // wide, a text 800 pixels wide gets a minimum of 683.
    m_representativeLabel->setMinimumWidth(
        m_compactView ? qMin(representative, qMax(screenWidth, width()) / 2) : 0);
    // The banner is kept only while the session lines still fit beside it at their full width.
    bool banner = m_headerBannerShown && !m_compactView;
    if (banner) {
        // What the session lines need beside the logo, the banner and the menu button.
        int values = 0;
        for (const QLabel *value : {m_userNameLabel, m_customerNameLabel, m_representativeLabel})
            values = qMax(values, value->fontMetrics().horizontalAdvance(value->text()) + 4);
        int captions = 0;
        for (const QLabel *caption : m_headerCaptions)
            captions = qMax(captions, caption->sizeHint().width());
        const QHBoxLayout *row = static_cast<QHBoxLayout *>(m_headerPanel->layout());
        const QMargins outer = centralWidget()->layout()->contentsMargins()
                               + row->contentsMargins();
        // Three spacings separate the row's four items: logo, session grid, banner and menu
        // button.
        const int room = width() - outer.left() - outer.right() - 3 * row->spacing()
                         - m_logoImage->width() - m_headerBanner->width() - m_menuButton->width()
                         - m_sessionLayout->horizontalSpacing();
        // For example, a room of 400 holds captions 90 wide and values 300 wide; values 320 wide
        // would hide the banner.
        banner = captions + values <= room;
    }
    m_headerBanner->setVisible(banner);
}

void MainWindow::applyViewTo(QWidget *root)
{
    // Grids and order footers anywhere under root follow the compact view; called for the whole
    // page control and for each window of balances.
    const auto grids = root->findChildren<DataGrid *>();
    for (DataGrid *grid : grids)
        grid->setOneLineRows(m_compactView);
    const auto footers = root->findChildren<OrderFooterPanel *>();
    for (OrderFooterPanel *footer : footers)
        footer->setCompact(m_compactView);
}

void MainWindow::watchGridColumns(QWidget *root)
{
    // UniqueConnection keeps a grid from being connected twice when a root is watched again.
    const auto grids = root->findChildren<DataGrid *>();
    for (DataGrid *grid : grids)
        connect(grid, &DataGrid::columnsChanged, this, &MainWindow::updateLegend,
                Qt::UniqueConnection);
}

void MainWindow::updateLegend()
{
    const QWidget *current = m_pageControl->currentPage();
    // The legend shows only while the current page has a visible status column.
    m_legend->setVisible(current && showsStatus(current));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The banner's room and the representative's minimum width depend on the window's width.
    fitHeader();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only Down without modifiers leaves the edit; when there are no results it stays there.
    if (watched == m_searchEdit && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && focusFirstResult())
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::focusSearch()
{
    // A disabled search edit does not take the focus.
    if (!m_searchEdit->isEnabled())
        return;
    m_searchEdit->setFocus(Qt::ShortcutFocusReason);
    m_searchEdit->selectAll();
}

bool MainWindow::focusFirstResult()
{
    DataGrid *grid = m_stockListPage->stockGrid();
    // Stops when the stock grid has no rows or is disabled; the key then goes to the edit.
    const std::vector<int> rows = grid->rows();
    if (rows.empty() || !grid->isEnabled())
        return false;
    // The stock list tab is brought forward before the grid takes the focus.
    m_pageControl->setCurrentIndex(int(TabPage::StockList));
    grid->focusRow(rows.front());
    grid->view()->setFocus(Qt::TabFocusReason);
    return true;
}

void MainWindow::buildCentralArea()
{
    // Top to bottom: header, search bar, upper banner, the tabs, the status legend, the
    // news line.
    auto central = new QWidget(this);
    auto layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    m_headerPanel = new QFrame(central);
    m_headerPanel->setObjectName(QStringLiteral("headerPanel"));
    // The starting height; arrangeHeader sets the height for the view.
    m_headerPanel->setFixedHeight(HeaderHeight);
    buildHeader(m_headerPanel);
    layout->addWidget(m_headerPanel);

    auto searchBar = new QFrame(central);
    searchBar->setObjectName(QStringLiteral("searchBar"));
    searchBar->setFrameShape(QFrame::StyledPanel);
    searchBar->setFrameShadow(QFrame::Sunken);
    searchBar->setFixedHeight(35);
    buildSearchBar(searchBar);
    layout->addWidget(searchBar);

    // The upper banner strip takes no room until a banner is loaded.
    m_upperBanner = new QLabel(central);
    m_upperBanner->setObjectName(QStringLiteral("upperBanner"));
    m_upperBanner->setAccessibleName(QStringLiteral("Üst banner"));
    m_upperBanner->setAlignment(Qt::AlignCenter);
    // Zero height keeps the strip from taking room until showUpperBanner gives it some.
    m_upperBanner->setFixedHeight(0);
    layout->addWidget(m_upperBanner);

    m_pageControl = new PageControl(central);
    m_pageControl->setObjectName(QStringLiteral("pageControl"));
    m_pageControl->setTabSize(QSize(120, 45));
    buildPages();
    // The page control takes all the spare height.
    layout->addWidget(m_pageControl, 1);

    m_legend = createStatusLegend(central);
    layout->addWidget(m_legend);
    // The legend is checked again at each change of tab.
    connect(m_pageControl, &PageControl::currentChanged, this, &MainWindow::updateLegend);

    m_footerPanel = new QFrame(central);
    m_footerPanel->setObjectName(QStringLiteral("footerPanel"));
    // Starts at the news line's height; applyView adds the lower banner's room.
    m_footerPanel->setFixedHeight(NewsLineHeight);
    buildFooter(m_footerPanel);
    layout->addWidget(m_footerPanel);

    setCentralWidget(central);
}

void MainWindow::buildFeaturePages()
{
    // The ordering pages: stock search, basket, new-product and campaign lists.
    m_itemEntry = new ItemEntry(*this, this);
    m_stockListPage = new StockListPage(*this, *m_itemEntry);
    m_basketPage = new BasketPage(*this, *m_itemEntry);
    m_newProductsPage = new ProductListPage(*this, *m_itemEntry, ProductListPage::Kind::NewProducts);
    m_campaignPage = new ProductListPage(*this, *m_itemEntry, ProductListPage::Kind::Campaign);
    // Set after the basket page exists, since ItemEntry is made before it.
    m_itemEntry->setBasketLink(m_basketPage);
    // Each feature page goes into the layout buildPages made for its tab.
    page(TabPage::StockList)->layout()->addWidget(m_stockListPage);
    page(TabPage::Basket)->layout()->addWidget(m_basketPage);
    page(TabPage::NewItems)->layout()->addWidget(m_newProductsPage);
    page(TabPage::CampaignItems)->layout()->addWidget(m_campaignPage);
    m_announcementsPage = new AnnouncementsPage(*this, m_promoActions);
    page(TabPage::Announcements)->layout()->addWidget(m_announcementsPage);
    // Earlier orders, their balances and the order movements.
    m_previousOrdersPage = new PreviousOrdersPage(*this, m_itemEntry);
    page(TabPage::PreviousOrders)->layout()->addWidget(m_previousOrdersPage);
    // The previous orders page opens the balances and movements windows through these callbacks.
    m_previousOrdersPage->setBalancesOpener([this] { showBalancesWindow(); });
    m_previousOrdersPage->setMovementsOpener([this](int itemNo) { showOrderMovements(itemNo); });
    m_statementPage = new StatementPage(*this);
    page(TabPage::Statement)->layout()->addWidget(m_statementPage);
    m_cardPaymentPage = new CardPaymentPage(*this);
    page(TabPage::CardPayment)->layout()->addWidget(m_cardPaymentPage);
    m_stockListPage->setOrderMovementsOpener([this](int itemNo) { showOrderMovements(itemNo); });
}

void MainWindow::connectSearch()
{
    // The search and clear buttons act on the stock list page directly.
    connect(m_searchButton, &QToolButton::clicked, m_stockListPage, &StockListPage::search);
    connect(m_clearButton, &QToolButton::clicked, m_stockListPage, &StockListPage::clearSearch);
    // A change of customer empties the stock list; while a search fills it on a worker the
    // button waits until the search has ended.
    TabLoad *search = m_stockListPage->searchLoad();
    // The button is the context of both connections, so they are cut when it is destroyed.
    connect(search, &TabLoad::started, m_otherCustomerButton,
            [this] { m_otherCustomerButton->setEnabled(false); });
    connect(search, &TabLoad::finished, m_otherCustomerButton,
            [this] { m_otherCustomerButton->setEnabled(true); });
}

MainWindow::~MainWindow()
{
    // Clears the process-wide hook before the renewer it points at is destroyed.
    RemoteCall::setSessionRenewal({});
}

void MainWindow::buildHeader(QFrame *panel)
{
    auto row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(8);

    m_logoImage = new QLabel(panel);
    m_logoImage->setObjectName(QStringLiteral("logo"));
    row->addWidget(m_logoImage);

    auto grid = new QFrame(panel);
    grid->setObjectName(QStringLiteral("sessionHeader"));
    auto gl = new QGridLayout(grid);
    m_sessionLayout = gl;
    gl->setContentsMargins(0, 10, 0, 10);
    gl->setHorizontalSpacing(6);
    gl->setVerticalSpacing(2);
    // The captions take what they need; the values get the rest and shorten only when the
    // row truly has no more room.
    gl->setColumnStretch(0, 0);
    gl->setColumnStretch(1, 1);
    m_userNameLabel = new ElidedLabel(grid);
    m_userNameLabel->setObjectName(QStringLiteral("userNameLabel"));
    m_customerNameLabel = new ElidedLabel(grid);
    m_customerNameLabel->setObjectName(QStringLiteral("customerNameLabel"));
    m_representativeLabel = new ElidedLabel(grid);
    m_representativeLabel->setObjectName(QStringLiteral("representativeLabel"));
    const std::pair<const char *, QLabel *> rows[] = {{"Kullanıcı: ", m_userNameLabel},
                                                      {"Firma: ", m_customerNameLabel},
                                                      {"Temsilci: ", m_representativeLabel}};
    int r = 0;
    for (const auto &[caption, value] : rows) {
        QLabel *label = headerCaption(caption, grid);
        m_headerCaptions[size_t(r)] = label;
        gl->addWidget(label, r, 0);
        // The caption names its value for screen readers: "Kullanıcı: " gives "Kullanıcı".
        value->setAccessibleName(label->text().remove(QLatin1Char(':')).trimmed());
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        gl->addWidget(value, r, 1);
        ++r;
    }
    row->addWidget(grid, 1);

    m_headerBanner = new QLabel(panel);
    m_headerBanner->setObjectName(QStringLiteral("headerBanner"));
    m_headerBanner->setScaledContents(true);
    m_headerBanner->setAccessibleName(QStringLiteral("Ana banner"));
    // Its room goes to the user information until a banner arrives.
    m_headerBanner->hide();
    row->addWidget(m_headerBanner);

    m_menuButton = new QToolButton(panel);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setIcon(QIcon(Pictures::menuButton()));
    // The button has a separate arrow part; the connection at the end of buildMenu makes the main
    // part open the menu too.
    m_menuButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_menuButton->setToolTip(QStringLiteral("Menü"));
    m_menuButton->setAccessibleName(QStringLiteral("Menü"));
    m_menuButton->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_menuButton);
}

void MainWindow::buildSearchBar(QFrame *panel)
{
    auto row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(6);

    auto searchIcon = new QLabel(panel);
    searchIcon->setObjectName(QStringLiteral("searchIcon"));
    searchIcon->setPixmap(Pictures::searchIcon(24));
    searchIcon->setAccessibleName(QString::fromUtf8(SearchEditName));
    row->addWidget(searchIcon);

    m_searchEdit = new QLineEdit(panel);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    // The server takes search texts of up to 250 characters.
    m_searchEdit->setMaxLength(250);
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(20);
    big.setBold(false);
    m_searchEdit->setFont(big);
    m_searchEdit->setPlaceholderText(QStringLiteral("Stok kodu, OEM no, barkod veya adı"));
    // Wide enough for the placeholder whole, in whatever face stands in for Tahoma: the
    // text, the edit's own margins, its frame and the style sheet's padding.
    m_searchEdit->setFixedWidth(
        qMax(340,
             m_searchEdit->fontMetrics().horizontalAdvance(m_searchEdit->placeholderText()) + 24));
    // The filter passes Down to the first stock result.
    m_searchEdit->installEventFilter(this);
    // The magnifier labels the edit; having no text, it names it through its own name.
    m_searchEdit->setAccessibleName(QString::fromUtf8(SearchEditName));
    m_searchEdit->setAccessibleDescription(m_searchEdit->placeholderText());
    m_searchEdit->setToolTip(QString::fromUtf8(SearchEntry) + QStringLiteral(" (Ctrl+F, F3)"));
    searchIcon->setBuddy(m_searchEdit);
    // Typed text is upper-cased by turkishUpper, unlike the login's plain mapping.
    connect(m_searchEdit, &QLineEdit::textEdited, this, &MainWindow::upperCaseSearchText);
    row->addWidget(m_searchEdit);

    m_searchButton = new QToolButton(panel);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setToolTip(QStringLiteral("Ara"));
    m_searchButton->setAccessibleName(QStringLiteral("Ara"));
    m_searchButton->setFocusPolicy(Qt::StrongFocus);
    m_searchButton->setIcon(QIcon(Pictures::searchIcon(22)));
    m_searchButton->setIconSize(QSize(22, 22));
    m_searchButton->setFixedSize(30, 29);
    row->addWidget(m_searchButton);

    m_clearButton = new QToolButton(panel);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_clearButton->setToolTip(QStringLiteral("Temizle"));
    m_clearButton->setAccessibleName(QStringLiteral("Temizle"));
    m_clearButton->setFocusPolicy(Qt::StrongFocus);
    m_clearButton->setIcon(QIcon(Pictures::clearIcon(18)));
    m_clearButton->setIconSize(QSize(18, 18));
    m_clearButton->setFixedSize(30, 29);
    row->addWidget(m_clearButton);

    m_otherCustomerButton = new QPushButton(QStringLiteral("Başka Cari Seç"), panel);
    m_otherCustomerButton->setObjectName(QStringLiteral("otherCustomerButton"));
    m_otherCustomerButton->setFixedHeight(29);
    // Hidden until applyUserType finds a representative.
    m_otherCustomerButton->hide();
    connect(m_otherCustomerButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { chooseOtherCustomer(); }); });
    row->addWidget(m_otherCustomerButton);

    // One busy indicator for each BusyGif, stored in enum order for busyIndicator().
    for (int i = 0; i < BusyGifCount; ++i) {
        auto gif = new BusyIndicator(panel, QSize(28, 27));
        gif->setObjectName(QString::fromLatin1(GifNames[i]));
        gif->hide();
        m_gifs[size_t(i)] = gif;
        row->addWidget(gif);
    }
    // The trailing stretch keeps the edit and buttons at the left.
    row->addStretch(1);
}

void MainWindow::buildPages()
{
    // Pages are added in TabPage order, so a tab's index equals its TabPage value.
    for (int i = 0; i < TabPageCount; ++i) {
        const PageInfo &info = Pages[i];
        auto page = new QWidget(m_pageControl);
        page->setObjectName(QString::fromLatin1(info.name));
        auto pl = new QVBoxLayout(page);
        pl->setContentsMargins(2, 4, 2, 2);
        pl->setSpacing(2);
        m_pages[size_t(i)] = page;
        m_pageControl->addPage(page, QString::fromUtf8(info.caption),
                               Pictures::tabImage(info.picture));
    }
    // The card-payment page is designed with its tab hidden.
    m_pageControl->setTabVisible(int(TabPage::CardPayment), false);
    // Chosen before pageShown is connected, so this first selection does not reach pageShown.
    m_pageControl->setCurrentIndex(int(TabPage::StockList));
    connect(m_pageControl, &PageControl::pageShown, this, &MainWindow::pageShown);
    connect(m_pageControl, &PageControl::pageHidden, this, &MainWindow::pageHidden);
}

void MainWindow::buildFooter(QFrame *panel)
{
    // The lower banner scrolls above the news line; it takes no room until one arrives.
    auto column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The lower banner takes the top colour for both of its colours; the news line fades from top
    // to bottom.
    const QColor top(0x4a, 0x24, 0x66);
    const QColor bottom(0x35, 0x18, 0x50);

    m_lowerBanner = new Marquee(panel);
    m_lowerBanner->setObjectName(QStringLiteral("lowerBanner"));
    m_lowerBanner->setAccessibleName(QStringLiteral("Alt banner"));
    m_lowerBanner->setColours(top, top, Qt::white);
    // Zero height and hidden until a lower banner has been loaded.
    m_lowerBanner->setFixedHeight(0);
    m_lowerBanner->hide();
    column->addWidget(m_lowerBanner);

    m_scrollingText = new Marquee(panel);
    m_scrollingText->setObjectName(QStringLiteral("newsLine"));
    m_scrollingText->setAccessibleName(QStringLiteral("Kayan yazı"));
    QFont marquee(QStringLiteral("Arial"));
    marquee.setPixelSize(24);
    marquee.setBold(false);
    m_scrollingText->setFont(marquee);
    m_scrollingText->setSpacing(5);
    m_scrollingText->setColours(top, bottom, Qt::white);
    m_scrollingText->setFixedHeight(NewsLineHeight);
    column->addWidget(m_scrollingText);
}

void MainWindow::buildMenu()
{
    m_mainMenu = new QMenu(this);
    m_mainMenu->setObjectName(QStringLiteral("mainMenu"));
    m_sendMailAction = m_mainMenu->addAction(QStringLiteral("Mail Gönder"));
    m_sendMailAction->setObjectName(QStringLiteral("sendMailAction"));
    m_mainMenu->addSeparator();
    m_passwordRequestAction = m_mainMenu->addAction(QStringLiteral("Şifre Değiştirme İsteği"));
    m_passwordRequestAction->setObjectName(QStringLiteral("passwordRequestAction"));
    m_mainMenu->addSeparator();
    // The distributor's web address is the entry's caption.
    m_webSiteAction = m_mainMenu->addAction(Deployment().webSite);
    m_webSiteAction->setObjectName(QStringLiteral("webSiteAction"));
    m_mainMenu->addSeparator();
    m_cardPaymentAction = m_mainMenu->addAction(QString::fromUtf8(AccountTexts::CardPaymentEntry));
    m_cardPaymentAction->setObjectName(QStringLiteral("cardPaymentAction"));
    m_mainMenu->addSeparator();
    // The staff's "Raporlar", then the keyboard's ways and the view, "Çıkış" last (the menu
    // collapses the separators of a hidden entry).
    m_reportsAction = m_mainMenu->addAction(QStringLiteral("Raporlar"));
    m_reportsAction->setObjectName(QStringLiteral("reportsAction"));
    // Hidden by default; applyUserType shows it for types 1 and 2.
    m_reportsAction->setVisible(false);
    m_mainMenu->addSeparator();
    // The keyboard's ways; the window holds them too, so that they work with the menu shut.
    m_searchAction = m_mainMenu->addAction(QString::fromUtf8(SearchEntry));
    m_searchAction->setObjectName(QStringLiteral("searchAction"));
    // Ctrl+F and F3 both move the focus to the search edit.
    m_searchAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F3)});
    QAction *sendOrder = m_basketPage->sendOrderAction();
    m_mainMenu->addAction(sendOrder);
    // Added to the window too, so the shortcuts also work while the menu is shut.
    addActions({m_searchAction, sendOrder});
    m_mainMenu->addSeparator();
    m_compactViewAction = m_mainMenu->addAction(QString::fromUtf8(CompactViewEntry));
    m_compactViewAction->setObjectName(QStringLiteral("compactViewAction"));
    m_compactViewAction->setCheckable(true);
    m_mainMenu->addSeparator();
    m_exitAction = m_mainMenu->addAction(QStringLiteral("Çıkış"));
    m_exitAction->setObjectName(QStringLiteral("exitAction"));

    // guarded wraps a handler so that it runs under runGuarded when its action is triggered.
    auto guarded = [this](void (MainWindow::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(m_sendMailAction, &QAction::triggered, this, guarded(&MainWindow::sendMail));
    connect(m_passwordRequestAction, &QAction::triggered, this,
            guarded(&MainWindow::requestPasswordChange));
    connect(m_webSiteAction, &QAction::triggered, this, guarded(&MainWindow::openWebSite));
    connect(m_cardPaymentAction, &QAction::triggered, this, guarded(&MainWindow::showCardPayment));
    // Exit goes through close, so closeEvent still asks the question.
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_reportsAction, &QAction::triggered, this, guarded(&MainWindow::showReports));
    connect(m_searchAction, &QAction::triggered, this, &MainWindow::focusSearch);
    // toggled carries the new check state straight to setCompactView.
    connect(m_compactViewAction, &QAction::toggled, this, &MainWindow::setCompactView);
    m_menuButton->setMenu(m_mainMenu);
    // The button's own part opens the menu too; it has no other action.
    connect(m_menuButton, &QToolButton::clicked, m_menuButton, &QToolButton::showMenu);
}

// Order of the start-up: reset the state, fill the machine identity, log in, adapt to the user
// type, restore the user's settings, then load the start-up content.
bool MainWindow::start()
{
    // Reset so that a second start shows the opening adverts again.
    m_openingAdvertCount = 0;
    m_openingAdvertsSeen = false;
    setWindowTitle(QStringLiteral("Mervak B2B Programı"));
    setMessageFontPointSize(15);

    // The session record and the identity of this machine.
    *m_session = TSonucBilgisi();
    // The machine's identity goes into the record before the login sends it.
    m_session->setBilgiSayarAdi(localComputerName());
    m_session->setBilgisayarKullanici(localUserName());
    m_session->setIcip(localIpAddress());
    m_session->setBILGISAYARID(thisComputerId());

    // The login sets the real host name before its own server call.
    m_connection->HostName = serverHost();
    // The deployment settings are applied to the connection before the login dialog uses it.
    applyDeployment(Deployment(), m_connection.get());

    // A false answer from login means the process end has already been asked for.
    if (!login())
        return false;
    // Needs the user type that the login brought in the session record.
    applyUserType();
    // The grids, the window's place and the compact view as this user left them.
    UserSettings::signIn(m_session->ADI());
    // The compact view action follows the value kept under this user's name.
    rememberActionChecked(this, QStringLiteral("compactViewAction"),
                          QString::fromLatin1(CompactViewKey));
    // From here on, message dialogs open over this window.
    setMessageDialogOwner(this);
    // Starts the chain of start-up loads; start returns without waiting for it.
    startUpLoad();
    return true;
}

bool MainWindow::login()
{
    // A local dialog sharing the window's connection and session record.
    LoginDialog girisform;
    girisform.setConnection(m_connection.get());
    girisform.setSession(m_session.get());
    // Representatives choose their customer through runCustomerSelection, with the dialog as
    // parent.
    girisform.setCustomerSelection(
        [this](QWidget *parent) { return runCustomerSelection(*this, parent); });
    // Any way out but Accepted ends the program here.
    if (girisform.exec() != QDialog::Accepted) {
        endProcess(0);
        return false;
    }
    // A record with no public address set also ends the program, even after Accepted.
    if (m_session->Disip().trimmed().isEmpty()) {
        endProcess(0);
        return false;
    }
    return true;
}

void MainWindow::switchColumn(TabPage page, const char *field, bool visible)
{
    // The switch is stored with both of its visibility fields set to the same value.
    m_columnSwitches.append(ColumnSwitch{page, QString::fromLatin1(field), visible, visible});
}

void MainWindow::applyUserType()
{
    // Cleared so that calling this again does not add to the earlier switches.
    m_columnSwitches.clear();
    const int type = m_session->MusteriTipi();
    // Types other than 1 to 4 add no switches and leave the reports entry as it was.
    if (type == 1 || type == 2) {
        // Representatives see the stock on hand and the open orders of every list, and the
        // stock on hand in the basket.
        m_otherCustomerButton->show();
        // Three columns on each of three lists, plus stock on hand in the basket, give ten
        // switches.
        for (TabPage page : {TabPage::StockList, TabPage::NewItems, TabPage::CampaignItems}) {
            for (const char *field : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"})
                switchColumn(page, field, true);
        }
        switchColumn(TabPage::Basket, "KALAN", true);
        m_reportsAction->setVisible(true);
    } else if (type == 3) {
        switchColumn(TabPage::Basket, "DURUM", false);
        m_reportsAction->setVisible(false);
    } else if (type == 4) {
        // No campaigns for this user type: neither the tab nor the campaign columns.
        m_pageControl->setTabVisible(int(TabPage::CampaignItems), false);
        for (TabPage page : {TabPage::StockList, TabPage::NewItems}) {
            for (const char *field : {"KAMPFIYAT", "K"})
                switchColumn(page, field, false);
        }
        m_reportsAction->setVisible(false);
    }
    // Each list page is given the whole list and picks out its own entries.
    m_stockListPage->applyColumnSwitches(m_columnSwitches);
    m_basketPage->applyColumnSwitches(m_columnSwitches);
    m_newProductsPage->applyColumnSwitches(m_columnSwitches);
    m_campaignPage->applyColumnSwitches(m_columnSwitches);
}

void MainWindow::showSessionHeader()
{
    m_userNameLabel->setText(m_session->ADI());
    m_customerNameLabel->setText(m_session->CariAdi());
    // The representative's line joins name, phone and email, for example "AD Telefonu: 0212 email:
    // x@y".
    m_representativeLabel->setText(m_session->SaticiAdi() + QStringLiteral(" Telefonu: ")
                                   + m_session->SaticiTelefon() + QStringLiteral(" email: ")
                                   + m_session->SaticiMail());
    // Header texts change widths, so whether the banner fits is measured again.
    fitHeader();
}

void MainWindow::startUpLoad()
{
    showSessionHeader();
    // The start-up calls run against this copy of the session, not the live record.
    m_startUpSession = std::make_unique<TSonucBilgisi>();
    m_startUpSession->copyFrom(*m_session);
    // The first step; each step starts the next from its UI-thread callback.
    loadScrollingText();
}

// A step that ends by an error it does not catch ends the load; the error is shown after
// the load's last step.
template<typename Fetch, typename Show>
void MainWindow::startUpStep(Fetch fetch, Show show, void (MainWindow::*next)())
{
    // The fetch runs on a worker; show and the next step run in the UI-thread callback.
    loadInBackground(
        CallSource(m_connection.get(), m_startUpSession.get()), this, std::move(fetch),
        [this, show = std::move(show), next](auto fetched) {
            // A failed step skips every later step and goes straight to startUpLoaded.
            if (!fetched) {
                startUpLoaded();
                return;
            }
            // show runs before the next step, so each step sees what the steps before it showed.
            show(*fetched);
            (this->*next)();
        },
        LoadBusy::Quiet);
}

void MainWindow::loadScrollingText()
{
    startUpStep([](const BackgroundCall &call) { return fetchScrollingText(call.connection); },
                [this](const std::optional<QString> &text) {
                    // A missing text leaves the news line as it was; the chain continues.
                    if (text)
                        showScrollingText(m_scrollingText, *text);
                },
                &MainWindow::loadHeaderBanner);
}

void MainWindow::loadHeaderBanner()
{
    startUpStep([](const BackgroundCall
                       &call) { return downloadBanner(call.connection, Banner::Header); },
                [this](const BannerDownload &download) {
                    // With no connection nothing is shown, but the chain still goes on.
                    if (!download.connected)
                        return;
                    // Whether the banner shows depends on fitHeader, which is called next with the
                    // new banner.
                    m_headerBannerShown = showHeaderBanner(m_headerBanner, download);
                    fitHeader();
                },
                &MainWindow::loadUpperBanner);
}

void MainWindow::loadUpperBanner()
{
    startUpStep([](const BackgroundCall
                       &call) { return downloadBanner(call.connection, Banner::Upper); },
                [this](const BannerDownload &download) {
                    if (!download.connected)
                        return;
                    // applyView sets the strip's visibility for the current view.
                    showUpperBanner(m_upperBanner, download);
                    applyView();
                },
                &MainWindow::loadLowerBanner);
}

void MainWindow::loadLowerBanner()
{
    startUpStep([](const BackgroundCall
                       &call) { return downloadBanner(call.connection, Banner::Lower); },
                [this](const BannerDownload &download) {
                    if (!download.connected)
                        return;
                    // Compact view may hide the strip: what it holds is what counts. Size 0
                    // removes the banner; a picture that does not decode changes nothing.
                    const bool shown = showLowerBanner(m_lowerBanner, m_footerPanel, download);
                    // An announced size of 0 removes the banner; a shown picture keeps it; a
                    // picture that fails to decode leaves the flag as it was.
                    if (download.announced == 0)
                        m_lowerBannerShown = false;
                    else if (shown)
                        m_lowerBannerShown = true;
                    applyView();
                },
                &MainWindow::loadOpeningAdvertCount);
}

void MainWindow::loadOpeningAdvertCount()
{
    // Reset before the fetch, so a failed fetch leaves 0 and no adverts open.
    m_openingAdvertCount = 0;
    startUpStep([](const BackgroundCall &call) { return fetchAdvertCount(call.connection); },
                [this](const std::optional<int> &count) {
                    if (!count)
                        return;
                    m_openingAdvertCount = *count;
                    // The count also goes into the announcements tab's caption.
                    setTabCaption(TabPage::Announcements, announcementsCaption(*count));
                },
                &MainWindow::loadBalloons);
}

void MainWindow::loadBalloons()
{
    // The captions of each row in order: a later row overwrites those of an earlier one.
    using Rows = QList<QList<TabCount>>;
    // The rows are collected on the worker and applied in order on the UI thread.
    startUpStep(
        [](const BackgroundCall &call) {
            Rows rows;
            Mervak::loadBalloons(call.connection, call.session,
                                 [&rows](const QList<TabCount> &captions) { rows << captions; });
            return rows;
        },
        [this](const Rows &rows) {
            for (const QList<TabCount> &captions : rows) {
                for (const TabCount &count : captions) {
                    setTabCaption(count.page, count.caption);
                    m_pageControl->setTabToolTip(int(count.page), count.toolTip);
                }
            }
        },
        &MainWindow::startUpLoaded);
}

void MainWindow::startUpLoaded()
{
    // The session snapshot is dropped; the adverts open at most once per start.
    m_startUpSession.reset();
    if (!m_openingAdvertsSeen && m_openingAdvertCount != 0)
        showOpeningAdverts();
}

void MainWindow::showOpeningAdverts()
{
    // Set first, so a second call of startUpLoaded does not open the adverts again.
    m_openingAdvertsSeen = true;
    auto viewer = new AdvertViewer(this);
    // The viewer is deleted when it closes.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowModality(Qt::ApplicationModal);
    m_advertViewer = viewer;
    // The viewer has not been deleted yet when finished arrives, so actionText can still be read.
    connect(viewer, &QDialog::finished, this, [this, viewer](int result) {
        // The keyboard comes back to the window where the user left it.
        activateWindow();
        m_searchEdit->setFocus();
        if (result != QDialog::Accepted)
            return;
        const QString action = viewer->actionText();
        runGuarded([this, action] { m_promoActions.run(action); });
    });
    // The viewer uses the live connection and session record.
    viewer->Ac(*m_connection, m_session.get());
    // Centred on the main window.
    viewer->move(frameGeometry().center() - viewer->rect().center());
    viewer->show();
    viewer->activateWindow();
    viewer->setFocus();
}

bool MainWindow::restoreUserGeometry()
{
    // Reads the geometry kept under GeometryKey.
    return restoreWindowGeometry(this, QString::fromLatin1(GeometryKey));
}

QWidget *MainWindow::page(TabPage page) const
{
    // No bounds check: page must be a real tab, below TabPageCount.
    return m_pages[size_t(page)];
}

BusyIndicator *MainWindow::busyIndicator(BusyGif gif) const
{
    // Indexed by BusyGif, in the order of GifNames.
    return m_gifs[size_t(gif)];
}

void MainWindow::setTabCaption(TabPage page, const QString &caption)
{
    // The caller blocks until the UI thread has changed the caption.
    runOnUiThreadAndWait([this, page, caption] { m_pageControl->setCaption(int(page), caption); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Any answer but Yes keeps the window open.
    if (showMessageDialog(QString::fromUtf8(ExitQuestion), MessageConfirmation, YesNoButtons,
                          ButtonYes)
        != ResultYes) {
        event->ignore();
        return;
    }
    // The settings and the geometry are saved before the process end is asked for.
    UserSettings::saveNow();
    saveWindowGeometry(this, QString::fromLatin1(GeometryKey));
    endProcess(0);
    event->accept();
}

void MainWindow::upperCaseSearchText(const QString &text)
{
    // Uses the Turkish upper-casing, unlike the plain mapping of the login.
    const QString upper = turkishUpper(text);
    if (upper == text)
        return;
    const int cursor = m_searchEdit->cursorPosition();
    m_searchEdit->setText(upper);
    m_searchEdit->setCursorPosition(qMin(cursor, int(upper.size())));
}

void MainWindow::chooseOtherCustomer()
{
    // The running search writes into the stock list on a worker: emptying the list now would
    // race with it, and its result would then stand for the customer left.
    if (m_stockListPage->searchLoad()->isRunning())
        return;
    // Without a choice ("Vazgeç", the close box) the session goes on with its customer, and
    // its basket and stock list stay as they are.
    if (!runCustomerSelection(*this, this))
        return;
    // The header shows the customer just chosen.
    showSessionHeader();
    // The basket is loaded again for the new customer.
    m_basketPage->startBasketLoad();
    DataSet *stok = m_stockListPage->data();
    // Rows are cleared only from an open data set.
    if (stok->isOpen())
        stok->clearRows();
    // The caption's count goes back to 0 for the emptied list.
    m_pageControl->setCaption(int(TabPage::StockList), QStringLiteral("0=Stok Listesi"));
    m_pageControl->setCurrentIndex(int(TabPage::StockList));
    m_searchEdit->setFocus();
    m_searchEdit->selectAll();
}

void MainWindow::sendMail()
{
    // Freed once closed, or after a send that outlived the window's closing has finished.
    auto dialog = new MailDialog(*m_connection, *m_session, this);
    // exec blocks until the dialog closes; releaseWhenIdle then frees it.
    dialog->exec();
    dialog->releaseWhenIdle();
}

void MainWindow::requestPasswordChange()
{
    // The customer fields are filled before the dialog shows.
    PasswordRequestDialog dialog(*m_connection, *m_session, this);
    dialog.fillCustomerFields();
    dialog.exec();
}

void MainWindow::openWebSite()
{
    // The address from the deployment settings, opened by the desktop.
    openWithDesktop(QUrl::fromUserInput(Deployment().webSite));
    m_searchEdit->setFocus();
    m_searchEdit->selectAll();
}

void MainWindow::showCardPayment()
{
    const int index = int(TabPage::CardPayment);
    // The tab, hidden since buildPages, stays visible from now on.
    m_pageControl->setTabVisible(index, true);
    // Already on the tab: showing it again asks for the balance again.
    if (m_pageControl->currentIndex() == index)
        m_cardPaymentPage->showPage();
    else
        m_pageControl->setCurrentIndex(index);
}

void MainWindow::showReports()
{
    ReportsWindow window(*this, this);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

void MainWindow::pageShown(int index)
{
    // Each tab loads its data when it is shown; tabs not listed here load nothing.
    switch (TabPage(index)) {
    case TabPage::Basket:
        m_basketPage->refresh();
        break;
    case TabPage::NewItems:
        m_newProductsPage->reload();
        break;
    case TabPage::CampaignItems:
        m_campaignPage->reload();
        break;
    case TabPage::Announcements:
        m_announcementsPage->reload();
        break;
    case TabPage::PreviousOrders:
        m_previousOrdersPage->showPage();
        break;
    case TabPage::Statement:
        m_statementPage->showPage();
        break;
    case TabPage::Balances:
        // Guarded, because the embedded balances window is built and loaded here.
        runGuarded([this] { showEmbeddedBalances(); });
        break;
    case TabPage::CardPayment:
        m_cardPaymentPage->showPage();
        break;
    default:
        break;
    }
    // The legend is checked again for the page now shown.
    updateLegend();
}

void MainWindow::pageHidden(int index)
{
    // Only the balances tab frees its contents on leaving.
    if (TabPage(index) == TabPage::Balances)
        freeEmbeddedBalances();
}

void MainWindow::showEmbeddedBalances()
{
    // Each visit loads afresh: the window lives only while its tab is shown.
    freeEmbeddedBalances();
    QWidget *tab = page(TabPage::Balances);
    // A new window each visit, owned by the balances tab.
    m_embeddedBalances = new OrderBalancesWindow(*this, OrderBalancesWindow::Use::Embedded, tab);
    m_embeddedBalances->applySessionType(m_session->MusteriTipi());
    tab->layout()->addWidget(m_embeddedBalances);
    // The new window's grids follow the current view and the legend.
    applyViewTo(m_embeddedBalances);
    watchGridColumns(m_embeddedBalances);
    m_embeddedBalances->show();
    // The load starts after the window is shown.
    m_embeddedBalances->loadBalances();
}

void MainWindow::freeEmbeddedBalances()
{
    // Later: the window may still be on the stack below the event that left the tab.
    if (OrderBalancesWindow *window = m_embeddedBalances) {
        // The pointer is cleared before deleteLater, so a second call finds nothing left to free.
        m_embeddedBalances = nullptr;
        window->hide();
        window->deleteLater();
    }
}

void MainWindow::showBalancesWindow()
{
    // Shown at once and filled by its load; a first load that fails closes it again.
    auto window = new OrderBalancesWindow(*this, OrderBalancesWindow::Use::Modal, this);
    // Deleted on close; the failure handler below closes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->applySessionType(m_session->MusteriTipi());
    window->fitToScreen();
    applyViewTo(window);
    // A single-shot connection: only the result of the first load can close the window.
    connect(
        window, &OrderBalancesWindow::balancesLoaded, window,
        [window](bool loaded) {
            if (!loaded)
                window->close();
        },
        Qt::SingleShotConnection);
    window->show();
    window->loadBalances();
}

void MainWindow::showOrderMovements(int itemNo)
{
    auto window = new OrderMovementsWindow(*this, itemNo, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->applySessionType(m_session->MusteriTipi());
    window->fitToScreen();
    // Not single-shot: any failed load of movements closes the window.
    connect(window, &OrderMovementsWindow::movementsLoaded, window, [window](bool loaded) {
        if (!loaded)
            window->close();
    });
    window->show();
    window->loadMovements();
}

} // namespace Mervak
