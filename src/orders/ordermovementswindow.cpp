// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/ordermovementswindow.h"

#include "appcore/backgroundload.h"
#include "appcore/shellwindow.h"
#include "appcore/usersettings.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "orders/orderhistorycolumns.h"
#include "orders/orderhistorytexts.h"
#include "remote/dataset.h"
#include "widgets/datagrid.h"
#include "widgets/excelexport.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Mervak {

// Builds the grid and the buttons only; the DataSet starts empty until loadMovements fills it. The
// window owns the DataSet through a unique_ptr, and the grid only gets its raw pointer.
OrderMovementsWindow::OrderMovementsWindow(ShellWindow &shell, int itemNo, QWidget *parent)
    : QDialog(parent)
    , m_shell(shell)
    , m_itemNo(itemNo)
    , m_movements(std::make_unique<DataSet>())
{
    using namespace OrderHistoryTexts;
    setObjectName(QStringLiteral("orderMovementsWindow"));
    setWindowTitle(uiText(MovementsCaption));
    setAccessibleName(uiText(MovementsCaption));
    // The qualified name is needed here: inside a member function an unqualified fitToScreen would
    // find the member of the same name, not the free function that keeps the text-based size
    // within the screen.
    Mervak::fitToScreen(this, textSize(this, 180, 44));

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_movementsGrid = new DataGrid(this);
    m_movementsGrid->setObjectName(QStringLiteral("movementsGrid"));
    m_movementsGrid->setAccessibleName(uiText(MovementsCaption));
    m_movementsGrid->setColumns(orderMovementColumns());
    rememberGridLayout(m_movementsGrid, QStringLiteral("orderMovements/movementsGrid"));
    m_movementsGrid->setRowHeight(40);
    m_movementsGrid->setFilterButtons(true);
    m_movementsGrid->setIncrementalSearch(true);
    m_movementsGrid->setFooterVisible(true);
    // The footer counts rows in the order date column and sums the ordered quantity and the
    // remaining balance.
    m_movementsGrid->setFooterSummaries(
        {{.column = OrderLineField::OrderDate, .kind = SummaryKind::Count},
         {.column = OrderLineField::Quantity, .kind = SummaryKind::Sum},
         {.column = OrderLineField::Balance, .kind = SummaryKind::Sum}});
    // Stock number 0 means every item, so that case gets the general "no movements" text. Any
    // other number gets the per-item text.
    m_movementsGrid->setEmptyText(uiText(itemNo != 0 ? NoItemMovements : NoMovements));
    m_movementsGrid->setDataSet(m_movements.get());
    layout->addWidget(m_movementsGrid, 1);

    auto buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    m_excelButton = buttons->addButton(uiText(ExcelButton), QDialogButtonBox::ActionRole);
    m_excelButton->setObjectName(QStringLiteral("excelButton"));
    m_closeButton = buttons->addButton(uiText(CloseButton), QDialogButtonBox::RejectRole);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    // With autoDefault off, neither button becomes the dialog's default. So Enter in the grid
    // neither closes the window nor starts an export.
    for (QPushButton *b : {m_excelButton, m_closeButton}) {
        b->setAccessibleName(b->text());
        b->setMinimumSize(150, 40);
        b->setAutoDefault(false);
    }
    layout->addWidget(buttons);
    // The close click is wired straight to accept. The box's rejected signal, which its RejectRole
    // would raise, is not connected here.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_excelButton, &QPushButton::clicked, this, [this] { saveToExcel(); });
}

OrderMovementsWindow::~OrderMovementsWindow() = default;

// Types 1 and 2 show the on-hand column and offer it in the column choice. Type 3 hides the status
// column and withdraws it from the choice. Any other value leaves the columns as setColumns made
// them.
void OrderMovementsWindow::applySessionType(int type)
{
    if (type == 1 || type == 2) {
        m_movementsGrid->setColumnShown(OrderLineField::OnHand, true);
        m_movementsGrid->setColumnOffered(OrderLineField::OnHand, true);
    } else if (type == 3) {
        m_movementsGrid->setColumnShown(OrderLineField::Status, false);
        m_movementsGrid->setColumnOffered(OrderLineField::Status, false);
    }
}

void OrderMovementsWindow::loadMovements()
{
    // The stock number is copied into a local so that the background lambda captures a plain int
    // and never touches this.
    const int itemNo = m_itemNo;
    loadInBackground(
        m_shell, this,
        [itemNo](const BackgroundCall &call) {
            // The server call and applyMoneyFormat fill a fresh DataSet. m_movements is only
            // changed in the finish lambda, on this object.
            auto rows = std::make_unique<DataSet>();
            RemoteCall::runDirect(call.connection, nullptr,
                                  [&](ServerMethodsClient &client, SessionCopy &) {
                                      // The session's customer number together with the stock
                                      // number; 0 asks for the lines of every item.
                                      client.TumSiparislerVer(call.session.CARINO(), itemNo,
                                                              rows.get());
                                      applyMoneyFormat(*rows);
                                  });
            return rows;
        },
        [this](std::optional<std::unique_ptr<DataSet>> rows) {
            // An empty optional means the call failed. The previous rows stay and movementsLoaded
            // reports false.
            if (rows) {
                // Controls are switched off around takeContent, so the grid refreshes once for the
                // whole swap and not once per row.
                m_movements->disableControls();
                m_movements->takeContent(**rows);
                m_movements->enableControls();
            }
            Q_EMIT movementsLoaded(rows.has_value());
        });
}

// Fills the primary screen's free area, leaving 50 px at the left, top and right and 100 px at the
// bottom. For example, a 1920x1040 area gives 1820x890 at (50,50). Without a primary screen
// nothing changes.
void OrderMovementsWindow::fitToScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 150);
    }
}

void OrderMovementsWindow::saveToExcel()
{
    // The Excel button's own text doubles as the caption handed to the export.
    saveGridToExcel(this, *m_movementsGrid, uiText(OrderHistoryTexts::ExcelButton));
}

} // namespace Mervak
