// SPDX-License-Identifier: LicenseRef-Mervak
#include "staff/reportswindow.h"

#include "appcore/backgroundtask.h"
#include "appcore/shellwindow.h"
#include "appcore/usersettings.h"
#include "common/dateedit.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/textrules.h"
#include "remote/dataset.h"
#include "remote/serverconnection.h"
#include "staff/staffcall.h"
#include "staff/stafftexts.h"
#include "widgets/datagrid.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// The fields of the two reports the window reads besides showing them.
namespace ReportOrderField {
constexpr QLatin1StringView Representative{"SATICIADI"};
constexpr QLatin1StringView Date{"TARIH"};
constexpr QLatin1StringView Amount{"TUTAR"};
} // namespace ReportOrderField

namespace ReportItemField {
constexpr QLatin1StringView Quantity{"MIKTAR"};
constexpr QLatin1StringView NetAmount{"NETTUTAR"};
constexpr QLatin1StringView Tax{"TLVERGI"};
constexpr QLatin1StringView Amount{"TUTAR"};
} // namespace ReportItemField

GridColumn column(const char *field, bool shown = true, int weight = 1)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.fieldCaption = true;
    c.shown = shown;
    c.weight = weight;
    return c;
}

QList<GridColumn> orderColumns()
{
    return {column("SATICIADI", false),
            column("TARIH"),
            column("IDNO", false),
            column("VERGI"),
            column("NETTUTAR"),
            column("TUTAR"),
            column("CARINO", false),
            column("KUR", false),
            column("KURTL", false),
            column("VERENIDNO", false),
            column("KARGO"),
            column("TESLIM"),
            column("VEREN"),
            column("CARIKOD"),
            column("CARIADI", true, 3),
            column("DURUM", true, 2),
            column("KARGOADI", true, 2)};
}

QList<GridColumn> itemColumns()
{
    return {column("BARKOD"), column("KOD"),      column("ADI", true, 3), column("DEPARTMAN"),
            column("MIKTAR"), column("NETTUTAR"), column("TLVERGI"),      column("TUTAR")};
}

GridSummary sum(QLatin1StringView columnKey)
{
    return {.column = columnKey, .kind = SummaryKind::Sum};
}

QDateEdit *dateEdit(QWidget *parent, const char *objectName, const char *accessibleName)
{
    QDateEdit *edit = newDateEdit(parent, QString::fromLatin1(objectName), uiText(accessibleName));
    edit->setMinimumSize(130, 30);
    return edit;
}

} // namespace

ReportsWindow::ReportsWindow(ShellWindow &shell, QWidget *parent)
    : QDialog(parent)
    , m_shell(shell)
    , m_orders(std::make_unique<DataSet>())
    , m_items(std::make_unique<DataSet>())
{
    using namespace StaffTexts;
    setObjectName(QStringLiteral("reportsWindow"));
    setWindowTitle(uiText(ReportsCaption));
    setAccessibleName(uiText(ReportsCaption));
    setDialogFrame(this);
    fitToScreen(this, textSize(this, 171, 47));

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto top = new QHBoxLayout;
    top->setSpacing(8);
    auto datesLabel = new QLabel(uiText(DatesLabel), this);
    m_first = dateEdit(this, "firstDateEdit", FirstDateName);
    m_second = dateEdit(this, "secondDateEdit", SecondDateName);
    datesLabel->setBuddy(m_first);
    m_showButton = new QPushButton(uiText(ShowButton), this);
    m_showButton->setObjectName(QStringLiteral("showButton"));
    m_showButton->setAccessibleName(uiText(ShowButton));
    m_showButton->setMinimumSize(120, 32);
    m_showButton->setAutoDefault(false);
    top->addWidget(datesLabel);
    top->addWidget(m_first);
    top->addWidget(m_second);
    top->addWidget(m_showButton);
    top->addStretch(1);
    layout->addLayout(top);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    m_tabs->setAccessibleName(uiText(ReportsCaption));

    m_ordersGrid = new DataGrid(m_tabs);
    m_ordersGrid->setObjectName(QStringLiteral("ordersGrid"));
    m_ordersGrid->setAccessibleName(uiText(ReceivedOrdersTitle));
    m_ordersGrid->setGridStyle(GridStyle::skin());
    m_ordersGrid->setColumns(orderColumns());
    rememberGridLayout(m_ordersGrid, QStringLiteral("reports/ordersGrid"));
    m_ordersGrid->setIndicatorWidth(12);
    m_ordersGrid->setFooterVisible(true);
    const QList<GridSummary> orderTotals{sum(ReportOrderField::Amount),
                                         {.column = ReportOrderField::Date,
                                          .kind = SummaryKind::Count}};
    m_ordersGrid->setFooterSummaries(orderTotals);
    m_ordersGrid->setGroupSummaries(orderTotals);
    m_ordersGrid->setDataSet(m_orders.get());
    m_tabs->addTab(m_ordersGrid, uiText(ReceivedOrdersTitle));

    m_itemsGrid = new DataGrid(m_tabs);
    m_itemsGrid->setObjectName(QStringLiteral("itemsGrid"));
    m_itemsGrid->setAccessibleName(uiText(SoldItemsTitle));
    m_itemsGrid->setGridStyle(GridStyle::skin());
    m_itemsGrid->setColumns(itemColumns());
    rememberGridLayout(m_itemsGrid, QStringLiteral("reports/itemsGrid"));
    m_itemsGrid->setFooterVisible(true);
    m_itemsGrid->setFooterSummaries({sum(ReportItemField::Quantity), sum(ReportItemField::NetAmount),
                                     sum(ReportItemField::Tax), sum(ReportItemField::Amount)});
    m_itemsGrid->setDataSet(m_items.get());
    m_tabs->addTab(m_itemsGrid, uiText(SoldItemsTitle));
    layout->addWidget(m_tabs, 1);

    connect(m_showButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { showReport(); }); });
    m_first->setFocus();
}

ReportsWindow::~ReportsWindow() = default;

void ReportsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Maximised, also where no window manager does it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // The headers whole before the first report.
    for (DataGrid *grid : {m_ordersGrid, m_itemsGrid}) {
        if (grid->rowCount() == 0)
            grid->bestFit();
    }
}

void ReportsWindow::showReport()
{
    load(m_tabs->currentIndex());
}

void ReportsWindow::loadReceivedOrders()
{
    load(ReceivedOrdersTab);
}

void ReportsWindow::loadSoldItems()
{
    load(SoldItemsTab);
}

void ReportsWindow::load(int tab)
{
    if (tab != ReceivedOrdersTab && tab != SoldItemsTab)
        return;
    const double from = toDayCount(m_first->date());
    const double to = toDayCount(m_second->date());
    ++m_loadsRunning;
    m_showButton->setEnabled(false);
    runStaffCall(
        m_shell, this,
        [tab, from, to](ServerMethodsClient &client, SessionCopy &copy) {
            auto rows = std::make_unique<DataSet>();
            if (tab == ReceivedOrdersTab)
                client.RaporAlinanSiparisler(std::move(copy), from, to, rows.get());
            else
                client.RaporEnCokSatilanStoklar(std::move(copy), from, to, rows.get());
            applyMoneyFormat(*rows);
            return rows;
        },
        [this, tab](std::optional<std::unique_ptr<DataSet>> rows) {
            const bool ok = rows.has_value();
            if (--m_loadsRunning == 0)
                m_showButton->setEnabled(true);
            // A failed call leaves the report as it was.
            if (ok) {
                DataSet *target = tab == ReceivedOrdersTab ? m_orders.get() : m_items.get();
                DataGrid *grid = tab == ReceivedOrdersTab ? m_ordersGrid : m_itemsGrid;
                grid->beginUpdate();
                target->disableControls();
                target->takeContent(**rows);
                target->enableControls();
                if (tab == ReceivedOrdersTab) {
                    grid->setGroupColumn(ReportOrderField::Representative);
                    grid->sortBy(ReportOrderField::Representative);
                    // Measured open, so that the values fit once a group is opened.
                    grid->expandAllGroups();
                }
                grid->layoutByWeights();
                // One line per representative with his totals until the user opens it.
                if (tab == ReceivedOrdersTab)
                    grid->collapseAllGroups();
                grid->endUpdate();
                if (tab == SoldItemsTab && grid->rowCount() > 0)
                    grid->focusRow(grid->rows().front());
            }
            Q_EMIT reportLoaded(tab, ok);
        });
}

} // namespace Mervak
