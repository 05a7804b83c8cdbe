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
#include "staff/staffcolumns.h"
#include "staff/stafftexts.h"
#include "widgets/datagrid.h"
#include "widgets/excelexport.h"
#include "widgets/pdfexport.h"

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
// The grouping, sorting and footer totals refer to these columns by the server's field names, so
// they must match the report's columns exactly.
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

// Shorthand for a footer or group summary that adds up every value of one column.
GridSummary sum(QLatin1StringView columnKey)
{
    return {.column = columnKey, .kind = SummaryKind::Sum};
}

// Builds a top-row date edit with a minimum size of 130 by 30, so it matches the height of the
// buttons beside it.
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
    auto button = [this](const char *text, const char *objectName) {
        auto b = new QPushButton(uiText(text), this);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setAccessibleName(uiText(text));
        b->setMinimumSize(120, 32);
        // With autoDefault off, none of the top-row buttons becomes the default when it gets
        // focus, so Enter in a date edit does not press Show, Excel or PDF.
        b->setAutoDefault(false);
        return b;
    };
    m_showButton = button(ShowButton, "showButton");
    m_excelButton = button(ExcelButton, "excelButton");
    m_pdfButton = button(PdfButton, "pdfButton");
    top->addWidget(datesLabel);
    top->addWidget(m_first);
    top->addWidget(m_second);
    top->addWidget(m_showButton);
    top->addStretch(1);
    top->addWidget(m_excelButton);
    top->addWidget(m_pdfButton);
    layout->addLayout(top);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    m_tabs->setAccessibleName(uiText(ReportsCaption));

    m_ordersGrid = new DataGrid(m_tabs);
    m_ordersGrid->setObjectName(QStringLiteral("ordersGrid"));
    m_ordersGrid->setAccessibleName(uiText(ReceivedOrdersTitle));
    m_ordersGrid->setGridStyle(GridStyle::skin());
    m_ordersGrid->setColumns(receivedOrderColumns());
    rememberGridLayout(m_ordersGrid, QStringLiteral("reports/ordersGrid"));
    m_ordersGrid->setIndicatorWidth(12);
    m_ordersGrid->setFooterVisible(true);
    // The received-orders tab sums the amount and counts the dates, both in the footer and in each
    // group. Each representative's group line therefore shows that representative's total and
    // number of orders.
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
    m_itemsGrid->setColumns(soldItemColumns());
    rememberGridLayout(m_itemsGrid, QStringLiteral("reports/itemsGrid"));
    m_itemsGrid->setFooterVisible(true);
    // The items tab has footer sums only: quantity, net amount, tax and amount over all rows.
    m_itemsGrid->setFooterSummaries({sum(ReportItemField::Quantity), sum(ReportItemField::NetAmount),
                                     sum(ReportItemField::Tax), sum(ReportItemField::Amount)});
    m_itemsGrid->setDataSet(m_items.get());
    m_tabs->addTab(m_itemsGrid, uiText(SoldItemsTitle));
    layout->addWidget(m_tabs, 1);

    connect(m_showButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { showReport(); }); });
    connect(m_excelButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { saveExcel(); }); });
    connect(m_pdfButton, &QPushButton::clicked, this, [this] { runGuarded([this] { savePdf(); }); });
    m_first->setFocus();
}

ReportsWindow::~ReportsWindow() = default;

void ReportsWindow::showEvent(QShowEvent *event)
{
    // The base handler runs first. The window is then set to the primary screen's available area.
    QDialog::showEvent(event);
    // Maximised, also where no window manager does it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // The headers whole before the first report.
    for (DataGrid *grid : {m_ordersGrid, m_itemsGrid}) {
        // Only a grid that is still empty gets bestFit, which fits the columns so the headers show
        // in full. A grid that already holds rows keeps its widths.
        if (grid->rowCount() == 0)
            grid->bestFit();
    }
}

DataGrid *ReportsWindow::currentGrid() const
{
    // Any index other than SoldItemsTab gives the orders grid, including -1 when there is no
    // current tab.
    return m_tabs->currentIndex() == SoldItemsTab ? m_itemsGrid : m_ordersGrid;
}

bool ReportsWindow::saveExcel(const QString &file)
{
    const QString target = file.isEmpty() ? askExcelFileName(this, uiText(StaffTexts::ExcelButton))
                                          : file;
    // An empty target, meaning the user cancelled the file dialog, returns false without writing.
    // Otherwise the result is that of saveGridToExcelFile.
    return !target.isEmpty() && saveGridToExcelFile(*currentGrid(), target);
}

bool ReportsWindow::savePdf(const QString &file)
{
    using namespace StaffTexts;
    const QString target = file.isEmpty()
                               ? askSaveFileName(this, uiText(PdfButton), uiText(PdfFileFilter),
                                                 QStringLiteral("pdf"))
                               : file;
    if (target.isEmpty())
        return false;
    PdfHeading heading;
    heading.title = m_tabs->tabText(m_tabs->currentIndex());
    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    // The period of the report shown, not what the date edits say by now.
    const auto &[from, to] = m_shownPeriods[std::size_t(m_tabs->currentIndex() == SoldItemsTab)];
    // The period line is added only after a successful load has recorded a period, and both dates
    // are written as dd.MM.yyyy.
    if (from.isValid())
        heading.lines << uiText(PdfPeriodLine)
                             .arg(from.toString(dateFormat), to.toString(dateFormat));
    heading.landscape = true;
    return saveGridToPdfFile(*currentGrid(), target, heading);
}

void ReportsWindow::showReport()
{
    // Loads whichever tab is in front. load ignores any index other than the two tabs.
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
    // Both dates are read on the user-interface thread before the call. The day counts go to the
    // server, while the QDate values are kept so the period can be recorded once the load
    // succeeds.
    const QDate firstDate = m_first->date();
    const QDate secondDate = m_second->date();
    const double from = toDayCount(firstDate);
    const double to = toDayCount(secondDate);
    // m_loadsRunning counts calls in flight. If two loads are started, Show is enabled again only
    // when the second one ends, whichever order they finish in.
    ++m_loadsRunning;
    m_showButton->setEnabled(false);
    runStaffCall(
        m_shell, this,
        [tab, from, to](ServerMethodsClient &client, SessionCopy &copy) {
            // The worker fills a fresh DataSet of its own, so the shown data stays untouched until
            // the completion hands the rows over on the user-interface thread. Money formatting is
            // also done there, off the user-interface thread.
            auto rows = std::make_unique<DataSet>();
            if (tab == ReceivedOrdersTab)
                client.RaporAlinanSiparisler(std::move(copy), from, to, rows.get());
            else
                client.RaporEnCokSatilanStoklar(std::move(copy), from, to, rows.get());
            applyMoneyFormat(*rows);
            return rows;
        },
        [this, tab, firstDate, secondDate](std::optional<std::unique_ptr<DataSet>> rows) {
            const bool ok = rows.has_value();
            // The counter is decremented on failure as well, so a failed call never leaves Show
            // disabled.
            if (--m_loadsRunning == 0)
                m_showButton->setEnabled(true);
            // A failed call leaves the report as it was.
            if (ok) {
                m_shownPeriods[std::size_t(tab)] = {firstDate, secondDate};
                DataSet *target = tab == ReceivedOrdersTab ? m_orders.get() : m_items.get();
                DataGrid *grid = tab == ReceivedOrdersTab ? m_ordersGrid : m_itemsGrid;
                // The grid's update bracket and the data set's disabled controls wrap the content
                // swap, so the grid redraws once, after the new rows are in place.
                grid->beginUpdate();
                target->disableControls();
                target->takeContent(**rows);
                target->enableControls();
                // Orders are grouped and sorted by representative. The groups are opened before
                // layoutByWeights measures the columns, and closed again afterwards.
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
                // Only the items tab focuses a row, and only when the report returned at least one
                // row.
                if (tab == SoldItemsTab && grid->rowCount() > 0)
                    grid->focusRow(grid->rows().front());
            }
            // Emitted for both outcomes; on success, after the grid already shows the new rows.
            Q_EMIT reportLoaded(tab, ok);
        });
}

} // namespace Mervak
