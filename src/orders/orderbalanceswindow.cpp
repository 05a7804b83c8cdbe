// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/orderbalanceswindow.h"

#include "appcore/backgroundload.h"
#include "appcore/shellwindow.h"
#include "appcore/usersettings.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "orders/changebalancedialog.h"
#include "orders/changepricedialog.h"
#include "orders/orderfooterpanel.h"
#include "orders/orderhistorycolumns.h"
#include "orders/orderhistorytexts.h"
#include "orders/orderrows.h"
#include "remote/dataset.h"
#include "widgets/datagrid.h"
#include "widgets/excelexport.h"
#include "widgets/gridpictures.h"
#include "widgets/statuslegend.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// The same value as BasketPage::WideWindowWidth. On screens at least this wide, columns are laid
// out by weight; narrower screens get a best fit.
constexpr int WideScreenWidth = 1153;

} // namespace

// Embedded use turns the dialog into a plain widget for a tab, with no left margin, no legend and
// no close button. Modal use sizes it from the text metrics and shows both. The grid is bound to
// an empty data set, and totals are computed once so the footer panel is filled before the first
// load.
OrderBalancesWindow::OrderBalancesWindow(ShellWindow &shell, Use use, QWidget *parent)
    : QDialog(parent)
    , m_shell(shell)
    , m_use(use)
    , m_balances(std::make_unique<DataSet>())
{
    using namespace OrderHistoryTexts;
    setObjectName(QStringLiteral("orderBalancesWindow"));
    setWindowTitle(uiText(BalancesCaption));
    setAccessibleName(uiText(BalancesCaption));
    if (use == Use::Embedded)
        setWindowFlags(Qt::Widget);
    else
        Mervak::fitToScreen(this, textSize(this, 180, 42));

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(use == Use::Embedded ? 0 : 6, 0, 0, 0);
    layout->setSpacing(4);

    m_balancesGrid = new DataGrid(this);
    m_balancesGrid->setObjectName(QStringLiteral("balancesGrid"));
    m_balancesGrid->setAccessibleName(uiText(BalancesCaption));
    m_balancesGrid->setColumns(balanceColumns());
    rememberGridLayout(m_balancesGrid, QStringLiteral("orderBalances/balancesGrid"));
    m_balancesGrid->setRowHeight(40);
    m_balancesGrid->setHeaderHeight(40);
    m_balancesGrid->setFilterButtons(true);
    m_balancesGrid->setIncrementalSearch(true);
    m_balancesGrid->setFooterVisible(true);
    // The footer counts order dates, which is the line count, and sums the quantity and balance
    // columns.
    m_balancesGrid->setFooterSummaries(
        {{.column = OrderLineField::OrderDate, .kind = SummaryKind::Count},
         {.column = OrderLineField::Quantity, .kind = SummaryKind::Sum},
         {.column = OrderLineField::Balance, .kind = SummaryKind::Sum}});
    m_balancesGrid->setDataSet(m_balances.get());
    layout->addWidget(m_balancesGrid, 1);
    // In the tab the main window's own legend is right below.
    m_legendStrip = createStatusLegend(this);
    m_legendStrip->setVisible(use == Use::Modal);
    layout->addWidget(m_legendStrip);

    auto bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_footerPanel = new OrderFooterPanel(this);
    bottom->addWidget(m_footerPanel, 1);
    auto buttons = new QVBoxLayout;
    m_excelButton = new QPushButton(uiText(ExcelButton), this);
    m_excelButton->setObjectName(QStringLiteral("excelButton"));
    m_closeButton = new QPushButton(uiText(CloseButton), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton *b : {m_excelButton, m_closeButton}) {
        b->setAccessibleName(b->text());
        b->setMinimumSize(150, 40);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    m_closeButton->setVisible(use == Use::Modal);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);

    m_balancesMenu = new QMenu(this);
    m_balancesMenu->setObjectName(QStringLiteral("balancesMenu"));
    m_deleteAction = m_balancesMenu->addAction(uiText(DeleteBalanceEntry));
    m_deleteAction->setObjectName(QStringLiteral("deleteAction"));
    m_balancesMenu->addSeparator();
    m_changeAction = m_balancesMenu->addAction(uiText(ChangeBalanceEntry));
    m_changeAction->setObjectName(QStringLiteral("changeAction"));
    m_balancesMenu->addSeparator();
    m_priceAction = m_balancesMenu->addAction(uiText(ChangePriceEntry));
    m_priceAction->setObjectName(QStringLiteral("priceAction"));
    // Stays hidden until applySessionType receives type 2.
    m_priceAction->setVisible(false);
    m_balancesGrid->setContextMenu(m_balancesMenu);

    connect(m_deleteAction, &QAction::triggered, this,
            [this] { runGuarded([this] { deleteBalance(); }); });
    connect(m_changeAction, &QAction::triggered, this,
            [this] { runGuarded([this] { changeBalance(); }); });
    connect(m_priceAction, &QAction::triggered, this,
            [this] { runGuarded([this] { changePrice(); }); });
    connect(m_excelButton, &QPushButton::clicked, this, [this] { saveToExcel(); });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_balancesGrid, &DataGrid::focusedRowChanged, this,
            [this](const GridRow &row) { runGuarded([this, row] { focusedRowChanged(row); }); });
    // Each resize lays the columns out again for the current screen width.
    connect(m_balancesGrid, &DataGrid::resized, this, [this] { layoutColumns(); });
    computeTotals();
}

OrderBalancesWindow::~OrderBalancesWindow() = default;

// From here on session() returns this copy instead of the shell's, and every call built by
// callSource uses it.
void OrderBalancesWindow::setSession(const TSonucBilgisi &session)
{
    m_ownSession = std::make_unique<TSonucBilgisi>();
    m_ownSession->copyFrom(session);
}

const TSonucBilgisi &OrderBalancesWindow::session() const
{
    return m_ownSession ? *m_ownSession : m_shell.session();
}

// Pairs the shell's connection with whichever session session() picks.
CallSource OrderBalancesWindow::callSource() const
{
    return CallSource(&m_shell.connection(), &session());
}

// Type 2 shows the initial-price column and the price action. Types 1 and 2 show on-hand, plus the
// orders received and placed columns in embedded use. Type 3 hides status. Any other type leaves
// the columns unchanged.
void OrderBalancesWindow::applySessionType(int type)
{
    auto showColumn = [this](QLatin1StringView field, bool shown) {
        m_balancesGrid->setColumnShown(field, shown);
        m_balancesGrid->setColumnOffered(field, shown);
    };
    if (type == 2) {
        showColumn(OrderLineField::InitialPrice, true);
        m_priceAction->setVisible(true);
    }
    if (type == 1 || type == 2) {
        showColumn(OrderLineField::OnHand, true);
        if (m_use == Use::Embedded) {
            showColumn(OrderLineField::OrdersReceived, true);
            showColumn(OrderLineField::OrdersPlaced, true);
        }
    }
    if (type == 3)
        showColumn(OrderLineField::Status, false);
}

// Counts running calls and disables the three line actions while any call is running.
void OrderBalancesWindow::callStarted()
{
    ++m_callsRunning;
    for (QAction *action : {m_deleteAction, m_changeAction, m_priceAction})
        action->setEnabled(false);
}

void OrderBalancesWindow::callFinished()
{
    // The count stops at 0, so an unmatched finish cannot drive it negative. With two calls
    // running, the first to end leaves 1 and keeps the actions off.
    if (m_callsRunning > 0)
        --m_callsRunning;
    if (m_callsRunning > 0)
        return;
    for (QAction *action : {m_deleteAction, m_changeAction, m_priceAction})
        action->setEnabled(true);
}

// The worker fetches the balances for the session's CARINO into a new data set and applies the
// money format to it. On return, the call count drops first, then rows are shown if present, then
// `then` runs, then the signal fires. An empty result means the load failed.
void OrderBalancesWindow::loadBalances(std::function<void(bool loaded)> then)
{
    callStarted();
    loadInBackground(
        callSource(), this,
        [](const BackgroundCall &call) {
            auto rows = std::make_unique<DataSet>();
            RemoteCall::runDirect(call.connection, nullptr,
                                  [&](ServerMethodsClient &client, SessionCopy &) {
                                      client.BakiyelerVer2(call.session.CARINO(), rows.get());
                                      applyMoneyFormat(*rows);
                                  });
            return rows;
        },
        [this, then = std::move(then)](std::optional<std::unique_ptr<DataSet>> rows) {
            callFinished();
            if (rows)
                showBalances(**rows);
            if (then)
                then(rows.has_value());
            Q_EMIT balancesLoaded(rows.has_value());
        });
}

void OrderBalancesWindow::showBalances(DataSet &rows)
{
    // Resetting to -1 makes the next focus check load the footer again, even for the order that
    // was focused before.
    m_footerOrderNo = -1;
    m_balances->disableControls();
    m_balances->takeContent(rows);
    m_balances->enableControls();
    computeTotals();
    layoutColumns();
    // Focuses the first row when nothing is focused. Otherwise it re-runs the focus check for the
    // current row, which now reloads its footer because of the reset above.
    if (m_balancesGrid->rowCount() > 0 && !m_balancesGrid->focusedRow().isValid())
        m_balancesGrid->focusRow(m_balancesGrid->rows().front());
    else
        focusedRowChanged(m_balancesGrid->focusedRow());
}

OrderTotals OrderBalancesWindow::computeTotals()
{
    // Shows the new totals and then re-shows m_footer, which holds the last footer that loaded
    // successfully.
    const OrderTotals totals = sumOrderTotals(*m_balances);
    m_footerPanel->showTotals(totals);
    m_footerPanel->showFooter(m_footer, false);
    return totals;
}

void OrderBalancesWindow::focusedRowChanged(const GridRow &row)
{
    // An invalid row, as with an empty grid, loads nothing.
    if (!row.isValid())
        return;
    const int orderNo = readBalanceLine(row).orderNo;
    // Lines of one order share the footer: no call while the focus stays within the order.
    if (orderNo == m_footerOrderNo)
        return;
    loadFooter(orderNo);
}

void OrderBalancesWindow::loadFooter(int orderNo)
{
    // Arrow keys move faster than the server answers: only the newest request is shown.
    const int request = ++m_footerRequest;
    // The order is marked before the answer arrives, so moving within the same order while a
    // request is pending starts no second one.
    m_footerOrderNo = orderNo;
    loadInBackground(
        m_shell, this,
        [orderNo](const BackgroundCall &call) {
            TSiparisDipAyrinti footer;
            RemoteCall::runDirect(call.connection, nullptr,
                                  [&](ServerMethodsClient &client, SessionCopy &) {
                                      // The footer is copied only when the call returns one;
                                      // otherwise the default footer is shown.
                                      if (const auto dip = client.SiparisAytintisiDip(0, orderNo))
                                          footer.copyFrom(*dip);
                                  });
            return footer;
        },
        [this, request, orderNo](std::optional<TSiparisDipAyrinti> footer) {
            if (request != m_footerRequest)
                return;
            // An empty result here means the call failed, not that the order has no footer.
            if (!footer) {
                // Asked again when the focus comes back to the order.
                m_footerOrderNo = -1;
                return;
            }
            // Keeping the footer in m_footer lets computeTotals show it again after a reload.
            m_footer.copyFrom(*footer);
            m_footerPanel->showFooter(m_footer, false);
            Q_EMIT footerLoaded(orderNo);
        });
}

void OrderBalancesWindow::fitToScreen()
{
    // Insets the window 50 px from the top-left and makes it 100 px narrower and 150 px shorter. A
    // 1920×1040 available area gives 1820×890.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 150);
    }
}

void OrderBalancesWindow::layoutColumns()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // beginUpdate and endUpdate make the grid redraw once. Without a screen, the weighted layout
    // is used.
    m_balancesGrid->beginUpdate();
    if (!screen || screen->size().width() >= WideScreenWidth)
        m_balancesGrid->layoutByWeights();
    else
        m_balancesGrid->bestFit();
    m_balancesGrid->endUpdate();
}

void OrderBalancesWindow::deleteBalance()
{
    const GridRow row = m_balancesGrid->focusedRow();
    if (!row.isValid() || isBusy())
        return;
    // The worker runs after this method has returned, so the line's values are copied into plain
    // locals for capture by value instead of keeping the row.
    const BalanceLine line = readBalanceLine(row);
    const int itemNo = line.itemNo;
    const int lineNo = line.lineNo;
    const int movementNo = line.movementNo;
    const double ordered = line.ordered;
    const double balance = line.balance;
    const QString barkod = line.barkod;
    // No is the default answer, so Enter on the question keeps the line.
    if (showMessageDialog(uiText(OrderHistoryTexts::DeleteBalanceQuestion), MessageConfirmation,
                          YesNoButtons, ButtonNo)
        != ResultYes)
        return;
    sendChange([=](ServerMethodsClient &client, SessionCopy &copy) {
        client.BakiyeDuzenle(std::move(copy), itemNo, lineNo, movementNo, ordered, balance, barkod);
    });
}

void OrderBalancesWindow::changeBalance()
{
    const GridRow row = m_balancesGrid->focusedRow();
    if (!row.isValid() || isBusy())
        return;
    const BalanceLine line = readBalanceLine(row);
    const int itemNo = line.itemNo;
    const int lineNo = line.lineNo;
    const int movementNo = line.movementNo;
    const QString barkod = line.barkod;
    BalanceLineFacts facts;
    facts.barkod = barkod;
    facts.name = line.description;
    facts.finishCode = line.finishCode;
    facts.brand = line.brand;
    facts.model = line.model;
    facts.ordered = line.ordered;
    facts.delivered = line.delivered;
    facts.oldBalance = line.balance;
    facts.onHand = line.onHand;
    // Yes is the default here. The question comes before the dialog opens.
    if (showMessageDialog(uiText(OrderHistoryTexts::ChangeBalanceQuestion), MessageConfirmation,
                          YesNoButtons, ButtonYes)
        != ResultYes)
        return;

    ChangeBalanceDialog dialog(this);
    dialog.setFacts(facts);
    // On-hand is hidden when the customer type is 0.
    dialog.setOnHandVisible(session().MusteriTipi() != 0);
    // Emitted with the dialog filled and not yet shown, so a handler can act on it before exec.
    Q_EMIT changeBalanceAboutToShow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double newBalance = dialog.newBalance();
    sendChange(
        [=](ServerMethodsClient &client, SessionCopy &copy) {
            client.BakiyeDegistir(std::move(copy), itemNo, lineNo, movementNo, newBalance,
                                  newBalance, barkod);
        },
        [] {
            showMessageDialog(uiText(OrderHistoryTexts::BalanceChanged), MessageInformation,
                              OkButtonOnly, ButtonOk);
        });
}

void OrderBalancesWindow::changePrice()
{
    const GridRow row = m_balancesGrid->focusedRow();
    // Does nothing unless the price action is visible, which only applySessionType with type 2
    // makes true.
    if (!row.isValid() || !m_priceAction->isVisible() || isBusy())
        return;
    const BalanceLine line = readBalanceLine(row);
    const double ordered = line.ordered;
    const double rate = line.discountRate;
    const double price = line.unitPrice;
    const double vatRate = line.vatRate;
    const int lineNo = line.lineNo;
    const int movementNo = line.movementNo;
    const QString barkod = line.barkod;

    ChangePriceDialog dialog(this);
    dialog.setItem(barkod, line.itemName);
    dialog.setPrice(price);
    dialog.setRate(rate);
    dialog.setVatRate(vatRate);
    Q_EMIT changePriceAboutToShow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // tryAccept has already checked both boxes, so these are the parsed, valid values.
    const double newPrice = dialog.price();
    const double newRate = dialog.rate();
    sendChange(
        [=](ServerMethodsClient &client, SessionCopy &copy) {
            // The line is known by its numbers; the stock number goes as 0.
            client.BakiyeFiyatDegistir(std::move(copy), 0, lineNo, movementNo, ordered, ordered,
                                       barkod, newPrice, newRate);
        },
        [] {
            showMessageDialog(uiText(OrderHistoryTexts::PriceChanged), MessageInformation,
                              OkButtonOnly, ButtonOk);
        });
}

// The worker runs the call with the session copy from the start of the call. On success the
// balances are reloaded, and done runs only if that reload succeeds, so its message appears over
// the refreshed list. deleteBalance passes no done.
void OrderBalancesWindow::sendChange(RemoteCall::Body call, std::function<void()> done)
{
    callStarted();
    loadInBackground(
        callSource(), this,
        [call = std::move(call)](const BackgroundCall &background) {
            // The session as it was at the start: the window's record may change meanwhile.
            RemoteCall::runDirect(background.connection, &background.session, call);
        },
        [this, done = std::move(done)](bool sent) {
            callFinished();
            // A failed change leaves the list as it was; its error follows.
            if (!sent)
                return;
            loadBalances([done](bool loaded) {
                if (loaded && done)
                    done();
            });
        });
}

void OrderBalancesWindow::saveToExcel()
{
    // Exports the grid's rows together with the Excel button's text.
    saveGridToExcel(this, *m_balancesGrid, uiText(OrderHistoryTexts::ExcelButton));
}

} // namespace Mervak
