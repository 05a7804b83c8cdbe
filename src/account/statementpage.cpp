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
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

namespace Mervak {

StatementPage::StatementPage(ShellWindow &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    using namespace AccountTexts;
    setObjectName(QStringLiteral("statementPage"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_statement = new DataSet(this);
    m_statement->setObjectName(QStringLiteral("statement"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("statementGrid"));
    m_grid->setAccessibleName(uiText(StatementTitle));
    m_grid->setColumns(statementColumns());
    // The running balance follows the server's order: the rows are never re-sorted.
    m_grid->setSortingEnabled(false);
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setFilterButtons(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setFooterVisible(true);
    m_grid->setFooterSummaries({{.column = QStringLiteral("BORC"), .kind = SummaryKind::Sum},
                                {.column = QStringLiteral("ALACAK"), .kind = SummaryKind::Sum}});
    m_grid->setDataSet(statement());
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
    connect(m_grid, &DataGrid::resized, this, [this] { layoutColumns(); });

    m_load = new TabLoad(this);
    m_load->setBusyIndicator(m_shell.busyIndicator(BusyGif::Statement));
    m_load->setDataSet(statement());
    m_load->setGrid(m_grid);
    m_load->setLoad(&m_shell.connection(), &m_shell.session(), [](const TabLoad::Context &context) {
        // A failure of the connection counts as "no connection"; what the server refused
        // (its own text) goes on to be shown as it is. The list keeps what it held.
        try {
            DataSet rows;
            const bool connected = RemoteCall::run(
                context.connection, nullptr, 0,
                [&](ServerMethodsClient &client, SessionCopy &) {
                    client.CariEkstreVer(context.session.CARINO(), &rows);
                },
                RemoteCall::Use::Itself);
            if (!connected)
                return true;
            computeRunningBalance(rows);
            applyMoneyFormat(rows);
            context.rows.takeContent(rows);
            return false;
        } catch (const TransportError &) {
            return true;
        }
    });
    m_load->setFinish([this](bool) { finishLoad(); });
    connect(m_load, &TabLoad::finished, this, &StatementPage::loaded);
}

void StatementPage::showPage()
{
    m_load->trigger();
}

void StatementPage::finishLoad()
{
    layoutColumns();
}

void StatementPage::layoutColumns()
{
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
    const StatementLine line = readStatementLine(row);
    const int idno = line.documentId;
    switch (documentKindOf(line.typeName)) {
    case DocumentKind::Invoice:
        showInvoiceDetail(idno);
        break;
    case DocumentKind::Collection:
        showCollectionDetail(idno);
        break;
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
    m_openingDetail = dialog;
    connect(dialog, &InvoiceDetailDialog::invoiceLoaded, this, [this, dialog](bool loaded) {
        m_openingDetail = nullptr;
        if (!loaded) {
            dialog->deleteLater();
            return;
        }
        dialog->showInvoice();
        Q_EMIT invoiceAboutToShow(dialog);
        dialog->show();
    });
    dialog->loadInvoice(idno);
}

void StatementPage::showCollectionDetail(int idno)
{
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
    dialog->loadCollection(idno);
}

} // namespace Mervak
