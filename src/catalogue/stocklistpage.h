// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/tabload.h"
#include "catalogue/itementry.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;

namespace Mervak {

class DataGrid;
class DataSet;
class ShellWindow;
struct ColumnSwitch;

/*!
    The stock list page: the search started from the search edit of the main window, the
    stock grid with its narrow and wide layouts, and its popup menu.
*/
class StockListPage : public QWidget
{
    Q_OBJECT

public:
    // The window counts as narrow below this width.
    static constexpr int WideWindowWidth = 1153;

    StockListPage(ShellWindow &shell, ItemEntry &itemEntry, QWidget *parent = nullptr);

    TabLoad *searchLoad() const { return m_search; }
    // The stock list the search fills; the page owns it.
    DataSet *data() const { return m_stockList; }
    // Its grid, where the keyboard goes from the search edit.
    DataGrid *stockGrid() const { return m_stockGrid; }

    // The switches of the signed-in user type (representatives' columns and the like).
    void applyColumnSwitches(const QList<ColumnSwitch> &switches);
    // "Siparişleri Göster" opens the order movements of an item; disabled until set.
    void setOrderMovementsOpener(std::function<void(int itemNo)> open);

    // Enter in the search edit: three letters at least (blanks do not count), then the search.
    void submitSearch();
    // "Ara": as Enter while the search edit is enabled (no search running).
    void search();
    // "Temizle": empties the list and the search edit.
    void clearSearch();
    // Other parts search for a text (announcements, adverts).
    void searchFor(const QString &text);

    // The narrow or wide layout, by the width of the main window.
    void layoutColumns();
    bool isNarrow() const;
    // The layout itself: columns switched, weights shared over gridWidth, row heights.
    static void applyStockLayout(DataGrid &grid, bool narrow, int gridWidth);

    // Double-click, Enter or "Sepete Ekle" on a row: the item entry for it.
    void addFocusedItemToBasket();
    void showFocusedItemOrders(); // "Siparişleri Göster"

    // The search text last sent to the server (folded and upper-cased, untrimmed).
    QString lastSearchText() const { return m_lastSearchText; }

Q_SIGNALS:
    void searchFinished(bool failed);

private:
    void startSearch();
    void showCount(); // "n=Stok Listesi" with the rows the grid shows
    DataSet *stok() const { return m_stockList; }

    ShellWindow &m_shell;
    ItemEntry &m_itemEntry;
    DataSet *m_stockList = nullptr;
    DataGrid *m_stockGrid = nullptr;
    QMenu *m_stockMenu = nullptr;
    QAction *m_addToBasketAction = nullptr;
    QAction *m_orderBalancesAction = nullptr;
    QAction *m_showOrdersAction = nullptr;
    TabLoad *m_search = nullptr;
    std::function<void(int)> m_openOrderMovements;
    QString m_lastSearchText;
};

} // namespace Mervak
