// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;

namespace Mervak {

class DataGrid;
class DataSet;
class ItemEntry;
class OrderDetailDialog;
class ShellWindow;
class TabLoad;

/*!
    The "Önceki Siparişler" page: the customer's earlier orders, loaded in the background
    each time the tab is shown; from a row the order detail, and from the popup menu the
    open balances and the order movements of every item.
*/
class PreviousOrdersPage : public QWidget
{
    Q_OBJECT

public:
    PreviousOrdersPage(ShellWindow &shell, ItemEntry *itemEntry, QWidget *parent = nullptr);

    TabLoad *load() const { return m_load; }
    // The earlier orders as last loaded; the page owns them.
    DataSet *data() const { return m_orders; }

    // The balances window (modal) and the order movements (stock number 0 for all lines)
    // belong to the main window, which hands them in.
    void setBalancesOpener(std::function<void()> open) { m_openBalances = std::move(open); }
    void setMovementsOpener(std::function<void(int itemNo)> open)
    {
        m_openMovements = std::move(open);
    }

    // The tab is shown: reload the list.
    void showPage();
    // "Siparişi İncele" and the double-click: the detail of the focused order, loaded in the
    // background and then shown (detailAboutToShow right before).
    void inspectOrder();
    void showBalances();
    void showAllOrders();

Q_SIGNALS:
    void loaded(bool failed);
    // The filled detail dialog, right before it is shown modally (for tests and screenshots).
    // The dialog frees itself when closed.
    void detailAboutToShow(Mervak::OrderDetailDialog *dialog);

private:
    DataSet *orders() const { return m_orders; }
    void finishLoad();

    ShellWindow &m_shell;
    ItemEntry *m_itemEntry = nullptr;
    DataSet *m_orders = nullptr;
    DataGrid *m_ordersGrid = nullptr;
    QMenu *m_ordersMenu = nullptr;
    QAction *m_inspectAction = nullptr;
    QAction *m_balancesAction = nullptr;
    QAction *m_allOrdersAction = nullptr;
    TabLoad *m_load = nullptr;
    QPointer<OrderDetailDialog> m_openingDetail; // loading, not shown yet
    std::function<void()> m_openBalances;
    std::function<void(int)> m_openMovements;
};

} // namespace Mervak
