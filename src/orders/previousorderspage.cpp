// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/previousorderspage.h"

#include "appcore/backgroundtask.h"
#include "appcore/busyindicator.h"
#include "appcore/shellwindow.h"
#include "appcore/tabload.h"
#include "appcore/usersettings.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "orders/orderdetaildialog.h"
#include "orders/orderhistorycolumns.h"
#include "orders/orderhistorytexts.h"
#include "orders/orderrows.h"
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// Pixel width for both note columns, applied after bestFit.
constexpr int NoteColumnWidth = 200;

} // namespace

// m_orders is a QObject child of the page. The grid and TabLoad both point at it, and TabLoad
// refills it each time showPage runs.
PreviousOrdersPage::PreviousOrdersPage(ShellWindow &shell, ItemEntry *itemEntry, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_itemEntry(itemEntry)
{
    using namespace OrderHistoryTexts;
    setObjectName(QStringLiteral("previousOrdersPage"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_orders = new DataSet(this);
    m_orders->setObjectName(QStringLiteral("previousOrders"));
    m_ordersGrid = new DataGrid(this);
    m_ordersGrid->setObjectName(QStringLiteral("ordersGrid"));
    m_ordersGrid->setAccessibleName(uiText(PreviousOrdersTitle));
    m_ordersGrid->setColumns(previousOrderColumns());
    rememberGridLayout(m_ordersGrid, QStringLiteral("previousOrders/ordersGrid"));
    m_ordersGrid->setRowHeight(40);
    m_ordersGrid->setHeaderHeight(40);
    m_ordersGrid->setFilterButtons(true);
    m_ordersGrid->setIncrementalSearch(true);
    m_ordersGrid->setFooterVisible(true);
    m_ordersGrid->setDataSet(orders());
    layout->addWidget(m_ordersGrid);

    m_ordersMenu = new QMenu(this);
    m_ordersMenu->setObjectName(QStringLiteral("ordersMenu"));
    m_inspectAction = m_ordersMenu->addAction(uiText(InspectOrderEntry));
    m_inspectAction->setObjectName(QStringLiteral("inspectAction"));
    m_ordersMenu->addSeparator();
    m_balancesAction = m_ordersMenu->addAction(uiText(OrderBalancesEntry));
    m_balancesAction->setObjectName(QStringLiteral("balancesAction"));
    m_ordersMenu->addSeparator();
    m_allOrdersAction = m_ordersMenu->addAction(uiText(AllOrdersEntry));
    m_allOrdersAction->setObjectName(QStringLiteral("allOrdersAction"));
    m_ordersGrid->setContextMenu(m_ordersMenu);

    connect(m_inspectAction, &QAction::triggered, this,
            [this] { runGuarded([this] { inspectOrder(); }); });
    connect(m_balancesAction, &QAction::triggered, this,
            [this] { runGuarded([this] { showBalances(); }); });
    connect(m_allOrdersAction, &QAction::triggered, this,
            [this] { runGuarded([this] { showAllOrders(); }); });
    // The double-click and the menu entry reach the same inspectOrder, so its checks cover both
    // paths.
    connect(m_ordersGrid, &DataGrid::rowDoubleClicked, this,
            [this] { runGuarded([this] { inspectOrder(); }); });

    m_load = new TabLoad(this);
    m_load->setBusyIndicator(m_shell.busyIndicator(BusyGif::PreviousOrders));
    m_load->setDataSet(orders());
    m_load->setGrid(m_ordersGrid);
    // The load lambda returns true when the list could not be fetched: no connection, or a
    // TransportError. It returns false only after the rows have moved into context.rows. It
    // captures nothing of the page and reaches the connection and the session only through the
    // context.
    m_load->setLoad(&m_shell.connection(), &m_shell.session(), [](const TabLoad::Context &context) {
        ServerConnection &connection = context.connection;
        const TSonucBilgisi &session = context.session;
        // A failure of the connection counts as "no connection"; what the server refused
        // (its own text) goes on to be shown as it is. The list keeps what it held.
        try {
            // The rows are fetched into a local set, so context.rows is touched only after a
            // successful call.
            DataSet rows;
            const bool connected = RemoteCall::run(
                connection, nullptr, 0,
                [&](ServerMethodsClient &client, SessionCopy &) {
                    client.OncekiSiparisler(session.CARINO(), &rows);
                    applyMoneyFormat(rows);
                },
                RemoteCall::Use::Itself);
            if (!connected)
                return true;
            context.rows.takeContent(rows);
            return false;
        } catch (const TransportError &) {
            return true;
        }
    });
    // The finish ignores its bool, so the columns are refitted after a failed load as well.
    m_load->setFinish([this](bool) { finishLoad(); });
    connect(m_load, &TabLoad::finished, this, &PreviousOrdersPage::loaded);
}

void PreviousOrdersPage::showPage()
{
    // Called on every showing of the tab, so the list is fetched again each time and not cached.
    m_load->trigger();
}

void PreviousOrdersPage::finishLoad()
{
    // The fit and the two fixed widths are bracketed so the grid lays out once. bestFit runs
    // first, and the note widths then replace what it chose for those two columns.
    m_ordersGrid->beginUpdate();
    m_ordersGrid->bestFit();
    // The notes can be long: they wrap within a fixed width instead of widening the list.
    m_ordersGrid->setColumnWidth(OrderField::PlacerNote, NoteColumnWidth);
    m_ordersGrid->setColumnWidth(OrderField::ReceiverNote, NoteColumnWidth);
    m_ordersGrid->endUpdate();
}

void PreviousOrdersPage::inspectOrder()
{
    // A second double-click while an order is being loaded is ignored.
    const GridRow row = m_ordersGrid->focusedRow();
    // Nothing opens without a focused row, while the list itself is loading, or while an earlier
    // detail is still loading.
    if (!row.isValid() || m_load->isRunning() || m_openingDetail)
        return;
    const int orderNo = previousOrderNo(row);
    // Loaded first, then shown modally with what it holds; it frees itself when closed.
    auto dialog = new OrderDetailDialog(m_shell, m_itemEntry, m_shell.window());
    // The dialog is parented to the main window, not to this page.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    // m_openingDetail is a QPointer, so it also clears itself if the dialog is destroyed before
    // orderLoaded arrives.
    m_openingDetail = dialog;
    connect(dialog, &OrderDetailDialog::orderLoaded, this, [this, dialog](bool loaded) {
        m_openingDetail = nullptr;
        // A failed load never shows the dialog. WA_DeleteOnClose acts only on close, and a dialog
        // that was never shown is never closed, so it is freed with deleteLater.
        if (!loaded) {
            dialog->deleteLater();
            return;
        }
        // The dialog is filled first; detailAboutToShow then lets a listener see it filled, before
        // show().
        dialog->showOrder();
        Q_EMIT detailAboutToShow(dialog);
        dialog->show();
    });
    // The connection above is made before loadOrder, so an orderLoaded emitted right away is not
    // missed.
    dialog->loadOrder(orderNo);
}

void PreviousOrdersPage::showBalances()
{
    // Without an opener handed in, the entry does nothing.
    if (m_openBalances)
        m_openBalances();
}

void PreviousOrdersPage::showAllOrders()
{
    // 0 asks the movements opener for the lines of every item.
    if (m_openMovements)
        m_openMovements(0);
}

} // namespace Mervak
