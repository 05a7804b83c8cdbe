// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "orders/ordertotals.h"
#include "remote/sessionrecords.h"

#include <QDialog>

#include <memory>

class QAction;
class QMenu;
class QPushButton;

namespace Mervak {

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

    // The columns and entries of the session's user type, for this use.
    void applySessionType(int type);
    // Loads the lines, then the totals; an error of the call leaves here, the list as it was.
    void loadBalances();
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
    OrderFooterPanel *footerPanel() const { return m_footerPanel; }
    QMenu *balancesMenu() const { return m_balancesMenu; }
    QAction *deleteAction() const { return m_deleteAction; }
    QAction *changeAction() const { return m_changeAction; }
    QAction *priceAction() const { return m_priceAction; }
    QPushButton *closeButton() const { return m_closeButton; }

Q_SIGNALS:
    // The filled dialogs right before they are shown modally (for tests and screenshots).
    void changeBalanceAboutToShow(Mervak::ChangeBalanceDialog *dialog);
    void changePriceAboutToShow(Mervak::ChangePriceDialog *dialog);
    void footerLoaded(int orderNo);

private:
    void focusedRowChanged(const GridRow &row);
    QWidget *buildLegend();

    ShellWindow &m_shell;
    Use m_use;
    std::unique_ptr<DataSet> m_balances;
    TSiparisDipAyrinti m_footer;
    int m_footerOrderNo = -1;
    DataGrid *m_balancesGrid = nullptr;
    OrderFooterPanel *m_footerPanel = nullptr;
    QMenu *m_balancesMenu = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_changeAction = nullptr;
    QAction *m_priceAction = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_excelButton = nullptr;
};

} // namespace Mervak
