// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/orderdetaildialog.h"

#include "appcore/backgroundload.h"
#include "appcore/shellwindow.h"
#include "appcore/usersettings.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "orders/orderfooterpanel.h"
#include "orders/orderhistorycolumns.h"
#include "orders/orderhistorytexts.h"
#include "orders/reorder.h"
#include "remote/dataset.h"
#include "widgets/datagrid.h"
#include "widgets/excelexport.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Mervak {

// Builds the grid over the dialog's own empty DataSet, then the footer panel and the buttons.
// Nothing is loaded here. m_lines keeps the same object for the dialog's life, so the grid bound
// to it at setDataSet shows each later load without being bound again.
OrderDetailDialog::OrderDetailDialog(ShellWindow &shell, ItemEntry *itemEntry, QWidget *parent)
    : QDialog(parent)
    , m_shell(shell)
    , m_itemEntry(itemEntry)
    , m_lines(std::make_unique<DataSet>())
{
    using namespace OrderHistoryTexts;
    setObjectName(QStringLiteral("orderDetailDialog"));
    setWindowTitle(uiText(OrderDetailCaption));
    setDialogFrame(this);
    setAccessibleName(uiText(OrderDetailCaption));
    fitToScreen(this, textSize(this, 180, 40));

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    m_linesGrid = new DataGrid(this);
    m_linesGrid->setObjectName(QStringLiteral("linesGrid"));
    m_linesGrid->setAccessibleName(uiText(OrderDetailCaption));
    m_linesGrid->setColumns(orderLineColumns());
    rememberGridLayout(m_linesGrid, QStringLiteral("orderDetail/linesGrid"));
    m_linesGrid->setRowHeight(40);
    m_linesGrid->setHeaderHeight(40);
    m_linesGrid->setFilterButtons(true);
    m_linesGrid->setIncrementalSearch(true);
    m_linesGrid->setFooterVisible(true);
    // The footer line shows a count on the order date column, which is one per line, and sums on
    // quantity and on the remaining balance. All three fields are shown columns in
    // orderLineColumns.
    m_linesGrid->setFooterSummaries(
        {{.column = OrderLineField::OrderDate, .kind = SummaryKind::Count},
         {.column = OrderLineField::Quantity, .kind = SummaryKind::Sum},
         {.column = OrderLineField::Balance, .kind = SummaryKind::Sum}});
    m_linesGrid->setDataSet(m_lines.get());
    layout->addWidget(m_linesGrid, 1);

    auto bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_footerPanel = new OrderFooterPanel(this);
    bottom->addWidget(m_footerPanel, 1);

    auto buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    m_reorderButton = new QPushButton(uiText(ReorderButton), this);
    m_reorderButton->setObjectName(QStringLiteral("reorderButton"));
    m_excelButton = new QPushButton(uiText(ExcelButton), this);
    m_excelButton->setObjectName(QStringLiteral("excelButton"));
    m_closeButton = new QPushButton(uiText(CloseButton), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    // autoDefault is turned off on each button. Otherwise QDialog would treat one of them as
    // default, and Enter pressed in the grid would click it.
    for (QPushButton *b : {m_reorderButton, m_excelButton, m_closeButton}) {
        b->setAccessibleName(b->text());
        b->setMinimumSize(150, 40);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    // The reorder button shows only when an ItemEntry was given. reorder() checks the pointer
    // again because it is public.
    m_reorderButton->setVisible(m_itemEntry != nullptr);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);

    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_excelButton, &QPushButton::clicked, this, [this] { saveToExcel(); });
    connect(m_reorderButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { reorder(); }); });
    // Every resize of the grid spreads the columns again.
    connect(m_linesGrid, &DataGrid::resized, this, [this] { layoutColumns(); });
}

OrderDetailDialog::~OrderDetailDialog() = default;

void OrderDetailDialog::loadOrder(int orderNo)
{
    // Set at once rather than when the load finishes, so orderNo() gives the requested order while
    // loading and after a failed load.
    m_orderNo = orderNo;
    struct Loaded
    {
        std::unique_ptr<DataSet> lines = std::make_unique<DataSet>();
        TSiparisDipAyrinti footer;
        bool linesLoaded = false;
    };
    // The worker lambda makes two remote calls, first the lines into a fresh DataSet and then the
    // footer. The second lambda receives the whole Loaded value, or an empty optional.
    loadInBackground(
        m_shell, this,
        [orderNo](const BackgroundCall &call) {
            Loaded loaded;
            const int customerNo = call.session.CARINO();
            // A connection that cannot be opened is reported by the check; the dialog then
            // opens with what could be loaded.
            loaded.linesLoaded = RemoteCall::run(call.connection, nullptr, 1,
                                                 [&](ServerMethodsClient &client, SessionCopy &) {
                                                     client.SiparisAyrintisi2(customerNo, orderNo,
                                                                              loaded.lines.get());
                                                     // Money columns are formatted on the worker's own
                                                     // set, before the content reaches m_lines.
                                                     applyMoneyFormat(*loaded.lines);
                                                 });
            // Runs whether or not the lines call succeeded. Its result is not checked, so a footer
            // that did not arrive leaves loaded.footer default-constructed.
            RemoteCall::run(call.connection, nullptr, 1,
                            [&](ServerMethodsClient &client, SessionCopy &) {
                                // Customer 0: the order is found by its number alone.
                                if (const auto dip = client.SiparisAytintisiDip(0, orderNo))
                                    loaded.footer.copyFrom(*dip);
                            });
            return loaded;
        },
        [this](std::optional<Loaded> loaded) {
            // An empty result emits orderLoaded(false) and leaves both m_lines and m_footer
            // untouched.
            if (!loaded) {
                Q_EMIT orderLoaded(false);
                return;
            }
            // Lines are taken over only when their call succeeded; otherwise the previous content
            // stays. The footer below is replaced in both cases.
            if (loaded->linesLoaded) {
                m_lines->disableControls();
                m_lines->takeContent(*loaded->lines);
                m_lines->enableControls();
            }
            m_footer.copyFrom(loaded->footer);
            Q_EMIT orderLoaded(true);
        });
}

void OrderDetailDialog::setFooter(const TSiparisDipAyrinti &footer)
{
    m_footer.copyFrom(footer);
}

// Meant to follow a finished load. The totals are summed from whatever m_lines holds at this
// moment, and m_footer is shown with the seller note included.
OrderTotals OrderDetailDialog::showOrder()
{
    const OrderTotals totals = sumOrderTotals(*m_lines);
    m_footerPanel->showTotals(totals);
    m_footerPanel->showFooter(m_footer, true);
    // Leaves 50 px free on the left, top and right and 100 px at the bottom of the available area.
    // For example, an area at (0,0) of 1920×1040 gives x 50, y 50, width 1820 and height 890.
    // Without a primary screen the size stays as it was.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 150);
    }
    return totals;
}

void OrderDetailDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The columns are laid out here because the grid has its real width only once the dialog is
    // shown. Focus goes to the grid so typing starts the incremental search at once.
    layoutColumns();
    m_linesGrid->setFocus();
}

void OrderDetailDialog::layoutColumns()
{
    // The visible columns share the grid's width by weight, whatever the screen.
    m_linesGrid->beginUpdate();
    m_linesGrid->layoutByWeights();
    m_linesGrid->endUpdate();
}

void OrderDetailDialog::saveToExcel()
{
    saveGridToExcel(this, *m_linesGrid, uiText(OrderHistoryTexts::ExcelButton));
}

void OrderDetailDialog::reorder()
{
    // Does nothing without an ItemEntry, with no lines, or while the button is disabled. The
    // button is disabled from the confirmation below until the callback of that round enables it
    // again.
    if (!m_itemEntry || m_lines->rowCount() == 0 || !m_reorderButton->isEnabled())
        return;
    if (showMessageDialog(uiText(OrderHistoryTexts::ReorderQuestion), MessageConfirmation,
                          YesNoButtons, ButtonYes)
        != ResultYes)
        return;
    // One round at a time: a second click would read the basket before the first is in.
    m_reorderButton->setEnabled(false);
    // The callback may run after the dialog is destroyed. The QPointer is null then, and only the
    // button and signal steps are skipped.
    const QPointer<OrderDetailDialog> self(this);
    const std::shared_ptr<WorkProgress> lookup = WorkProgress::create();
    // Listeners get the progress object before reorderLines starts, so they can follow the item
    // lookups from the first one.
    Q_EMIT reorderStarted(lookup.get());
    reorderLines(
        m_shell, *m_itemEntry, *m_lines,
        [self](const std::optional<ReorderSummary> &summary) {
            // Shown also when the dialog was closed meanwhile: the basket did change.
            if (summary)
                showMessageDialog(reorderSummaryText(*summary),
                                  summary->isEmpty() || summary->connectionLost()
                                      ? MessageWarning
                                      : MessageInformation,
                                  OkButtonOnly, ButtonOk);
            if (!self)
                return;
            self->m_reorderButton->setEnabled(true);
            Q_EMIT self->reorderFinished();
        },
        lookup);
}

} // namespace Mervak
