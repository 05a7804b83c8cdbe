// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>

#include <memory>

class QDateEdit;
class QPushButton;
class QTabWidget;

namespace Mervak {

class DataGrid;
class DataSet;
class ShellWindow;

/*!
    "Raporlar": the orders received in a period, grouped by sales representative with each
    one's total and count, and the items sold in the period with their sums. "Göster" loads
    the report of the tab in front; the other tab keeps what it showed.
*/
class ReportsWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ReportsWindow(ShellWindow &shell, QWidget *parent = nullptr);
    ~ReportsWindow() override;

    enum Tab { ReceivedOrdersTab = 0, SoldItemsTab = 1 };

    void showReport();
    void loadReceivedOrders();
    void loadSoldItems();
    bool isLoading() const { return m_loadsRunning > 0; }

    QDateEdit *firstDateEdit() const { return m_first; }
    QDateEdit *secondDateEdit() const { return m_second; }
    QPushButton *showButton() const { return m_showButton; }
    QTabWidget *tabs() const { return m_tabs; }
    DataGrid *ordersGrid() const { return m_ordersGrid; }
    DataGrid *itemsGrid() const { return m_itemsGrid; }
    DataSet *orders() const { return m_orders.get(); }
    DataSet *items() const { return m_items.get(); }

Q_SIGNALS:
    // A report's load has ended; false when its call failed.
    void reportLoaded(int tab, bool loaded);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load(int tab);

    ShellWindow &m_shell;
    std::unique_ptr<DataSet> m_orders;
    std::unique_ptr<DataSet> m_items;
    int m_loadsRunning = 0;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_second = nullptr;
    QPushButton *m_showButton = nullptr;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_ordersGrid = nullptr;
    DataGrid *m_itemsGrid = nullptr;
};

} // namespace Mervak
