// SPDX-License-Identifier: LicenseRef-Mervak
#include "catalogue/productlistpage.h"

#include "appcore/backgroundtask.h"
#include "appcore/busyindicator.h"
#include "appcore/shellwindow.h"
#include "appcore/tabload.h"
#include "appcore/usersettings.h"
#include "catalogue/cataloguecolumns.h"
#include "catalogue/cataloguetexts.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "remote/dataset.h"
#include "remote/serverconnection.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QVBoxLayout>

namespace Mervak {

// One class serves both lists. Kind chooses the object names, columns, title, row colours, busy
// animation and server call. Loading goes through TabLoad; its finish handler and the filter
// signal keep the tab caption's count current; row activation hands the focused row to ItemEntry.
ProductListPage::ProductListPage(ShellWindow &shell, ItemEntry &itemEntry, Kind kind,
                                 QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_itemEntry(itemEntry)
    , m_kind(kind)
{
    const bool campaign = kind == Kind::Campaign;
    setObjectName(campaign ? QStringLiteral("campaignPage") : QStringLiteral("newProductsPage"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_list = new DataSet(this);
    m_list->setObjectName(campaign ? QStringLiteral("campaignItems") : QStringLiteral("newItems"));
    // Hands m_list to ItemEntry under this kind's source; addFocusedItemToBasket names the same
    // source when it opens a row.
    m_itemEntry.setList(campaign ? ItemEntry::Source::Campaign : ItemEntry::Source::NewProducts,
                        m_list);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(campaign ? QStringLiteral("campaignGrid")
                                   : QStringLiteral("newProductsGrid"));
    const QString title = QString::fromUtf8(campaign ? CatalogueTexts::CampaignTitle
                                                     : CatalogueTexts::NewProductsTitle);
    m_grid->setAccessibleName(title);
    m_grid->view()->setAccessibleName(title);
    m_grid->setColumns(campaign ? campaignColumns() : newProductColumns());
    // The key includes the grid's object name, such as "productList/campaignGrid", so the two
    // lists remember their layouts separately.
    rememberGridLayout(m_grid, QStringLiteral("productList/") + m_grid->objectName());
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    // New products: even rows white, odd rows grey; the campaign list the other way round.
    m_grid->setEvenRowsAlternate(!campaign);
    m_grid->setFilterButtons(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setFooterVisible(true);
    // The footer shows a row count under the first column.
    m_grid->setFooterSummaries(
        {{.column = m_grid->columns().first().key(), .kind = SummaryKind::Count}});
    m_grid->setDataSet(data());
    layout->addWidget(m_grid);

    connect(m_grid, &DataGrid::rowActivated, this,
            [this] { runGuarded([this] { addFocusedItemToBasket(); }); });
    connect(m_grid, &DataGrid::resized, this, [this] {
        // The campaign list is laid out only while it is not loading.
        if (m_kind == Kind::NewProducts || m_grid->isEnabled())
            layoutColumns();
    });

    m_load = new TabLoad(this);
    m_load->setBusyIndicator(
        m_shell.busyIndicator(campaign ? BusyGif::CampaignItems : BusyGif::NewItems));
    m_load->setGrid(m_grid);
    m_load->setDataSet(data());
    m_load->setReportFailure(true);
    // Only a connection that cannot be opened is answered
    // as a failure; an error of the call itself reaches the default error display.
    m_load->setLoad(&m_shell.connection(), &m_shell.session(),
                    [campaign](const TabLoad::Context &context) {
                        ServerConnection &connection = context.connection;
                        const TSonucBilgisi &session = context.session;
                        DataSet *list = &context.rows;
                        const bool connected = RemoteCall::run(
                            connection, nullptr, 0,
                            [&](ServerMethodsClient &client, SessionCopy &) {
                                if (campaign)
                                    client.KampanyaliVer2(session.CARINO(), session.MusteriTipi(),
                                                          list);
                                else
                                    client.YenilerVer2(session.CARINO(), list);
                                // The money format is applied inside the call, right after the
                                // rows arrive, for both kinds.
                                applyMoneyFormat(*list);
                            },
                            RemoteCall::Use::Itself);
                        // TabLoad reads a true result as a failure.
                        return !connected;
                    });
    m_load->setFinish([this](bool failed) {
        // The count follows a list that arrived whole.
        if (!failed && !m_load->lastLoadThrew() && data()->isOpen())
            showCount();
        // Columns are laid out after every load, failed or not.
        layoutColumns();
    });
    // The count is of the rows shown: a column filter narrows it.
    connect(m_grid, &DataGrid::filterChanged, this, [this] {
        if (m_grid->isAttached() && data()->isOpen())
            showCount();
    });
    connect(m_load, &TabLoad::finished, this, &ProductListPage::loadFinished);

    // The shell's current column switches apply from the start.
    applyColumnSwitches(m_shell.columnSwitches());
}

void ProductListPage::showCount()
{
    const bool campaign = m_kind == Kind::Campaign;
    // The caption shows the grid's row count, which a column filter narrows.
    m_shell.setTabCaption(tabPage(), uiText(campaign ? CatalogueTexts::CampaignCount
                                                     : CatalogueTexts::NewProductsCount)
                                         .arg(m_grid->rowCount()));
}

TabPage ProductListPage::tabPage() const
{
    return m_kind == Kind::Campaign ? TabPage::CampaignItems : TabPage::NewItems;
}

void ProductListPage::applyColumnSwitches(const QList<ColumnSwitch> &switches)
{
    Mervak::applyColumnSwitches(*m_grid,
                                m_kind == Kind::Campaign ? TabPage::CampaignItems
                                                         : TabPage::NewItems,
                                switches);
}

void ProductListPage::reload()
{
    m_load->trigger();
}

void ProductListPage::layoutColumns()
{
    // The shell window's width chooses the wide or narrow layout, while the grid's own width is
    // the one the columns are spread over.
    applyListLayout(*m_grid, m_shell.window()->width() >= WideWindowWidth, m_grid->width());
}

void ProductListPage::applyListLayout(DataGrid &grid, bool wide, int gridWidth)
{
    grid.beginUpdate();
    // The wide layout spreads the given width by column weights; the narrow layout uses bestFit,
    // which does not take the width.
    if (wide)
        grid.layoutByWeights(gridWidth);
    else
        grid.bestFit();
    grid.endUpdate();
}

void ProductListPage::addFocusedItemToBasket()
{
    const GridRow row = m_grid->focusedRow();
    // An invalid row, such as when no row is focused, opens nothing.
    if (!row.isValid())
        return;
    m_itemEntry.openItemEntry(m_kind == Kind::Campaign ? ItemEntry::Source::Campaign
                                                       : ItemEntry::Source::NewProducts,
                              row);
}

} // namespace Mervak
