// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDate>
#include <QDialog>

#include <array>
#include <memory>
#include <utility>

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
    the report of the tab in front; the other tab keeps what it showed. "Excel Kaydet" and
    "PDF" write the report of the tab in front as it is shown.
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
    // The exports of the tab in front; an empty name asks for one. False when cancelled or
    // failed (the failure was shown).
    bool saveExcel(const QString &file = QString());
    bool savePdf(const QString &file = QString());
    DataGrid *currentGrid() const;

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
    // The period each tab's report was loaded for, by Tab.
    std::array<std::pair<QDate, QDate>, 2> m_shownPeriods{};
    QDateEdit *m_first = nullptr;
    QDateEdit *m_second = nullptr;
    QPushButton *m_showButton = nullptr;
    QPushButton *m_excelButton = nullptr;
    QPushButton *m_pdfButton = nullptr;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_ordersGrid = nullptr;
    DataGrid *m_itemsGrid = nullptr;
};

} // namespace Mervak
