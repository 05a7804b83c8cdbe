// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/shellwindow.h"
#include "appcore/tabload.h"
#include "catalogue/itementry.h"

#include <QHash>
#include <QWidget>

namespace Mervak {

class DataGrid;
class DataSet;
class ShellWindow;
struct ColumnSwitch;

/*!
    The new-product list ("Yeni Stoklar") or the campaign list ("Kampanyalı Stoklar"): loaded
    in the background every time its tab is shown, laid out by weights on wide windows and
    best-fitted on narrow ones; a double-click puts the item into the basket.
*/
class ProductListPage : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { NewProducts, Campaign };
    static constexpr int WideWindowWidth = 1153;

    ProductListPage(ShellWindow &shell, ItemEntry &itemEntry, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    DataGrid *grid() const { return m_grid; }
    TabLoad *load() const { return m_load; }
    // The list the page loads; the page owns it.
    DataSet *data() const { return m_list; }

    void applyColumnSwitches(const QList<ColumnSwitch> &switches);

    // The tab is shown: reload the list.
    void reload();
    // Weights on wide windows, best fit on narrow ones, by the width of the main window.
    void layoutColumns();
    static void applyListLayout(DataGrid &grid, bool wide, int gridWidth);
    // Double-click or Enter on a row: the item entry for it.
    void addFocusedItemToBasket();

Q_SIGNALS:
    void loadFinished(bool failed);

private:
    TabPage tabPage() const;
    void showCount(); // "n=Yeni Stoklar" or "n=Kampanyalı" with the rows the grid shows

    ShellWindow &m_shell;
    ItemEntry &m_itemEntry;
    Kind m_kind;
    DataSet *m_list = nullptr;
    DataGrid *m_grid = nullptr;
    TabLoad *m_load = nullptr;
};

} // namespace Mervak
