// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QList>
#include <QString>

class QLineEdit;
class QWidget;

namespace Mervak {

class BusyIndicator;
class DataGrid;
class PageControl;
class ServerConnection;
class TSonucBilgisi;

// The tab pages of the main window, in their order.
enum class TabPage {
    StockList = 0,
    Basket,
    PreviousOrders,
    Statement,
    NewItems,
    CampaignItems,
    Announcements,
    Balances,
    CardPayment
};
inline constexpr int TabPageCount = 9;

// The busy indicators of the search bar, in their order.
enum class BusyGif {
    StockSearch = 0,
    NewItems,
    CampaignItems,
    Announcements,
    PreviousOrders,
    Basket,
    Statement
};
inline constexpr int BusyGifCount = 7;

/*!
    A grid column switched by the user type: the page whose grid has it, the data-set field the
    column shows, and whether it is shown in the grid and offered in its column chooser.
*/
struct ColumnSwitch
{
    TabPage page = TabPage::StockList;
    QString field;
    bool visible = true;
    bool inChooser = true;

    friend bool operator==(const ColumnSwitch &, const ColumnSwitch &) = default;
};
using ColumnSwitches = QList<ColumnSwitch>;

/*!
    Switches the columns of \a grid, the grid of \a page, that \a switches name for that page
    (by the field they show) and leaves the others as designed. Grids of the main window call
    it once they have their columns.
*/
void applyColumnSwitches(DataGrid &grid, TabPage page, const ColumnSwitches &switches);

/*!
    What the tab pages, banners and dialogs of the features need from the main window. The
    feature folders talk to the main window through this, so they do not depend on the
    window's class.
*/
class ShellWindow
{
public:
    virtual ~ShellWindow() = default;

    virtual QWidget *window() = 0;
    virtual PageControl *pageControl() const = 0;
    virtual QWidget *page(TabPage page) const = 0;
    virtual BusyIndicator *busyIndicator(BusyGif gif) const = 0;
    virtual QLineEdit *searchEdit() const = 0;

    // The session record; user-interface thread only. Workers get a copy.
    virtual TSonucBilgisi &session() = 0;
    // The main connection; user-interface thread only. Workers get a clone.
    virtual ServerConnection &connection() = 0;

    // Sets a tab caption ("count=title" allowed). From a worker the change is handed to the
    // user-interface thread and the worker waits for it.
    virtual void setTabCaption(TabPage page, const QString &caption) = 0;

    /*!
        The columns switched for the signed-in user type, by page and field (for example the
        stock list's "KALAN"); the grids apply them when they are built. A column not named
        keeps its designed state.
    */
    virtual ColumnSwitches columnSwitches() const = 0;
};

} // namespace Mervak
