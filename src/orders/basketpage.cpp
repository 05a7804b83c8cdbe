// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/basketpage.h"

#include "appcore/appstyle.h"
#include "appcore/backgroundload.h"
#include "appcore/busyindicator.h"
#include "appcore/pagecontrol.h"
#include "appcore/shellwindow.h"
#include "appcore/tabload.h"
#include "appcore/usersettings.h"
#include "catalogue/itementry.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "orders/orderconfirmationdialog.h"
#include "orders/orderstexts.h"
#include "orders/quickorderdialog.h"
#include "orders/quickordertexts.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "widgets/datagrid.h"
#include "widgets/excelexport.h"
#include "widgets/gridview.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Mervak {

namespace {

// The basket grid, every column keyed by the data-set field it shows ("SEC", "KALAN").
QList<GridColumn> basketColumns()
{
    using enum ColumnKind;
    // Each entry is keyed by its data-set field; members left unset keep GridColumn's defaults.
    // KDV is the only column that takes its caption from the field itself (fieldCaption) instead
    // of a caption given here.
    return {
        {.field = u"SEC"_s, .caption = u"Seç"_s, .offered = false, .kind = CheckBox, .width = 74},
        {.field = u"VERILISTARIHI"_s, .caption = u"Sipariş Tarihi"_s},
        {.field = u"SIRANO"_s, .weight = 0, .shown = false, .offered = false},
        {.field = u"SIPARISNO"_s, .caption = u"Sipariş No"_s, .weight = 0, .shown = false},
        {.field = u"CARINO"_s, .weight = 0, .shown = false, .offered = false},
        {.field = u"TARIH"_s, .caption = u"Tarih"_s, .shown = false},
        {.field = u"AKTAR"_s, .weight = 0, .shown = false, .offered = false},
        {.field = u"STOKNO"_s, .weight = 0, .shown = false, .offered = false},
        {.field = u"BARKOD"_s,
         .caption = u"Barkod"_s,
         .weight = 2,
         .kind = WrappedText,
         .width = 196},
        {.field = u"FINISHKOD"_s,
         .caption = u"FinishKod"_s,
         .weight = 2,
         .kind = WrappedText,
         .width = 169},
        {.field = u"OEMNO"_s, .caption = u"OEMNo"_s, .weight = 2, .kind = WrappedText, .width = 178},
        {.field = u"STOKADI"_s,
         .caption = u"Stok Açıklama"_s,
         .weight = 3,
         .kind = WrappedText,
         .width = 291},
        {.field = u"MIKTAR"_s, .caption = u"Miktar"_s},
        {.field = u"BIRIMFIYAT"_s, .caption = u"Birim Fiyat"_s},
        {.field = u"TUTAR"_s, .caption = u"Tutar"_s},
        {.field = u"INDIRIMYAZI"_s, .caption = u"İndirim Oran"_s, .weight = 2, .kind = CentredLabel},
        {.field = u"INDIRIMORANI1"_s,
         .caption = u"İndirim Oranı %"_s,
         .shown = false,
         .offered = false},
        {.field = u"INDIRIMORANI2"_s, .shown = false, .offered = false},
        {.field = u"INDIRIMORANI3"_s, .shown = false, .offered = false},
        {.field = u"INDIRIMTUTAR"_s, .caption = u"İndirim Tutar"_s, .shown = false, .offered = false},
        {.field = u"NETBIRIMFIYAT"_s, .caption = u"Net Fiyat"_s},
        {.field = u"KDV"_s, .fieldCaption = true},
        {.field = u"VERGITUTARI"_s, .caption = u"Vergi Tutarı"_s},
        {.field = u"NETTUTAR"_s, .caption = u"Net Tutar"_s},
        {.field = u"KUR"_s, .caption = u"Kur"_s, .shown = false, .width = 44},
        {.field = u"KURTL"_s, .shown = false, .offered = false},
        {.field = u"VERENIDNO"_s, .shown = false, .offered = false},
        {.field = u"SAAT"_s, .caption = u"Saat"_s, .shown = false},
        {.field = u"TESLIMID"_s, .shown = false, .offered = false},
        {.field = u"KARGOID"_s, .shown = false, .offered = false},
        {.field = u"ACIKLAMA"_s, .caption = u"Açıklama"_s, .shown = false},
        {.field = u"IDNO"_s, .shown = false, .offered = false},
        {.field = u"VERENSIRANO"_s, .shown = false, .offered = false},
        {.field = u"VEREN"_s, .caption = u"Veren"_s, .width = 133},
        {.field = u"CARIKOD"_s,
         .caption = u"Cari Kod"_s,
         .shown = false,
         .offered = false,
         .width = 204},
        {.field = u"CARIADI"_s,
         .caption = u"Cari Adı"_s,
         .shown = false,
         .offered = false,
         .width = 404},
        {.field = u"OEM1"_s, .shown = false, .width = 244},
        {.field = u"OEM2"_s, .shown = false, .width = 244},
        {.field = u"OEM3"_s, .shown = false, .width = 244},
        {.field = u"OEM4"_s, .shown = false, .width = 244},
        {.field = u"STOK_STOKNO"_s, .shown = false, .offered = false},
        {.field = u"URETICIKODU"_s, .shown = false, .offered = false, .width = 404},
        {.field = u"DIGERADI"_s, .shown = false, .width = 404},
        {.field = u"DPKOD"_s, .shown = false, .width = 404},
        {.field = u"MARKA"_s, .caption = u"Marka"_s, .shown = false, .width = 404},
        {.field = u"MODEL"_s, .caption = u"Model"_s, .shown = false, .width = 404},
        {.field = u"ANAGRUP"_s, .caption = u"Ana Grup"_s, .shown = false, .width = 404},
        {.field = u"OZELKOD"_s, .caption = u"Özel Kod"_s, .shown = false, .width = 204},
        {.field = u"PKOD"_s, .shown = false, .width = 404},
        {.field = u"DURUM"_s, .caption = u"Durum"_s, .kind = StatusPicture, .width = 74},
        {.field = u"KALAN"_s, .caption = u"Kalan"_s, .shown = false, .offered = false, .width = 74},
        {.field = u"INDIRIMORANI4"_s, .weight = 0, .shown = false},
    };
}

// Builds the right-aligned caption beside a total. The grand caption gets size 16 and the others
// 14, and the third argument to resizedFont is true for every caption.
QLabel *totalCaption(const char *utf8, QWidget *parent, bool grand = false)
{
    auto label = new QLabel(uiText(utf8), parent);
    // Unlike totalValue, the flag passed to resizedFont here does not depend on grand.
    label->setFont(resizedFont(label->font(), grand ? 16 : 14, true));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A total's value, read out under its caption's words.
QLabel *totalValue(const char *name, const char *caption, QWidget *parent, bool grand = false)
{
    // The label starts empty; computeBasketTotals writes the formatted amount into it.
    auto label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Only the grand total passes true as resizedFont's third argument, so it stands out from the
    // other four values.
    label->setFont(resizedFont(label->font(), grand ? 16 : 14, grand));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A minimum width of 140 holds each value column steady as the amounts change length.
    label->setMinimumWidth(140);
    // chopped(1) drops the caption's final character, so a screen reader announces the value under
    // the caption's words without that last mark.
    label->setAccessibleName(uiText(caption).chopped(1));
    return label;
}

} // namespace

// The order of the build steps matters. buildMenu hangs the menu on m_basketGrid, setUpKeyboard
// and connectSignals use buttons made by the bar builders, and buildLoad binds the grid and data
// set made before it.
BasketPage::BasketPage(ShellWindow &shell, ItemEntry &itemEntry, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_itemEntry(itemEntry)
{
    setObjectName(QStringLiteral("basketPage"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // The data set is created before buildGrid and buildLoad, which both hand basket() on to what
    // they build.
    m_basket = new DataSet(this);
    m_basket->setObjectName(QStringLiteral("basket"));
    buildGrid(layout);
    buildSelectionBar(layout);
    buildTotalsBar(layout);
    setUpKeyboard();
    buildMenu();
    connectSignals();
    buildLoad();

    // Fills the five total labels before the first load has run, so they never show blank.
    computeBasketTotals();
    // The shell's current column switches are applied after setColumns, so they act on the full
    // column list.
    applyColumnSwitches(m_shell.columnSwitches());
}

void BasketPage::buildGrid(QVBoxLayout *layout)
{
    m_basketGrid = new DataGrid(this);
    m_basketGrid->setObjectName(QStringLiteral("basketGrid"));
    m_basketGrid->setAccessibleName(uiText(OrdersTexts::BasketTitle));
    m_basketGrid->view()->setAccessibleName(uiText(OrdersTexts::BasketTitle));
    m_basketGrid->setColumns(basketColumns());
    rememberGridLayout(m_basketGrid, QStringLiteral("basket/basketGrid"));
    m_basketGrid->setRowHeight(60);
    m_basketGrid->setHeaderHeight(40);
    m_basketGrid->setFilterButtons(true);
    m_basketGrid->setIncrementalSearch(true);
    m_basketGrid->setFooterVisible(true);
    // The footer summaries run over every row of the grid: a count of order dates and sums of
    // quantity and net amount.
    m_basketGrid->setFooterSummaries({{.column = BasketField::OrderDate, .kind = SummaryKind::Count},
                                      {.column = BasketField::Quantity, .kind = SummaryKind::Sum},
                                      {.column = BasketField::NetAmount,
                                       .kind = SummaryKind::Sum,
                                       .label = uiText(OrdersTexts::AllLinesLabel)}});
    m_basketGrid->setDataSet(basket());
    // Stretch factor 1 gives the grid all spare height; the two bars below keep their natural
    // height.
    layout->addWidget(m_basketGrid, 1);
}

void BasketPage::buildSelectionBar(QVBoxLayout *layout)
{
    // Selection bar with the overdue-balance warning.
    auto selectionBar = new QFrame(this);
    selectionBar->setObjectName(QStringLiteral("selectionBar"));
    auto sec = new QHBoxLayout(selectionBar);
    sec->setContentsMargins(2, 2, 2, 2);
    sec->setSpacing(6);
    m_selectAllButton = new QPushButton(uiText(OrdersTexts::SelectAllButton), selectionBar);
    m_selectAllButton->setObjectName(QStringLiteral("selectAllButton"));
    m_clearSelectionButton = new QPushButton(uiText(OrdersTexts::ClearSelectionButton),
                                             selectionBar);
    m_clearSelectionButton->setObjectName(QStringLiteral("clearSelectionButton"));
    m_quickOrderButton = new QPushButton(uiText(QuickOrderTexts::OpenButton), selectionBar);
    m_quickOrderButton->setObjectName(QStringLiteral("quickOrderButton"));
    for (QPushButton *b : {m_selectAllButton, m_clearSelectionButton, m_quickOrderButton}) {
        b->setMinimumSize(140, 30);
        sec->addWidget(b);
    }
    // The warning stays empty until checkOverdueBalance delivers text. Stretch 1 and word wrap let
    // a long warning take the rest of the row.
    m_overdueWarningLabel = new QLabel(selectionBar);
    m_overdueWarningLabel->setObjectName(QStringLiteral("overdueWarningLabel"));
    m_overdueWarningLabel->setAccessibleName(uiText(OrdersTexts::OverdueWarningName));
    m_overdueWarningLabel->setFont(resizedFont(m_overdueWarningLabel->font(), 16));
    m_overdueWarningLabel->setStyleSheet(QStringLiteral("color: #d01010;"));
    m_overdueWarningLabel->setWordWrap(true);
    m_overdueWarningLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sec->addWidget(m_overdueWarningLabel, 1);
    layout->addWidget(selectionBar);
}

void BasketPage::buildTotalsBar(QVBoxLayout *layout)
{
    // Totals and the two actions.
    auto bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("totalsBar"));
    auto bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(2, 0, 2, 2);
    bl->setSpacing(12);
    m_totalsGroup = new QGroupBox(uiText(OrdersTexts::MessageGroup), bottom);
    m_totalsGroup->setObjectName(QStringLiteral("totalsGroup"));
    auto totals = new QGridLayout(m_totalsGroup);
    totals->setContentsMargins(12, 6, 12, 6);
    totals->setHorizontalSpacing(10);
    totals->setVerticalSpacing(1);
    // The five value labels are made before the grid layout places them together with their
    // captions.
    m_grossTotalLabel = totalValue("grossTotalLabel", OrdersTexts::GrossCaption, m_totalsGroup);
    m_discountLabel = totalValue("discountLabel", OrdersTexts::DiscountCaption, m_totalsGroup);
    m_subtotalLabel = totalValue("subtotalLabel", OrdersTexts::SubtotalCaption, m_totalsGroup);
    m_taxLabel = totalValue("taxLabel", OrdersTexts::TaxCaption, m_totalsGroup);
    m_grandTotalLabel = totalValue("grandTotalLabel", OrdersTexts::GrandCaption, m_totalsGroup,
                                   true);
    // The totals add up the ticked lines only, the grid's footer all of them: said over both.
    m_checkedLinesLabel = new QLabel(uiText(OrdersTexts::CheckedLinesLabel), m_totalsGroup);
    m_checkedLinesLabel->setObjectName(QStringLiteral("checkedLinesLabel"));
    QFont note = m_checkedLinesLabel->font();
    note.setItalic(true);
    m_checkedLinesLabel->setFont(note);
    // Row 0 spans all four layout columns so the note sits over both pairs of totals.
    totals->addWidget(m_checkedLinesLabel, 0, 0, 1, 4, Qt::AlignLeft);
    // Two columns of totals side by side keep the block low.
    totals->addWidget(totalCaption(OrdersTexts::GrossCaption, m_totalsGroup), 1, 0);
    totals->addWidget(m_grossTotalLabel, 1, 1);
    totals->addWidget(totalCaption(OrdersTexts::DiscountCaption, m_totalsGroup), 2, 0);
    totals->addWidget(m_discountLabel, 2, 1);
    totals->addWidget(totalCaption(OrdersTexts::SubtotalCaption, m_totalsGroup), 3, 0);
    totals->addWidget(m_subtotalLabel, 3, 1);
    totals->addWidget(totalCaption(OrdersTexts::TaxCaption, m_totalsGroup), 1, 2);
    totals->addWidget(m_taxLabel, 1, 3);
    totals->addWidget(totalCaption(OrdersTexts::GrandCaption, m_totalsGroup, true), 2, 2, 2, 1);
    totals->addWidget(m_grandTotalLabel, 2, 3, 2, 1);
    // Column 2 holds the tax and grand captions; 150 pixels keeps the larger grand caption from
    // being squeezed.
    totals->setColumnMinimumWidth(2, 150);
    bl->addWidget(m_totalsGroup);
    // The stretch pushes the Excel and send buttons to the right edge.
    bl->addStretch(1);

    m_excelButton = new QPushButton(uiText(OrdersTexts::ExcelButton), bottom);
    m_excelButton->setObjectName(QStringLiteral("excelButton"));
    m_sendButton = new QPushButton(uiText(OrdersTexts::SendButton), bottom);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    m_excelButton->setFont(resizedFont(m_excelButton->font(), 15));
    m_sendButton->setFont(resizedFont(m_sendButton->font(), 18));
    m_excelButton->setMinimumSize(150, 56);
    m_sendButton->setMinimumSize(190, 56);
    // The selector names sendButton, so the style reaches only this button. The disabled colour
    // shows while setActionsEnabled(false) holds during loads and saves.
    m_sendButton->setStyleSheet(QStringLiteral(
        "QPushButton#sendButton { background: #6a358e; color: white; border-radius: 6px; }"
        "QPushButton#sendButton:hover { background: #7d45a3; }"
        "QPushButton#sendButton:disabled { background: #b8a7c8; }"));
    bl->addWidget(m_excelButton, 0, Qt::AlignVCenter);
    bl->addWidget(m_sendButton, 0, Qt::AlignVCenter);
    layout->addWidget(bottom);
}

void BasketPage::setUpKeyboard()
{
    // The buttons carry their captions as accessible names; the grid comes first.
    for (QPushButton *b : {m_selectAllButton, m_clearSelectionButton, m_quickOrderButton,
                           m_excelButton, m_sendButton}) {
        b->setAccessibleName(b->text());
        // StrongFocus lets each button take focus by both Tab and click, so the tab chain below
        // reaches all of them.
        b->setFocusPolicy(Qt::StrongFocus);
    }
    // The chain runs grid, select all, clear, quick order, Excel, send.
    setTabOrder(m_basketGrid, m_selectAllButton);
    setTabOrder(m_selectAllButton, m_clearSelectionButton);
    setTabOrder(m_clearSelectionButton, m_quickOrderButton);
    setTabOrder(m_quickOrderButton, m_excelButton);
    setTabOrder(m_excelButton, m_sendButton);

    m_sendOrderAction = new QAction(uiText(OrdersTexts::SendOrderEntry), this);
    m_sendOrderAction->setObjectName(QStringLiteral("sendOrderAction"));
    // Both the main Return key and the keypad Enter key, held with Ctrl, trigger the send.
    m_sendOrderAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // shortcut() returns only the first of the two sequences, so the tooltip names Ctrl+Return
    // alone.
    m_sendButton->setToolTip(m_sendButton->text() + QStringLiteral(" (")
                             + m_sendOrderAction->shortcut().toString(QKeySequence::NativeText)
                             + u')');
    // The shortcut goes through sendOrderWhenSettled, unlike the button, so a press during a load
    // waits until the basket has settled.
    connect(m_sendOrderAction, &QAction::triggered, this,
            [this] { runGuarded([this] { sendOrderWhenSettled(); }); });
}

void BasketPage::buildMenu()
{
    m_basketMenu = new QMenu(this);
    m_basketMenu->setObjectName(QStringLiteral("basketMenu"));
    m_editLineAction = m_basketMenu->addAction(uiText(OrdersTexts::ChangeLineEntry));
    m_editLineAction->setObjectName(QStringLiteral("editLineAction"));
    m_basketMenu->addSeparator();
    m_deleteLineAction = m_basketMenu->addAction(uiText(OrdersTexts::DeleteLineEntry));
    m_deleteLineAction->setObjectName(QStringLiteral("deleteLineAction"));
    m_basketMenu->addSeparator();
    m_deleteAllAction = m_basketMenu->addAction(uiText(OrdersTexts::DeleteAllEntry));
    m_deleteAllAction->setObjectName(QStringLiteral("deleteAllAction"));
    // The grid shows this menu as its context menu. setActionsEnabled disables the whole menu
    // while the basket is busy.
    m_basketGrid->setContextMenu(m_basketMenu);
}

void BasketPage::connectSignals()
{
    // Turns a member function pointer into a slot that runs the handler inside runGuarded.
    auto guarded = [this](void (BasketPage::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(m_editLineAction, &QAction::triggered, this, guarded(&BasketPage::editFocusedLine));
    connect(m_deleteLineAction, &QAction::triggered, this, guarded(&BasketPage::deleteFocusedLine));
    connect(m_deleteAllAction, &QAction::triggered, this, guarded(&BasketPage::deleteAllLines));
    connect(m_selectAllButton, &QPushButton::clicked, this, guarded(&BasketPage::selectAll));
    connect(m_clearSelectionButton, &QPushButton::clicked, this,
            guarded(&BasketPage::clearSelection));
    connect(m_excelButton, &QPushButton::clicked, this, guarded(&BasketPage::exportToExcel));
    connect(m_sendButton, &QPushButton::clicked, this, guarded(&BasketPage::sendOrder));
    // The quick-order button is the only connection here that calls its handler without
    // runGuarded.
    connect(m_quickOrderButton, &QPushButton::clicked, this, [this] { openQuickOrder(); });
    // Activating a row edits it; on the select column, editFocusedLine toggles the mark instead.
    connect(m_basketGrid, &DataGrid::rowActivated, this, guarded(&BasketPage::editFocusedLine));
    connect(m_basketGrid, &DataGrid::checkToggled, this,
            [this](const GridRow &row, const QString &, int wanted) {
                // The line number is read while the signal's row is at hand, so the deferred
                // lambda captures only plain ints.
                const int lineNo = readBasketLine(row).lineNo;
                runGuarded([this, lineNo, wanted] { setLineSelection(lineNo, wanted); });
            });
    connect(m_basketGrid, &DataGrid::resized, this, [this] {
        // A disabled grid skips the relayout; the next load's finish lays the columns out again.
        if (m_basketGrid->isEnabled())
            layoutBasketColumns();
    });
}

void BasketPage::buildLoad()
{
    m_load = new TabLoad(this);
    m_load->setBusyIndicator(m_shell.busyIndicator(BusyGif::Basket));
    m_load->setGrid(m_basketGrid);
    m_load->setDataSet(basket());
    // The connect-check of the basket load reports its own failure.
    m_load->setReportFailure(false);
    // An error of SepetVer2 reaches the default error display after the completion.
    m_load->setLoad(&m_shell.connection(), &m_shell.session(), [](const TabLoad::Context &context) {
        const bool opened = RemoteCall::run(
            context.connection, nullptr, 1,
            [&](ServerMethodsClient &client, SessionCopy &) {
                client.SepetVer2(context.session.CARINO(), &context.rows);
                applyMoneyFormat(context.rows);
            },
            RemoteCall::Use::Itself);
        return !opened;
    });
    m_load->setFinish([this](bool failed) {
        // A load counts as good only if it neither failed nor threw. loadBasket's waiters report
        // this flag.
        m_lastLoadOk = !failed && !m_load->lastLoadThrew();
        DataSet *ds = basket();
        // The count always follows the basket shown; a basket never loaded shows none.
        m_shell.setTabCaption(TabPage::Basket,
                              ds->isOpen() ? uiText(OrdersTexts::BasketCount).arg(ds->rowCount())
                                           : uiText(OrdersTexts::BasketTitle));
        // Totals and column widths are recomputed after every load, whatever its outcome.
        computeBasketTotals();
        layoutBasketColumns();
    });
    connect(m_load, &TabLoad::started, this, [this] { setActionsEnabled(false); });
    connect(m_load, &TabLoad::finished, this, [this](bool failed) {
        // While setAllSelections is saving, the actions stay disabled even after a load ends. Its
        // own completion enables them again.
        setActionsEnabled(!m_savingSelections);
        // The signal reports failure if the load failed or threw. Waiters run after it, once the
        // basket has settled.
        Q_EMIT basketLoaded(failed || !m_lastLoadOk);
        runSettledWaiters();
    });
}

BasketPage::~BasketPage() = default;

void BasketPage::applyColumnSwitches(const QList<ColumnSwitch> &switches)
{
    // The Mervak:: qualifier is needed because the member of the same name would otherwise hide
    // the free function.
    Mervak::applyColumnSwitches(*m_basketGrid, TabPage::Basket, switches);
}

void BasketPage::setActionsEnabled(bool on)
{
    // While a load fills the basket, or the marks are being saved, nothing may walk or
    // change it.
    for (QWidget *w :
         {static_cast<QWidget *>(m_sendButton), static_cast<QWidget *>(m_selectAllButton),
          static_cast<QWidget *>(m_clearSelectionButton)})
        w->setEnabled(on);
    // Disabling the menu blocks edit, delete-line and delete-all together. Excel and quick order
    // stay enabled.
    m_basketMenu->setEnabled(on);
}

bool BasketPage::isSettled() const
{
    // A load that is queued behind the running one also counts as unsettled.
    return !m_load->isRunning() && !m_load->isQueued();
}

void BasketPage::runSettledWaiters()
{
    // A queued follow-up load is still to come: the basket has not settled yet.
    if (!isSettled())
        return;
    // The list is emptied before any waiter runs. A waiter that registers another one adds it to
    // the fresh list, not to the one being walked.
    const QList<SettledWaiter> waiters = std::exchange(m_settledWaiters, {});
    for (const SettledWaiter &w : waiters) {
        // A waiter given a context whose object has since been destroyed is dropped. Waiters
        // registered without a context always run.
        if (w.hasContext && w.context.isNull())
            continue;
        runGuarded(w.run);
    }
}

void BasketPage::whenBasketSettled(QObject *context, std::function<void(DataSet *basket)> then)
{
    auto run = [this, then = std::move(then)] {
        // An empty function is accepted and does nothing.
        if (then)
            then(basket());
    };
    // When the basket has already settled, the callback runs at once, inside this call.
    if (isSettled()) {
        run();
        return;
    }
    m_settledWaiters.append({context, context != nullptr, std::move(run)});
}

void BasketPage::loadBasket(QObject *context, std::function<void(bool loaded)> then)
{
    // The waiter is queued after the trigger. If no load starts, the call below runs it at once,
    // and then receives m_lastLoadOk as the last finished load left it.
    startBasketLoad();
    if (!then)
        return;
    m_settledWaiters.append(
        {context, context != nullptr, [this, then = std::move(then)] { then(m_lastLoadOk); }});
    // A load that could not even start has settled already.
    runSettledWaiters();
}

void BasketPage::startBasketLoad()
{
    m_load->trigger();
}

void BasketPage::refresh()
{
    // The old warning is cleared first, so it never stays on screen while the new check runs.
    m_overdueWarningLabel->clear();
    checkOverdueBalance();
    startBasketLoad();
}

void BasketPage::checkOverdueBalance()
{
    // Each check takes a new run number. Only the completion whose number is still current writes
    // the label.
    const int run = ++m_warningRun;
    loadInBackground(
        m_shell, this,
        [](const BackgroundCall &call) {
            // Quiet: no connection or an error of the call leaves the label blank.
            QString text;
            try {
                RemoteCall::run(
                    call.connection, nullptr, 0,
                    [&](ServerMethodsClient &client, SessionCopy &) {
                        // The call runs on a background connection; its text becomes the warning
                        // as it stands, and an empty result leaves the label blank.
                        text = client.CariVadeGunGecmismiBul(call.session.CARINO());
                    },
                    RemoteCall::Use::Itself);
            } catch (...) {
                text.clear();
            }
            return text;
        },
        [this, run](std::optional<QString> text) {
            // A later show of the tab has started its own check; its text wins.
            if (run == m_warningRun)
                m_overdueWarningLabel->setText(text.value_or(QString()));
            // The signal fires on every completion, including stale ones whose text was discarded.
            Q_EMIT warningChecked();
        },
        LoadBusy::Quiet);
}

BasketTotals BasketPage::computeBasketTotals()
{
    DataSet *ds = basket();
    // A null data set gives default-constructed totals, which are formatted like any others.
    const BasketTotals t = ds ? sumBasketTotals(*ds) : BasketTotals();
    const QString format = QString::fromLatin1(MoneyFormat);
    m_grossTotalLabel->setText(formatFloat(format, t.gross));
    m_discountLabel->setText(formatFloat(format, t.discount));
    m_taxLabel->setText(formatFloat(format, t.tax));
    m_subtotalLabel->setText(formatFloat(format, t.subtotal));
    m_grandTotalLabel->setText(formatFloat(format, t.grand));
    return t;
}

void BasketPage::layoutBasketColumns()
{
    m_basketGrid->beginUpdate();
    // A window at least WideWindowWidth wide spreads the columns by their weights; a narrower one
    // fits each column to its content.
    if (m_shell.window()->width() >= WideWindowWidth)
        m_basketGrid->layoutByWeights();
    else
        m_basketGrid->bestFit();
    m_basketGrid->endUpdate();
}

bool BasketPage::isSelectColumn(const GridRow &row) const
{
    // A negative index means the row's column is not among the grid's columns, so it cannot be the
    // select column.
    const int c = m_basketGrid->columnIndex(row.column());
    return c >= 0
           && m_basketGrid->columns().at(c).caption == uiText(OrdersTexts::SelectColumnCaption);
}

void BasketPage::editFocusedLine()
{
    const GridRow row = m_basketGrid->focusedRow();
    // Editing is refused while a load runs or the marks are being saved, because the data set is
    // being refilled or rewritten.
    if (!row.isValid() || m_load->isRunning() || m_savingSelections)
        return;
    const BasketLine line = readBasketLine(row);
    // locate also moves the data set's current row to this line, which the toggle relies on.
    if (!basket()->locate(BasketField::LineNo, line.lineNo))
        return;
    if (isSelectColumn(row)) {
        // Only 0 becomes 1; any other stored value, say 2, becomes 0.
        setLineSelection(line.lineNo, line.selected == 0 ? 1 : 0);
        return;
    }
    m_itemEntry.editBasketLine(line.lineNo);
}

void BasketPage::setLineSelection(int lineNo, int selected)
{
    DataSet *ds = basket();
    if (m_load->isRunning() || m_savingSelections || !ds->isOpen()
        || !ds->locate(BasketField::LineNo, lineNo))
        return;
    // The old mark is kept so the local change can be rolled back if the server does not store the
    // new one.
    const int was = int(ds->fieldValue(BasketField::Selected).toInt());
    ds->edit();
    ds->setFieldValue(BasketField::Selected, selected);
    ds->post();
    // The save is synchronous, on the shell's connection, while the page waits.
    const SelectionSaved saved = saveLineSelection(lineNo, selected);
    if (saved != SelectionSaved::Saved) {
        // The server did not keep the mark: do not show it.
        if (ds->locate(BasketField::LineNo, lineNo)) {
            ds->edit();
            ds->setFieldValue(BasketField::Selected, was);
            ds->post();
        }
        selectionFailed(saved);
        return;
    }
    // Totals follow the marked lines, so a stored mark changes them.
    computeBasketTotals();
}

void BasketPage::selectionFailed(SelectionSaved how)
{
    // A server that could not be reached has been reported by the connect-check already:
    // one message per action, and a reload would only repeat its attempts.
    if (how == SelectionSaved::NoConnection) {
        // Only the totals are recomputed here: no reload and no second message.
        computeBasketTotals();
        return;
    }
    const auto report = [](bool reloaded) {
        showMessageDialog(reloaded ? uiText(OrdersTexts::SelectionNotSaved)
                                   : uiText(OrdersTexts::SelectionNotSavedNoReload),
                          MessageWarning, OkButtonOnly, ButtonOk);
    };
    // A refused save reloads the basket, then reports, choosing the message by whether the reload
    // succeeded.
    loadBasket(this, [this, report](bool reloaded) {
        computeBasketTotals();
        report(reloaded);
    });
}

namespace {

// SepetSecimGuncelle for one line on a connection of its own (any thread).
BasketPage::SelectionSaved saveSelection(ServerConnection &connection, int lineNo, int selected)
{
    try {
        const bool connected = RemoteCall::run(
            connection, nullptr, 1,
            [&](ServerMethodsClient &client, SessionCopy &) {
                client.SepetSecimGuncelle(lineNo, selected);
            },
            RemoteCall::Use::Clone);
        // RemoteCall::run returning false means no connection was made. A RemoteError means the
        // server refused the call; any other exception propagates to the caller.
        return connected ? BasketPage::SelectionSaved::Saved
                         : BasketPage::SelectionSaved::NoConnection;
    } catch (const RemoteError &) {
        return BasketPage::SelectionSaved::Refused;
    }
}

} // namespace

BasketPage::SelectionSaved BasketPage::saveLineSelection(int lineNo, int selected)
{
    return saveSelection(m_shell.connection(), lineNo, selected);
}

void BasketPage::setAllSelections(int selected)
{
    DataSet *ds = basket();
    if (m_load->isRunning() || m_savingSelections || !ds->isOpen())
        return;
    const int siraField = ds->fieldIndex(BasketField::LineNo);
    if (ds->fieldIndex(BasketField::Selected) < 0 || siraField < 0 || ds->rowCount() == 0)
        return;
    QList<int> lines;
    // The line numbers are copied out before the worker starts, so the background code never reads
    // the data set.
    for (int row = 0; row < ds->rowCount(); ++row)
        lines << int(ds->intAt(row, siraField));

    // One call per line: on a worker, so that the window keeps painting and answering.
    m_savingSelections = true;
    setActionsEnabled(false);
    BusyIndicator *busy = m_shell.busyIndicator(BusyGif::Basket);
    // The shell may have no busy indicator for the basket, so it is null-checked before show and
    // hide.
    if (busy)
        busy->show();
    loadInBackground(
        m_shell, this,
        [lines, selected](const BackgroundCall &call) {
            // Stop at the first line the server did not take; the reload shows its state.
            for (int lineNo : lines) {
                const SelectionSaved saved = saveSelection(call.connection, lineNo, selected);
                if (saved != SelectionSaved::Saved)
                    return saved;
            }
            return SelectionSaved::Saved;
        },
        [this, busy](std::optional<SelectionSaved> outcome) {
            if (busy)
                busy->hide();
            m_savingSelections = false;
            setActionsEnabled(true);
            // An error of a line (shown next) leaves the lines saved before it: reloaded.
            const SelectionSaved saved = outcome.value_or(SelectionSaved::Saved);
            if (saved != SelectionSaved::Saved) {
                // After a failure, selectionsSaved is emitted at once, before selectionFailed's
                // reload has finished.
                selectionFailed(saved);
                Q_EMIT selectionsSaved();
                return;
            }
            // After a full save, the basket is reloaded. The search box is focused with its text
            // selected only if it exists and is enabled, and the signal is emitted last.
            loadBasket(this, [this](bool) {
                computeBasketTotals();
                QLineEdit *searchEdit = m_shell.searchEdit();
                if (searchEdit && searchEdit->isEnabled()) {
                    searchEdit->selectAll();
                    searchEdit->setFocus();
                }
                Q_EMIT selectionsSaved();
            });
        },
        LoadBusy::Quiet);
}

void BasketPage::selectAll()
{
    setAllSelections(1);
}

void BasketPage::clearSelection()
{
    setAllSelections(0);
}

void BasketPage::deleteFocusedLine()
{
    const GridRow row = m_basketGrid->focusedRow();
    // Deletion is ignored while a load runs; the grid row may not match the data set then.
    if (!row.isValid() || m_load->isRunning())
        return;
    const BasketLine line = readBasketLine(row);
    const int lineNo = line.lineNo;
    if (!basket()->locate(BasketField::LineNo, lineNo))
        return;
    // The description sent with the deletion joins barcode and stock name, e.g. barkod "A1" and
    // stokadi "Filtre" give "A1-Filtre".
    const QString aciklama = line.barkod + QLatin1Char('-') + line.stokadi;
    if (showMessageDialog(uiText(OrdersTexts::DeleteLineQuestion), MessageConfirmation,
                          YesNoButtons, ButtonNo)
        != ResultYes)
        return;
    // The session is passed as a copy to SepetSatirSil. If no connection could be made, run
    // returns false and the method stops silently.
    const bool deleted = RemoteCall::run(
        m_shell.connection(), &m_shell.session(), 1,
        [&](ServerMethodsClient &client, SessionCopy &copy) {
            client.SepetSatirSil(std::move(copy), lineNo, aciklama);
        },
        RemoteCall::Use::Itself);
    if (!deleted)
        return;
    // The confirmation appears only after the reload has finished, whatever that reload's outcome.
    loadBasket(this, [](bool) {
        showMessageDialog(uiText(OrdersTexts::LineDeleted), MessageInformation, OkButtonOnly,
                          ButtonOk);
    });
}

void BasketPage::deleteAllLines()
{
    DataSet *ds = basket();
    // An empty or closed basket asks nothing and sends nothing.
    if (m_load->isRunning() || !ds->isOpen() || ds->rowCount() == 0)
        return;
    if (showMessageDialog(uiText(OrdersTexts::DeleteAllQuestion), MessageConfirmation, YesNoButtons,
                          ButtonNo)
        != ResultYes)
        return;
    const bool deleted = RemoteCall::run(
        m_shell.connection(), &m_shell.session(), 1,
        [&](ServerMethodsClient &client, SessionCopy &copy) {
            client.SepetHepsiniSil(std::move(copy));
        },
        RemoteCall::Use::Itself);
    if (!deleted)
        return;
    // Unlike the single-line delete, the message comes before the reload starts.
    showMessageDialog(uiText(OrdersTexts::BasketDeleted), MessageInformation, OkButtonOnly,
                      ButtonOk);
    // Without a callback, loadBasket only triggers the load.
    loadBasket(this);
}

void BasketPage::exportToExcel()
{
    const QString file = askExcelFileName(this, uiText(OrdersTexts::ExcelButton));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    QString error;
    if (!m_basketGrid->exportToExcel(file, &error))
        showMessageDialog(error, MessageError, OkButtonOnly, ButtonOk);
}

void BasketPage::sendOrder()
{
    DataSet *ds = basket();
    // A running load and an empty selection both give the same "nothing to send" warning.
    if (m_load->isRunning() || !hasSelectedRows(*ds, BasketField::Selected)) {
        showMessageDialog(uiText(OrdersTexts::NothingToSend), MessageWarning, OkButtonOnly,
                          ButtonOk);
        return;
    }
    // The dialog gets the overdue warning and the grand total as the text already shown in their
    // labels.
    OrderConfirmationDialog dialog(m_shell.window(), m_shell.connection(),
                                   m_overdueWarningLabel->text(), m_shell.session(),
                                   m_grandTotalLabel->text());
    dialog.setWarning(m_overdueWarningLabel->text());
    // The signal fires before exec, so a receiver can reach the dialog while it is still hidden.
    Q_EMIT confirmationAboutToShow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const std::optional<int> orderNo = submitOrder(dialog.deliveryTypeId, dialog.cargoTypeId,
                                                       dialog.cargoCompanyId, dialog.notes())) {
        // The number lets the dealer find this order among the earlier ones.
        QString text = uiText(OrdersTexts::OrderSent);
        // submitOrder yields 0 when the reply has no siparisno, and then the number line is left
        // out.
        if (*orderNo > 0)
            text += u'\n' + uiText(OrdersTexts::OrderNumber).arg(*orderNo);
        showMessageDialog(text, MessageInformation, OkButtonOnly, ButtonOk);
        // A successful send reloads the basket so the ordered lines leave the view. A failed one
        // keeps the basket as it is.
        loadBasket(this);
    } else {
        showMessageDialog(uiText(OrdersTexts::OrderFailed), MessageError, OkButtonOnly, ButtonOk);
    }
}

void BasketPage::sendOrderWhenSettled()
{
    // A second shortcut press while one send is pending is ignored, so the send is never queued
    // twice.
    if (m_sendPending)
        return;
    m_sendPending = true;
    // The basket tab is brought to the front before waiting, so the dealer sees what will be sent.
    m_shell.pageControl()->setCurrentIndex(int(TabPage::Basket));
    whenBasketSettled(this, [this](DataSet *) {
        // Not inside the load's own completion: the confirmation waits in a loop of its own.
        QTimer::singleShot(0, this, [this] {
            m_sendPending = false;
            // The basket is checked again after the timer, because another load or a selection
            // save may have begun in between.
            if (isSettled() && !m_savingSelections)
                runGuarded([this] { sendOrder(); });
        });
    });
}

std::optional<int> BasketPage::submitOrder(int teslim, int kargo, int kargoFirma,
                                           const QString &aciklama)
{
    // The session supplies CARINO and Sirano, and it is also copied into the call.
    const TSonucBilgisi &session = m_shell.session();
    bool stored = false;
    int orderNo = 0;
    const bool sent = RemoteCall::run(
        m_shell.connection(), &session, 1,
        [&](ServerMethodsClient &client, SessionCopy &copy) {
            stored = client.SiparisKaydet(std::move(copy), session.CARINO(), teslim, kargo,
                                          aciklama, session.Sirano(), kargoFirma);
            // The order number is read from the SiparisKaydet reply's "siparisno" member; a
            // missing member gives 0.
            orderNo = int(
                client
                    .replyMember(*ServerMethods::find(QStringLiteral("SiparisKaydet")), "siparisno")
                    .value_or(0));
        },
        RemoteCall::Use::Itself);
    // The order counts as placed only if the connection worked and SiparisKaydet returned true.
    if (!sent || !stored)
        return std::nullopt;
    return orderNo;
}

QuickOrderDialog *BasketPage::openQuickOrder()
{
    // An open quick-order dialog is raised and activated rather than opening a second one.
    if (m_quickOrder) {
        m_quickOrder->raise();
        m_quickOrder->activateWindow();
        return m_quickOrder;
    }
    m_quickOrder = new QuickOrderDialog(m_shell, *this, m_shell.window());
    // The dialog deletes itself when closed.
    m_quickOrder->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks only the main window, not other top-level windows.
    m_quickOrder->setWindowModality(Qt::WindowModal);
    // open() returns at once, unlike the confirmation's exec in sendOrder.
    m_quickOrder->open();
    return m_quickOrder;
}

} // namespace Mervak
