// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>

#include <memory>

class QPushButton;

namespace Mervak {

class DataGrid;
class DataSet;
class ShellWindow;

/*!
    "Sipariş Hareketleri": the customer's order lines with their delivered and remaining
    quantities, of every item (stock number 0) or of one. Read-only; loaded once before it
    is shown.
*/
class OrderMovementsWindow : public QDialog
{
    Q_OBJECT

public:
    OrderMovementsWindow(ShellWindow &shell, int itemNo, QWidget *parent = nullptr);
    ~OrderMovementsWindow() override;

    void applySessionType(int type);
    // Loads the lines in the background; movementsLoaded follows, with false when the call
    // failed (its error goes to the default error display).
    void loadMovements();
    void fitToScreen();
    void saveToExcel();

    int itemNo() const { return m_itemNo; }
    DataSet *movements() const { return m_movements.get(); }
    DataGrid *movementsGrid() const { return m_movementsGrid; }

Q_SIGNALS:
    void movementsLoaded(bool loaded);

private:
    ShellWindow &m_shell;
    int m_itemNo = 0;
    std::unique_ptr<DataSet> m_movements;
    DataGrid *m_movementsGrid = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_excelButton = nullptr;
};

} // namespace Mervak
