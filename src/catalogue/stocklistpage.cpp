// SPDX-License-Identifier: LicenseRef-Mervak
#include "catalogue/stocklistpage.h"

#include "appcore/backgroundtask.h"
#include "appcore/busyindicator.h"
#include "appcore/pagecontrol.h"
#include "appcore/shellwindow.h"
#include "appcore/tabload.h"
#include "appcore/usersettings.h"
#include "catalogue/cataloguecolumns.h"
#include "catalogue/cataloguetexts.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace Mervak {

// The search edit of the shell serves as the sign that no search is running: the TabLoad disables
// it during a load, and the menu, resize, search and clear handlers below all check it before
// acting.
StockListPage::StockListPage(ShellWindow &shell, ItemEntry &itemEntry, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_itemEntry(itemEntry)
{
    setObjectName(QStringLiteral("stockListPage"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_stockList = new DataSet(this);
    m_stockList->setObjectName(QStringLiteral("stockList"));
    // The item entry reads the rows for a StockList entry from this same list, so the list must be
    // set before any row can be activated.
    m_itemEntry.setList(ItemEntry::Source::StockList, m_stockList);

    m_stockGrid = new DataGrid(this);
    m_stockGrid->setObjectName(QStringLiteral("stockGrid"));
    m_stockGrid->setAccessibleName(uiText(CatalogueTexts::StockListTitle));
    m_stockGrid->view()->setAccessibleName(uiText(CatalogueTexts::StockListTitle));
    m_stockGrid->setColumns(stockListColumns());
    // The column layout is kept under this key in the user settings, so the grid's columns must be
    // set before it.
    rememberGridLayout(m_stockGrid, QStringLiteral("stockList/stockGrid"));
    m_stockGrid->setHeaderHeight(40);
    m_stockGrid->setRowHeight(80);
    m_stockGrid->setIndicatorWidth(5);
    m_stockGrid->setEvenRowsAlternate(false);
    m_stockGrid->setGridLines(true);
    m_stockGrid->setFilterButtons(true);
    m_stockGrid->setIncrementalSearch(true);
    m_stockGrid->setFooterVisible(true);
    // The footer count is taken over the first OEM column.
    m_stockGrid->setFooterSummaries(
        {{.column = QString::fromLatin1(StockColumn::Oem1), .kind = SummaryKind::Count}});
    // The grid shows the very list that the search fills, so a finished load appears without any
    // copying.
    m_stockGrid->setDataSet(stok());
    layout->addWidget(m_stockGrid);

    m_stockMenu = new QMenu(this);
    m_stockMenu->setObjectName(QStringLiteral("stockMenu"));
    m_addToBasketAction = m_stockMenu->addAction(uiText(CatalogueTexts::AddToBasketEntry));
    m_addToBasketAction->setObjectName(QStringLiteral("addToBasketAction"));
    m_stockMenu->addSeparator();
    m_orderBalancesAction = m_stockMenu->addAction(uiText(CatalogueTexts::OrderBalancesEntry));
    m_orderBalancesAction->setObjectName(QStringLiteral("orderBalancesAction"));
    m_stockMenu->addSeparator();
    m_showOrdersAction = m_stockMenu->addAction(uiText(CatalogueTexts::ShowOrdersEntry));
    m_showOrdersAction->setObjectName(QStringLiteral("showOrdersAction"));
    // The action stays disabled until setOrderMovementsOpener gives it a callback.
    m_showOrdersAction->setEnabled(false);
    m_stockGrid->setContextMenu(m_stockMenu);

    connect(m_addToBasketAction, &QAction::triggered, this,
            [this] { runGuarded([this] { addFocusedItemToBasket(); }); });
    // The open order balances of the customer live on their own tab.
    connect(m_orderBalancesAction, &QAction::triggered, this,
            [this] { m_shell.pageControl()->setCurrentIndex(int(TabPage::Balances)); });
    connect(m_showOrdersAction, &QAction::triggered, this,
            [this] { runGuarded([this] { showFocusedItemOrders(); }); });
    connect(m_stockGrid, &DataGrid::rowActivated, this,
            [this] { runGuarded([this] { addFocusedItemToBasket(); }); });
    // The count is of the rows shown: a column filter narrows it. Not while a search holds
    // the grid, nor for a list cleared.
    connect(m_stockGrid, &DataGrid::filterChanged, this, [this] {
        if (m_stockGrid->isAttached() && stok()->isOpen() && stok()->rowCount() > 0)
            showCount();
    });
    connect(m_stockGrid, &DataGrid::resized, this, [this] {
        // While a search runs the edit is disabled and the layout waits for its end.
        if (m_shell.searchEdit()->isEnabled())
            layoutColumns();
    });

    QLineEdit *searchEdit = m_shell.searchEdit();
    connect(searchEdit, &QLineEdit::returnPressed, this,
            [this] { runGuarded([this] { submitSearch(); }); });

    m_search = new TabLoad(this);
    m_search->setBusyIndicator(m_shell.busyIndicator(BusyGif::StockSearch));
    m_search->setDisabledControl(searchEdit);
    m_search->setDataSet(stok());
    m_search->setReportFailure(true);
    // Before a load the grid is detached, its updates are held and its column filter is cleared,
    // so that a filter from the last result cannot hide the new rows; the beginUpdate here is
    // balanced by the endUpdate in the finish handler.
    m_search->setViewBinding(
        [this] {
            m_stockGrid->detach();
            m_stockGrid->beginUpdate();
            m_stockGrid->clearFilter();
        },
        [this] { m_stockGrid->attach(); });
    // The text is taken as it is at the trigger: folded, upper case, untrimmed.
    m_search->setLoad(
        &m_shell.connection(), &m_shell.session(),
        [](const TabLoad::Context &context) -> bool {
            // The load works only from its context: the text was captured when the search was
            // triggered and the rows go into the context's list, so no widget is touched here.
            const QString kod = context.captured.toString();
            DataSet *stokList = &context.rows;
            // A failure of the connection counts as "no connection"; what the server refused
            // (its own text) goes on to be shown as it is, and the list keeps what it held.
            try {
                bool listed = true;
                // A true answer means failure: connected with the discount field gives false;
                // connected without it closes the list and gives true; no connection gives true,
                // as does a transport error.
                const bool connected = RemoteCall::run(
                    context.connection, &context.session, 0,
                    [&](ServerMethodsClient &client, SessionCopy &copy) {
                        client.StokAraGetir(kod, std::move(copy), stokList);
                        // A list without the discount rates is not a stock list.
                        listed = stokList->fieldIndex(StockField::Discount1) >= 0;
                        if (listed)
                            applyMoneyFormat(*stokList);
                    },
                    RemoteCall::Use::Itself);
                if (!listed)
                    stokList->close();
                return !connected || !listed;
            } catch (const TransportError &) {
                return true;
            }
        },
        [this] {
            // The text is folded and stored at the trigger, so lastSearchText() names the search
            // that is under way even while its load still runs.
            m_lastSearchText = foldedSearchText(m_shell.searchEdit()->text());
            return QVariant(m_lastSearchText);
        });
    // On failure the rows are emptied and the caption goes back to the plain title; a load that
    // threw leaves the caption as it was; in every case updates resume, the layout is redone and
    // the search edit is ready for the next text.
    m_search->setFinish([this](bool failed) {
        if (failed) {
            if (stok()->isOpen())
                stok()->clearRows();
            m_shell.setTabCaption(TabPage::StockList, uiText(CatalogueTexts::StockListTitle));
        } else if (!m_search->lastLoadThrew()) {
            showCount();
        }
        m_stockGrid->endUpdate();
        layoutColumns();
        QLineEdit *edit = m_shell.searchEdit();
        edit->selectAll();
        edit->setFocus();
    });
    connect(m_search, &TabLoad::finished, this, &StockListPage::searchFinished);

    applyColumnSwitches(m_shell.columnSwitches());
}

void StockListPage::showCount()
{
    // The count is taken from the grid, not the list, so rows hidden by a column filter are left
    // out.
    m_shell.setTabCaption(TabPage::StockList,
                          uiText(CatalogueTexts::StockListCount).arg(m_stockGrid->rowCount()));
}

void StockListPage::applyColumnSwitches(const QList<ColumnSwitch> &switches)
{
    Mervak::applyColumnSwitches(*m_stockGrid, TabPage::StockList, switches);
}

void StockListPage::setOrderMovementsOpener(std::function<void(int)> open)
{
    m_openOrderMovements = std::move(open);
    // An empty function disables the action again, so the action is enabled only while a callback
    // is held.
    m_showOrdersAction->setEnabled(bool(m_openOrderMovements));
}

void StockListPage::submitSearch()
{
    PageControl *pages = m_shell.pageControl();
    // The stock tab is brought forward first, so both the warning and the result appear on it.
    if (pages->currentIndex() != int(TabPage::StockList))
        pages->setCurrentIndex(int(TabPage::StockList));
    // Blanks do not count: a text of blanks is refused like a short one.
    if (m_shell.searchEdit()->text().trimmed().size() < 3) {
        showMessageDialog(uiText(CatalogueTexts::AtLeastThreeLetters), MessageWarning, OkButtonOnly,
                          ButtonOk);
        return;
    }
    startSearch();
}

void StockListPage::startSearch()
{
    // A search is never started twice: the edit stays disabled until the first one ends.
    if (!m_shell.searchEdit()->isEnabled() || m_search->isRunning())
        return;
    m_search->trigger();
}

void StockListPage::search()
{
    // A disabled search edit means a search is running, and the request is dropped.
    if (m_shell.searchEdit()->isEnabled())
        submitSearch();
}

void StockListPage::clearSearch()
{
    QLineEdit *edit = m_shell.searchEdit();
    // While a search runs nothing is cleared, so its result cannot land in a list the user has
    // just emptied.
    if (!edit->isEnabled())
        return;
    // A list that was never loaded is still closed and is left alone.
    if (stok()->isOpen()) {
        stok()->clearRows();
        m_shell.setTabCaption(TabPage::StockList, uiText(CatalogueTexts::StockListTitle));
    }
    m_shell.pageControl()->setCurrentIndex(int(TabPage::StockList));
    m_stockGrid->clearFilter();
    edit->clear();
    edit->selectAll();
    edit->setFocus();
}

void StockListPage::searchFor(const QString &text)
{
    QLineEdit *edit = m_shell.searchEdit();
    if (!edit->isEnabled())
        return;
    // The text is upper-cased by Turkish rules and goes through search(), so the three-letter rule
    // applies to it too.
    edit->setText(turkishUpper(text));
    search();
}

bool StockListPage::isNarrow() const
{
    // The width of the main window decides, not the grid's: 1152 is narrow, 1153 is wide.
    return m_shell.window()->width() < WideWindowWidth;
}

void StockListPage::layoutColumns()
{
    applyStockLayout(*m_stockGrid, isNarrow(), m_stockGrid->width());
}

// Narrow shows the price block and hides the VAT-included column, wide the other way round; the
// net, campaign and list price columns are always hidden. The weights are shared first, and the
// fixed narrow widths then override them.
void StockListPage::applyStockLayout(DataGrid &grid, bool narrow, int gridWidth)
{
    const QString kdvDahil = QString::fromLatin1(StockColumn::VatIncluded);
    const QString fiyatBilgisi = QString::fromLatin1(StockColumn::PriceBlock);
    grid.beginUpdate();
    grid.setColumnShown(kdvDahil, !narrow);
    grid.setColumnShown(QString::fromLatin1(StockColumn::NetPrice), false);
    grid.setColumnShown(QString::fromLatin1(StockColumn::CampaignPrice), false);
    grid.setColumnShown(QString::fromLatin1(StockColumn::ListPrice), false);
    grid.setColumnShown(fiyatBilgisi, narrow);
    grid.setRowHeight(narrow ? 100 : 80);
    grid.layoutByWeights(gridWidth);
    if (narrow) {
        // The OEM numbers matter only when the user has switched them on.
        for (const char *key : {StockColumn::Oem1, StockColumn::Oem2, StockColumn::Oem3})
            grid.setColumnWidth(QString::fromLatin1(key), 80);
        grid.setColumnWidth(fiyatBilgisi, 150);
        grid.setRowHeight(100);
    }
    grid.endUpdate();
}

void StockListPage::addFocusedItemToBasket()
{
    // An empty grid has no valid focused row, and nothing happens.
    const GridRow row = m_stockGrid->focusedRow();
    if (!row.isValid())
        return;
    // The next item is searched for at once.
    m_itemEntry.openItemEntry(ItemEntry::Source::StockList, row, [this] {
        QLineEdit *edit = m_shell.searchEdit();
        if (edit->isEnabled()) {
            edit->selectAll();
            edit->setFocus();
        }
    });
}

void StockListPage::showFocusedItemOrders()
{
    const GridRow row = m_stockGrid->focusedRow();
    if (!row.isValid() || !m_openOrderMovements)
        return;
    // The item number is read from the focused row and handed to the opener as an int.
    m_openOrderMovements(int(row.intValue(StockField::ItemNo)));
}

} // namespace Mervak
