// SPDX-License-Identifier: LicenseRef-Mervak
#include "account/statementpage.h"

#include "account/accountcolumns.h"
#include "account/accounttexts.h"
#include "account/collectiondetaildialog.h"
#include "account/invoicedetaildialog.h"
#include "account/runningbalance.h"
#include "appcore/backgroundtask.h"
#include "appcore/busyindicator.h"
#include "appcore/shellwindow.h"
#include "appcore/tabload.h"
#include "appcore/usersettings.h"
#include "common/dateedit.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// What a load hands to the page's finishing besides the rows.
struct StatementLoad
{
    // The period the rows were asked for, as captured when the load was triggered.
    QDate start;
    QDate end;
    // Computed on the local rows before they reach the page's data set.
    PeriodBalances balances;
};

} // namespace

StatementPage::StatementPage(ShellWindow &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    using namespace AccountTexts;
    setObjectName(QStringLiteral("statementPage"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildPeriodBar());

    m_statement = new DataSet(this);
    m_statement->setObjectName(QStringLiteral("statement"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("statementGrid"));
    m_grid->setAccessibleName(uiText(StatementTitle));
    m_grid->setColumns(statementColumns());
    rememberGridLayout(m_grid, QStringLiteral("statement/statementGrid"));
    // The running balance follows the server's order: the rows are never re-sorted.
    m_grid->setSortingEnabled(false);
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setFilterButtons(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setFooterVisible(true);
    // Balance lines hold null BORC and ALACAK, so these footer sums are the period's movements
    // only.
    m_grid->setFooterSummaries({{.column = StatementField::Debit, .kind = SummaryKind::Sum},
                                {.column = StatementField::Credit, .kind = SummaryKind::Sum}});
    m_grid->setDataSet(statement());
    // Opening and closing lines are emphasised. The test runs on the row's own data set, and a row
    // without one is not emphasised.
    m_grid->setRowEmphasis([](const GridRow &row) {
        return row.dataSet() && isBalanceLine(*row.dataSet(), row.row());
    });
    layout->addWidget(m_grid);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("statementMenu"));
    m_inspectAction = m_menu->addAction(uiText(InspectMovementEntry));
    m_inspectAction->setObjectName(QStringLiteral("inspectMovementAction"));
    m_grid->setContextMenu(m_menu);

    connect(m_inspectAction, &QAction::triggered, this,
            [this] { runGuarded([this] { inspectMovement(); }); });
    // Double-click and Enter on a line.
    connect(m_grid, &DataGrid::rowActivated, this,
            [this] { runGuarded([this] { inspectMovement(); }); });
    // Every resize lays the columns out again by their weights.
    connect(m_grid, &DataGrid::resized, this, [this] { layoutColumns(); });

    m_load = new TabLoad(this);
    m_load->setBusyIndicator(m_shell.busyIndicator(BusyGif::Statement));
    m_load->setDataSet(statement());
    m_load->setGrid(m_grid);
    // The load function works only through context and captures nothing from the page; the period
    // reaches it through context.captured. It returns true for a failed load and false once rows
    // and result are handed over.
    m_load->setLoad(
        &m_shell.connection(), &m_shell.session(),
        [](const TabLoad::Context &context) {
            // A failure of the connection counts as "no connection"; what the server refused
            // (its own text) goes on to be shown as it is. The list keeps what it held.
            const QVariantList period = context.captured.toList();
            // A short list gives invalid dates from value(), not an out-of-range access.
            const QDate start = period.value(0).toDate();
            const QDate end = period.value(1).toDate();
            try {
                DataSet rows;
                const bool connected = RemoteCall::run(
                    context.connection, nullptr, 0,
                    [&](ServerMethodsClient &client, SessionCopy &) {
                        client.CariEkstreVer2(context.session.CARINO(), toDayCount(start),
                                              toDayCount(end), &rows);
                    },
                    RemoteCall::Use::Itself);
                // No connection: the function returns early, so neither rows nor result are set.
                if (!connected)
                    return true;
                // Balance lines, running balance and money format are all applied to the local
                // rows. takeContent then hands the page a finished statement in one step.
                const PeriodBalances balances = addBalanceLines(rows, start, end);
                applyMoneyFormat(rows);
                context.rows.takeContent(rows);
                context.result = StatementLoad{start, end, balances};
                return false;
            } catch (const TransportError &) {
                return true;
            }
        },
        // The period as the edits hold it when the load is asked for.
        [this] {
            // Captured at trigger time, so editing the dates during a load does not change what
            // that load asks for or later shows.
            return QVariant(QVariantList{m_startEdit->date(), m_endEdit->date()});
        });
    // The flag is ignored: finishLoad itself checks whether a StatementLoad arrived.
    m_load->setFinish([this](bool) { finishLoad(); });
    connect(m_load, &TabLoad::finished, this, &StatementPage::loaded);
}

void StatementPage::showPage()
{
    showPeriod();
}

bool StatementPage::showPeriod()
{
    // Equal dates pass, which gives a one-day period.
    if (m_endEdit->date() < m_startEdit->date()) {
        showMessageDialog(uiText(AccountTexts::ReversedPeriod), MessageWarning, OkButtonOnly,
                          ButtonOk);
        m_endEdit->setFocus();
        return false;
    }
    m_load->trigger();
    return true;
}

void StatementPage::finishLoad()
{
    // A pointer any_cast gives null when the last result is not a StatementLoad. In that case the
    // shown period and balances keep their previous values.
    if (const auto *loaded = std::any_cast<StatementLoad>(&m_load->lastResult())) {
        m_shownStart = loaded->start;
        m_shownEnd = loaded->end;
        m_balances = loaded->balances;
    }
    // The columns are laid out after every load, whether or not it succeeded.
    layoutColumns();
}

QWidget *StatementPage::buildPeriodBar()
{
    using namespace AccountTexts;
    auto bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("statementPeriodBar"));
    auto row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);

    // The last twelve months up to today, both days included.
    const QDate today = QDate::currentDate();
    m_startEdit = newDateEdit(bar, QStringLiteral("periodStartEdit"), uiText(PeriodStartName));
    // addMonths(-12) then addDays(1) gives the day after the same date a year earlier, so twelve
    // months are covered with both ends included. A 29 February clamps to the 28th and then moves
    // to 1 March.
    m_startEdit->setDate(today.addMonths(-12).addDays(1));
    m_endEdit = newDateEdit(bar, QStringLiteral("periodEndEdit"), uiText(PeriodEndName));
    m_endEdit->setDate(today);
    auto startLabel = new QLabel(uiText(PeriodStartLabel), bar);
    startLabel->setBuddy(m_startEdit);
    auto endLabel = new QLabel(uiText(PeriodEndLabel), bar);
    endLabel->setBuddy(m_endEdit);

    // Each button uses its visible text as its accessible name and gets a 28-pixel minimum height.
    auto button = [bar](const char *text, const char *objectName) {
        auto b = new QPushButton(uiText(text), bar);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setAccessibleName(uiText(text));
        b->setMinimumHeight(28);
        return b;
    };
    m_showButton = button(ShowPeriodButton, "showPeriodButton");
    m_excelButton = button(ExcelButton, "statementExcelButton");
    m_pdfButton = button(StatementPdfButton, "statementPdfButton");

    row->addWidget(startLabel);
    row->addWidget(m_startEdit);
    row->addSpacing(8);
    row->addWidget(endLabel);
    row->addWidget(m_endEdit);
    row->addWidget(m_showButton);
    row->addStretch(1);
    row->addWidget(m_excelButton);
    row->addWidget(m_pdfButton);

    connect(m_showButton, &QPushButton::clicked, this, [this] { showPeriod(); });
    connect(m_excelButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { saveExcel(); }); });
    connect(m_pdfButton, &QPushButton::clicked, this, [this] { runGuarded([this] { savePdf(); }); });
    // Enter in a date edit shows the period, as "Göster" does; the keys may reach the edit's
    // own line first.
    for (QDateEdit *edit : {m_startEdit, m_endEdit}) {
        edit->installEventFilter(this);
        for (QLineEdit *line : edit->findChildren<QLineEdit *>())
            line->installEventFilter(this);
    }
    return bar;
}

bool StatementPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // click() runs the same slot as "Göster", including its reversed-period check.
            // Returning true consumes the key so the edit does not act on it too.
            m_showButton->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StatementPage::layoutColumns()
{
    // The weight layout runs between beginUpdate and endUpdate.
    m_grid->beginUpdate();
    m_grid->layoutByWeights();
    m_grid->endUpdate();
}

void StatementPage::inspectMovement()
{
    const GridRow row = m_grid->focusedRow();
    // A second double-click while a document is being loaded is ignored.
    if (!row.isValid() || m_load->isRunning() || m_openingDetail)
        return;
    // The opening and closing balances have no document behind them.
    if (isBalanceLine(*row.dataSet(), row.row()))
        return;
    const StatementLine line = readStatementLine(row);
    const int idno = line.documentId;
    switch (documentKindOf(line.typeName)) {
    case DocumentKind::Invoice:
        showInvoiceDetail(idno);
        break;
    case DocumentKind::Collection:
        showCollectionDetail(idno);
        break;
    // Other document types open nothing.
    case DocumentKind::None:
        break;
    }
}

void StatementPage::showInvoiceDetail(int idno)
{
    // Loaded first, then shown modally with what it holds; it frees itself when closed.
    auto dialog = new InvoiceDetailDialog(m_shell, m_shell.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Set before loading starts, so a second activation during the load returns early in
    // inspectMovement.
    m_openingDetail = dialog;
    connect(dialog, &InvoiceDetailDialog::invoiceLoaded, this, [this, dialog](bool loaded) {
        // Cleared in both outcomes, so the next movement can be inspected.
        m_openingDetail = nullptr;
        if (!loaded) {
            // deleteLater is used because this runs inside the dialog's own signal.
            dialog->deleteLater();
            return;
        }
        dialog->showInvoice();
        // Emitted after the dialog is filled and before it becomes visible.
        Q_EMIT invoiceAboutToShow(dialog);
        dialog->show();
    });
    // Called only after the connection above, so an invoiceLoaded emitted during this call is
    // still caught.
    dialog->loadInvoice(idno);
}

void StatementPage::showCollectionDetail(int idno)
{
    // The same sequence as for the invoice: parented to the shell window, marked as loading, shown
    // or deleted when collectionLoaded arrives.
    auto dialog = new CollectionDetailDialog(m_shell, m_shell.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    m_openingDetail = dialog;
    connect(dialog, &CollectionDetailDialog::collectionLoaded, this, [this, dialog](bool loaded) {
        m_openingDetail = nullptr;
        if (!loaded) {
            dialog->deleteLater();
            return;
        }
        dialog->showCollection();
        Q_EMIT collectionAboutToShow(dialog);
        dialog->show();
    });
    // The connection already exists here, so a collectionLoaded emitted during this call still
    // reaches the handler.
    dialog->loadCollection(idno);
}

} // namespace Mervak
