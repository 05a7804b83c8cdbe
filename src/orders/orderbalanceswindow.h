// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "common/remotecall.h"
#include "orders/ordertotals.h"
#include "remote/sessionrecords.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;

namespace Mervak {

struct CallSource;
class ChangeBalanceDialog;
class ChangePriceDialog;
class DataGrid;
class DataSet;
class GridRow;
class OrderFooterPanel;
class ShellWindow;

/*!
    "Bakiye Siparişler": every open balance line of the customer, the footer of the order the
    focused line belongs to, and the totals over all lines. A balance can be deleted, its
    remaining quantity changed and, by a sales manager, its price and discount changed;
    every change reloads the list.

    The same window lives embedded in the "Bakiyeler" tab (without border and "Kapat") and
    opens modally from the earlier orders.
*/
class OrderBalancesWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Use { Embedded, Modal };

    OrderBalancesWindow(ShellWindow &shell, Use use, QWidget *parent = nullptr);
    ~OrderBalancesWindow() override;

    /*!
        Works on a customer other than the main window's: the lines of \a session's customer,
        and changes sent with that record. Call before the first load.
    */
    void setSession(const TSonucBilgisi &session);
    // The columns and entries of the session's user type, for this use.
    void applySessionType(int type);
    /*!
        Loads the lines in the background, then shows them with their totals; \a then runs
        afterwards with false when the call failed, and balancesLoaded follows. The list keeps
        what it held on a failure, whose error the default error display shows.
    */
    void loadBalances(std::function<void(bool loaded)> then = {});
    // Sizes the modal window to the screen.
    void fitToScreen();

    OrderTotals computeTotals();
    void loadFooter(int orderNo);
    void layoutColumns();

    void deleteBalance();
    void changeBalance();
    void changePrice();
    void saveToExcel();

    Use use() const { return m_use; }
    DataSet *balances() const { return m_balances.get(); }
    DataGrid *balancesGrid() const { return m_balancesGrid; }
    // True while a load or a change of a balance runs; the entries wait for it.
    bool isBusy() const { return m_callsRunning > 0; }

Q_SIGNALS:
    // The filled dialogs right before they are shown modally (for tests and screenshots).
    void changeBalanceAboutToShow(Mervak::ChangeBalanceDialog *dialog);
    void changePriceAboutToShow(Mervak::ChangePriceDialog *dialog);
    void footerLoaded(int orderNo);
    // A load of the lines has finished (after its follow-up step); false when it failed.
    void balancesLoaded(bool loaded);

private:
    const TSonucBilgisi &session() const;
    // The window's connection and its session, for the background calls.
    CallSource callSource() const;
    void focusedRowChanged(const GridRow &row);
    void showBalances(DataSet &rows);
    // Sends one change of a balance line in the background, then reloads the list; \a
    // done runs after the reload.
    void sendChange(RemoteCall::Body call, std::function<void()> done = {});
    void callStarted();
    void callFinished();

    ShellWindow &m_shell;
    std::unique_ptr<TSonucBilgisi> m_ownSession; // null: the main window's
    Use m_use;
    std::unique_ptr<DataSet> m_balances;
    TSiparisDipAyrinti m_footer;
    int m_footerOrderNo = -1;
    int m_footerRequest = 0; // only the newest footer load is shown
    int m_callsRunning = 0;
    DataGrid *m_balancesGrid = nullptr;
    OrderFooterPanel *m_footerPanel = nullptr;
    QMenu *m_balancesMenu = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_changeAction = nullptr;
    QAction *m_priceAction = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_excelButton = nullptr;
    QWidget *m_legendStrip = nullptr;
};

} // namespace Mervak
