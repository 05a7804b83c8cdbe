// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "orders/ordertotals.h"
#include "remote/sessionrecords.h"

#include <QDialog>

#include <memory>

class QPushButton;

namespace Mervak {

class DataGrid;
class DataSet;
class ItemEntry;
class OrderFooterPanel;
class ShellWindow;
class WorkProgress;

/*!
    "Sipariş Ayrıntısı": the lines of one earlier order with what was delivered and what is
    still to come, the order's totals, its delivery and cargo facts and both sides'
    messages; the lines go to Excel, and "Tekrar Sipariş Ver" puts them into the basket again.
*/
class OrderDetailDialog : public QDialog
{
    Q_OBJECT

public:
    OrderDetailDialog(ShellWindow &shell, ItemEntry *itemEntry, QWidget *parent = nullptr);
    ~OrderDetailDialog() override;

    // Loads the order's lines and its footer in the background; orderLoaded follows, with
    // false when a call failed (its error goes to the default error display). A connection
    // that cannot be opened counts as loaded: the dialog shows what it has.
    void loadOrder(int orderNo);
    // Shows the totals of the loaded lines and the footer, and sizes the window.
    OrderTotals showOrder();
    // The footer as the server sent it (for showOrder and the tests).
    void setFooter(const TSiparisDipAyrinti &footer);

    int orderNo() const { return m_orderNo; }
    DataSet *lines() const { return m_lines.get(); }

    void layoutColumns();
    void saveToExcel();
    // Asks, then puts the lines into the basket in the background; the summary is shown at
    // the end, and reorderFinished follows it.
    void reorder();

Q_SIGNALS:
    void orderLoaded(bool loaded);
    void reorderFinished();
    // The reorder has started: \a lookup tells each item looked up, from the worker that
    // looks them up.
    void reorderStarted(Mervak::WorkProgress *lookup);

protected:
    void showEvent(QShowEvent *event) override;

private:
    ShellWindow &m_shell;
    ItemEntry *m_itemEntry = nullptr;
    std::unique_ptr<DataSet> m_lines;
    TSiparisDipAyrinti m_footer;
    int m_orderNo = 0;
    DataGrid *m_linesGrid = nullptr;
    OrderFooterPanel *m_footerPanel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_excelButton = nullptr;
    QPushButton *m_reorderButton = nullptr;
};

} // namespace Mervak
