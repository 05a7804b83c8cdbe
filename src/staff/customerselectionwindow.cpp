// SPDX-License-Identifier: LicenseRef-Mervak
#include "staff/customerselectionwindow.h"

#include "appcore/backgroundtask.h"
#include "appcore/pictures.h"
#include "appcore/shellwindow.h"
#include "appcore/usersettings.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/textrules.h"
#include "orders/orderbalanceswindow.h"
#include "orders/orderhistorycolumns.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "remote/serverconnection.h"
#include "staff/customerrows.h"
#include "staff/datedialog.h"
#include "staff/reportdownload.h"
#include "staff/staffcall.h"
#include "staff/staffcolumns.h"
#include "staff/stafftexts.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// Pattern handed to formatFloat for the balance in the details panel; the balance side text is
// appended after it.
const QString MoneyDisplay = QStringLiteral("#,###,##0.00");

// One state button of the panel. State 0 lists every customer through an empty search. States from
// 1 up are the codes passed to listCustomers and index m_stateButtons at state - 1. A null hint2
// means a one-line tooltip.
struct ButtonInfo
{
    int state; // 0: every customer
    const char *name;
    const char *title;
    const char *hint1;
    const char *hint2;
};
// Order here is the order of the buttons left to right. The states after 0 must stay consecutive
// from 1, because buildButtons stores each button at state - 1 and stateButton looks it up there.
const ButtonInfo Buttons[] = {
    {0, "allCustomersButton", "Tüm Cariler", StaffTexts::AllCustomersHint, nullptr},
    {1, "basketButton", "Sepeti Dolu", StaffTexts::BasketHint1, StaffTexts::BasketHint2},
    {2, "receivedButton", "Yeni Alınan", StaffTexts::ReceivedHint1, StaffTexts::ReceivedHint2},
    {3, "approvedButton", "Onaylanan", StaffTexts::ApprovedHint, nullptr},
    {4, "seenButton", "Görülen", StaffTexts::SeenHint, nullptr},
    {5, "partlyPreparedButton", "Eksik Hazırlanan", StaffTexts::PartlyPreparedHint, nullptr},
    {6, "preparedButton", "Hazırlanan", StaffTexts::PreparedHint, nullptr},
    {7, "shippedButton", "Sevk Edilen", StaffTexts::ShippedHint, nullptr},
};

} // namespace

// --- StateButton

StateButton::StateButton(const QString &title, QWidget *parent)
    : QPushButton(parent)
    , m_title(title)
{
    // 155 wide where there is room; narrower on a small screen rather than off its edge.
    setMinimumSize(100, 60);
    setMaximumSize(155, 60);
    // Fixed vertically, so the height stays 60 while the width moves between 100 and 155.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Enter must not press a state button: it belongs to the search box and the list.
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

// Asks for the maximum, so layouts give the full 155 whenever the row has room.
QSize StateButton::sizeHint() const
{
    return QSize(155, 60);
}

// Paints the style's button frame without its text, then the title and the count (the button's own
// text()). The title is bold and the count is large and gold in the lower half; with no count, the
// title is centred in the whole area. Example for 155 x 60: the inset area is 143 x 52, the title
// gets the top 26 pixels and the count the bottom 26.
void StateButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Otherwise the style would also draw the count as an ordinary centred label under the custom
    // text.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    const QRect area = rect().adjusted(6, 4, -6, -4);
    QFont titleFont = font();
    titleFont.setBold(true);
    p.setFont(titleFont);
    // Takes the disabled colour group for a disabled button, so the title greys out with the
    // frame.
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // An empty text means no count; writeBasketCount clears it when the basket holds fewer than
    // one.
    const bool hasCount = !text().isEmpty();
    const QRect titleRect = hasCount
                                ? QRect(area.left(), area.top(), area.width(), area.height() / 2)
                                : area;
    p.drawText(titleRect, Qt::AlignCenter | Qt::TextWordWrap, m_title);
    if (hasCount) {
        QFont countFont = font();
        countFont.setBold(true);
        countFont.setPixelSize(20);
        p.setFont(countFont);
        // Gold on the buttons' purple: the figure is what the eye looks for.
        p.setPen(QColor(255, 214, 90));
        p.drawText(QRect(area.left(), area.top() + area.height() / 2, area.width(),
                         area.height() / 2),
                   Qt::AlignCenter, text());
    }
}

// --- CustomerSelectionWindow

CustomerSelectionWindow::CustomerSelectionWindow(ShellWindow &shell, QWidget *parent)
    : QDialog(parent)
    , m_shell(shell)
    , m_customers(std::make_unique<DataSet>())
{
    using namespace StaffTexts;
    setObjectName(QStringLiteral("customerSelectionWindow"));
    setWindowTitle(uiText(SelectionCaption));
    setAccessibleName(uiText(SelectionCaption));
    setDialogFrame(this);
    // Only a starting size: showEvent sets the geometry from the screen each time the window
    // appears.
    fitToScreen(this, textSize(this, 171, 47));

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    // The order matters. buildSearchPanel creates m_searchEdit and the state buttons, and
    // buildListAndDetails creates m_grid, m_details and m_detailsHint. buildMenu needs m_grid, and
    // connectSignals needs every widget and action built.
    buildSearchPanel(layout);
    buildListAndDetails(layout);
    buildDialogButtons(layout);
    buildMenu();
    connectSignals();
    // An invalid row hides the empty details panel and shows the hint in its place.
    showDetails(GridRow());
    m_searchEdit->setFocus();
}

void CustomerSelectionWindow::buildSearchPanel(QVBoxLayout *layout)
{
    // The buttons of the lists by state over the search box.
    using namespace StaffTexts;
    auto top = new QFrame(this);
    top->setObjectName(QStringLiteral("buttonPanel"));
    auto topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    // buildButtons adds its row to top's layout, so topLayout must already be set on top.
    buildButtons(top);
    auto searchRow = new QHBoxLayout;
    auto searchIcon = new QLabel(top);
    searchIcon->setPixmap(Pictures::searchIcon(28));
    searchRow->addWidget(searchIcon);
    m_searchEdit = new QLineEdit(top);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setAccessibleName(uiText(SearchName));
    m_searchEdit->setPlaceholderText(QStringLiteral("Cari kodu veya adı yazıp Enter'a basın"));
    m_searchEdit->setMinimumWidth(300);
    m_searchEdit->setMaximumWidth(620);
    QFont searchFont(QStringLiteral("Tahoma"));
    searchFont.setPixelSize(20);
    m_searchEdit->setFont(searchFont);
    m_searchEdit->setStyleSheet(
        QStringLiteral("QLineEdit { color: black; background: rgb(246, 249, 251); }"));
    // The edit and the trailing stretch share the spare width; the edit stops growing at its 620
    // maximum.
    searchRow->addWidget(m_searchEdit, 1);
    searchRow->addStretch(1);
    topLayout->addLayout(searchRow);
    layout->addWidget(top);
}

void CustomerSelectionWindow::buildListAndDetails(QVBoxLayout *layout)
{
    // The customers on the left, the focused one's particulars on the right.
    using namespace StaffTexts;
    auto splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("customerSplitter"));
    m_grid = new DataGrid(splitter);
    m_grid->setObjectName(QStringLiteral("customersGrid"));
    m_grid->setAccessibleName(uiText(CustomersName));
    m_grid->setGridStyle(GridStyle::skin());
    // Only the grid line colour differs from the skin: the skin style is set, read back, changed
    // and set again.
    GridStyle style = m_grid->gridStyle();
    style.gridLine = QColor(143, 170, 220);
    m_grid->setGridStyle(style);
    m_grid->setGridLines(true);
    m_grid->setColumns(customerColumns());
    rememberGridLayout(m_grid, QStringLiteral("customerSelection/customersGrid"));
    m_grid->setIncrementalSearch(true);
    m_grid->setFooterVisible(true);
    // The footer counts the Code column, giving the number of customers listed.
    m_grid->setFooterSummaries({{.column = CustomerField::Code, .kind = SummaryKind::Count}});
    // The grid stays bound to this one DataSet; loadCustomers replaces its content, not the set
    // itself.
    m_grid->setDataSet(m_customers.get());
    splitter->addWidget(m_grid);
    auto right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("detailsArea"));
    right->setMinimumWidth(300);
    auto rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 0, 0, 0);
    // The panel and the hint share this column; showDetails keeps one of them visible at a time.
    rightLayout->addWidget(buildDetails());
    m_detailsHint
        = new QLabel(QStringLiteral(
                         "Listeden bir cari seçildiğinde bilgileri ve bakiyesi burada görünür."),
                     right);
    m_detailsHint->setObjectName(QStringLiteral("detailsHint"));
    m_detailsHint->setWordWrap(true);
    m_detailsHint->setAlignment(Qt::AlignCenter);
    m_detailsHint->setContentsMargins(12, 24, 12, 24);
    rightLayout->addWidget(m_detailsHint);
    rightLayout->addStretch(1);
    splitter->addWidget(right);
    // On resize the list takes all extra width and the details keep theirs; 800/380 are only the
    // starting sizes.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({800, 380});
    layout->addWidget(splitter, 1);
}

void CustomerSelectionWindow::buildDialogButtons(QVBoxLayout *layout)
{
    using namespace StaffTexts;
    auto bottom = new QDialogButtonBox(this);
    bottom->setObjectName(QStringLiteral("buttonBox"));
    // Not the accept role: the box would make "Seç" the default button, and Enter belongs
    // to the search box and the list.
    m_chooseButton = bottom->addButton(uiText(ChooseButton), QDialogButtonBox::ActionRole);
    m_chooseButton->setObjectName(QStringLiteral("chooseButton"));
    m_cancelButton = bottom->addButton(uiText(CancelButton), QDialogButtonBox::RejectRole);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Neither may become a default button that Enter would press.
    for (QPushButton *b : {m_chooseButton, m_cancelButton}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
        b->setMinimumSize(150, 40);
    }
    layout->addWidget(bottom);
}

void CustomerSelectionWindow::buildMenu()
{
    using namespace StaffTexts;
    // Context menu of the list. Every entry works on the focused row except the receivables, which
    // is built from the session.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("customersMenu"));
    m_summaryAction = m_menu->addAction(uiText(SummaryEntry));
    m_summaryAction->setObjectName(QStringLiteral("summaryAction"));
    m_menu->addSeparator();
    m_balancesAction = m_menu->addAction(uiText(BalancesEntry));
    m_balancesAction->setObjectName(QStringLiteral("balancesAction"));
    m_menu->addSeparator();
    m_salesTableAction = m_menu->addAction(uiText(SalesTableEntry));
    m_salesTableAction->setObjectName(QStringLiteral("salesTableAction"));
    m_receivablesAction = m_menu->addAction(uiText(ReceivablesEntry));
    m_receivablesAction->setObjectName(QStringLiteral("receivablesAction"));
    m_grid->setContextMenu(m_menu);
}

void CustomerSelectionWindow::connectSignals()
{
    // Wraps a parameterless member function so that it runs through runGuarded when the signal
    // fires.
    auto guarded = [this](void (CustomerSelectionWindow::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(m_summaryAction, &QAction::triggered, this,
            guarded(&CustomerSelectionWindow::showCustomerSummary));
    connect(m_balancesAction, &QAction::triggered, this,
            guarded(&CustomerSelectionWindow::showBalances));
    connect(m_salesTableAction, &QAction::triggered, this,
            guarded(&CustomerSelectionWindow::showSalesTable));
    connect(m_receivablesAction, &QAction::triggered, this,
            guarded(&CustomerSelectionWindow::showReceivables));
    connect(m_chooseButton, &QPushButton::clicked, this,
            guarded(&CustomerSelectionWindow::chooseCustomer));
    // "Vazgeç" only closes without a choice; what follows is the caller's (the login ends
    // the program, "Başka Cari Seç" keeps the session's customer).
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row chooses it, just as "Seç" does.
    connect(m_grid, &DataGrid::rowActivated, this,
            guarded(&CustomerSelectionWindow::chooseCustomer));
    // Not guarded: showDetails only fills labels from the row.
    connect(m_grid, &DataGrid::focusedRowChanged, this,
            [this](const GridRow &row) { showDetails(row); });
    connect(m_searchEdit, &QLineEdit::returnPressed, this,
            guarded(&CustomerSelectionWindow::searchEditKey));
    // Upper-case input, the way codes and names are written in the books.
    connect(m_searchEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The Turkish locale upper-cases i to İ. Unchanged text returns early, so the cursor and
        // the edit are left alone.
        const QString upper = QLocale(QLocale::Turkish).toUpper(text);
        if (upper == text)
            return;
        // setText moves the cursor to the end, so its place is restored, clamped in case
        // upper-casing changed the length. Example: "ali" with the cursor after "l" becomes "ALİ"
        // with the cursor still at 2.
        const int cursor = m_searchEdit->cursorPosition();
        m_searchEdit->setText(upper);
        m_searchEdit->setCursorPosition(qMin(cursor, int(upper.size())));
    });
}

// Defined here, where dataset.h is included, so m_customers is destroyed with DataSet complete.
CustomerSelectionWindow::~CustomerSelectionWindow() = default;

// Builds one StateButton per Buttons entry. The all-customers button runs listAllCustomers, and
// the others run listCustomers with their state and are kept for stateButton.
void CustomerSelectionWindow::buildButtons(QWidget *panel)
{
    auto row = new QHBoxLayout;
    row->setSpacing(6);
    for (const ButtonInfo &info : Buttons) {
        // The tooltip puts hint2 on a second line; the accessible description is the same text
        // with that line break removed.
        QString hint = uiText(info.hint1);
        if (info.hint2)
            hint += QStringLiteral("\r\n") + uiText(info.hint2);
        QPushButton *button;
        if (info.state == 0) {
            button = new StateButton(uiText(info.title), panel);
            connect(button, &QPushButton::clicked, this,
                    [this] { runGuarded([this] { listAllCustomers(); }); });
        } else {
            auto state = new StateButton(uiText(info.title), panel);
            button = state;
            // m_stateButtons must have room for every state from 1 up in Buttons.
            m_stateButtons[size_t(info.state - 1)] = state;
            // Copied into the lambda so each button keeps its own state.
            const int code = info.state;
            connect(button, &QPushButton::clicked, this,
                    [this, code] { runGuarded([this, code] { listCustomers(code); }); });
        }
        button->setObjectName(QString::fromLatin1(info.name));
        button->setToolTip(hint);
        button->setAccessibleName(uiText(info.title));
        button->setAccessibleDescription(QString(hint).replace(QStringLiteral("\r\n"), QString()));
        row->addWidget(button);
    }
    row->addStretch(1);
    // panel's layout must be a QVBoxLayout set before this call, as buildSearchPanel does.
    static_cast<QVBoxLayout *>(panel->layout())->addLayout(row);
}

// Builds the captioned labels of the details panel. value registers each label in m_detailLabels
// under its object name, and showDetails and detailText look the labels up by these same names.
// The second lines of address, district, phone and fax get rows without a caption, so they sit
// under the line above.
QWidget *CustomerSelectionWindow::buildDetails()
{
    m_details = new QGroupBox(uiText(StaffTexts::DetailsCaption), this);
    m_details->setObjectName(QStringLiteral("detailsPanel"));
    m_details->setAccessibleName(uiText(StaffTexts::DetailsCaption));
    auto form = new QFormLayout(m_details);
    form->setLabelAlignment(Qt::AlignRight);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(4);
    auto value = [this](const char *name) {
        auto label = new QLabel(m_details);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_detailLabels.insert(QString::fromLatin1(name), label);
        return label;
    };
    auto line = [this, form] {
        auto rule = new QFrame(m_details);
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        form->addRow(rule);
    };
    auto pair = [&](const char *caption, const char *name) {
        QLabel *label = value(name);
        label->setAccessibleName(uiText(caption));
        form->addRow(uiText(caption), label);
    };
    pair("CariKod:", "carikod");
    pair("Cari Adı:", "cariadi");
    pair("Yetkili:", "yetkili");
    line();
    pair("Özel Kod:", "ozelkod");
    pair("Ana Grup:", "anagrup");
    pair("Alt Grup:", "altgrup");
    line();
    pair("Adres:", "adres1");
    form->addRow(QString(), value("adres2"));
    form->addRow(QString(), value("ilce"));
    pair("Vergi D.:", "vergi");
    pair("Telefon:", "telefon1");
    form->addRow(QString(), value("telefon2"));
    pair("Fax:", "fax1");
    form->addRow(QString(), value("fax2"));
    pair("Gsm:", "gsm");
    pair("E-mail:", "email");
    line();
    pair("İndirim %:", "indirim");
    pair("Vade (Gün):", "vade");
    line();
    pair("Bakiye:", "bakiye");
    // The balance is right-aligned and bold, with room for at least 100 pixels of figures.
    QLabel *balance = m_detailLabels.value(QStringLiteral("bakiye"));
    balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    balance->setMinimumWidth(100);
    QFont bold = balance->font();
    bold.setBold(true);
    balance->setFont(bold);
    return m_details;
}

// Runs on every show: the geometry is reset each time, and headers are fitted only while the list
// is empty.
void CustomerSelectionWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The headers whole while the list is still empty.
    if (m_customers->rowCount() == 0)
        m_grid->bestFit();
    // Fills the primary screen's free area less 50 pixels on each side. Example: at 1920 x 1040
    // from (0, 0), the window is 1820 x 940 at (50, 50).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 100);
    }
}

// Returns nullptr for 0 (the all-customers button, which has no slot) and for anything past the
// stored buttons. Callers here use the result unchecked, so they pass only valid states.
StateButton *CustomerSelectionWindow::stateButton(int state) const
{
    if (state < 1 || state > int(m_stateButtons.size()))
        return nullptr;
    return m_stateButtons[size_t(state - 1)];
}

// Returns an empty text for a name no label was registered under.
QString CustomerSelectionWindow::detailText(const QString &name) const
{
    const QLabel *label = m_detailLabels.value(name);
    return label ? label->text() : QString();
}

// Asks the server for the basket count at once. A failed call leaves the button as it was. A count
// below 1 clears the text, so only the title is painted and the accessible name is the title
// alone; for 3 it is the title, a space and "3".
void CustomerSelectionWindow::writeBasketCount()
{
    int count = 0;
    if (!callStaffNow(m_shell.connection(), &m_shell.session(),
                      [&](ServerMethodsClient &client, SessionCopy &copy) {
                          count = client.SepetSayisi(std::move(copy));
                      }))
        return;
    StateButton *button = stateButton(InBasket);
    button->setText(count < 1 ? QString() : QString::number(count));
    button->setAccessibleName(button->title() + (count < 1 ? QString() : u' ' + button->text()));
}

// Reads the per-state counts in one call and writes them to their buttons, zeros included, unlike
// the basket.
void CustomerSelectionWindow::writeStateCounts()
{
    if (!callStaffNow(m_shell.connection(), &m_shell.session(),
                      [&](ServerMethodsClient &client, SessionCopy &copy) {
                          // When the call succeeds but gives no counts, m_counts keeps its
                          // previous values and the buttons are written from them.
                          if (const auto counts = client.TusSonuclariVer(std::move(copy)))
                              m_counts = *counts;
                      }))
        return;
    const std::pair<int, int> captions[] = {
        {Received, m_counts.Alindi()},     {Approved, m_counts.Onaylandi()},
        {Seen, m_counts.Goruldu()},        {PartlyPrepared, m_counts.ParcaliHazirlandi()},
        {Prepared, m_counts.Hazirlandi()}, {Shipped, m_counts.SevkEdildi()},
    };
    for (const auto &[state, count] : captions) {
        StateButton *button = stateButton(state);
        button->setText(QString::number(count));
        button->setAccessibleName(button->title() + u' ' + button->text());
    }
}

// Trims the text and turns each dotless ı into a plain i before it goes to the server.
QString CustomerSelectionWindow::searchTextToSend(const QString &typed)
{
    QString text = typed;
    text.replace(QChar(0x0131), u'i');
    return text.trimmed();
}

// Loads a list through fill into a new DataSet and formats its money fields inside the staff call.
// Each load takes the next request number, and only the newest successful answer reaches the grid.
// Example: a search becomes request 5 and a state list request 6; if 5 answers last, it is
// dropped. after and customersLoaded run for every answer, stale or failed too.
void CustomerSelectionWindow::loadCustomers(Fill fill, std::function<void()> after)
{
    const int request = ++m_request;
    ++m_loadsRunning;
    runStaffCall(
        m_shell, this,
        [fill = std::move(fill)](ServerMethodsClient &client, SessionCopy &copy) {
            auto rows = std::make_unique<DataSet>();
            fill(client, copy, *rows);
            applyMoneyFormat(*rows);
            return rows;
        },
        [this, request, after = std::move(after)](std::optional<std::unique_ptr<DataSet>> rows) {
            const bool ok = rows.has_value();
            // Counts down for every answer, whether it is applied or not.
            --m_loadsRunning;
            // A list asked for later replaces this one; a failed call leaves the list as it was.
            if (request == m_request && ok) {
                // Updates are held while the content changes, so the grid is refitted and redrawn
                // once.
                m_grid->beginUpdate();
                m_customers->disableControls();
                m_customers->takeContent(**rows);
                m_customers->enableControls();
                m_grid->bestFit();
                m_grid->endUpdate();
                // Focuses the first customer, then shows the focused row's details, or the hint
                // when nothing is focused.
                if (m_grid->rowCount() > 0)
                    m_grid->focusRow(m_grid->rows().front());
                showDetails(m_grid->focusedRow());
            }
            if (after)
                after();
            Q_EMIT customersLoaded(ok);
        });
}

void CustomerSelectionWindow::searchCustomers()
{
    // The prepared text goes to CariAra; an empty box sends an empty text.
    const QString text = searchTextToSend(m_searchEdit->text());
    loadCustomers([text](ServerMethodsClient &client, SessionCopy &copy, DataSet &rows) {
        client.CariAra(std::move(copy), text, &rows);
    });
}

void CustomerSelectionWindow::searchEditKey()
{
    searchCustomers();
    // Selecting the text lets the next typing replace the search at once.
    m_searchEdit->selectAll();
    m_searchEdit->setFocus();
}

void CustomerSelectionWindow::listAllCustomers()
{
    // Cleared first, so the search is sent with an empty text.
    m_searchEdit->clear();
    searchCustomers();
    m_searchEdit->selectAll();
    m_searchEdit->setFocus();
}

void CustomerSelectionWindow::listCustomers(int state)
{
    loadCustomers([state](ServerMethodsClient &client, SessionCopy &copy, DataSet &rows) {
        // The state code goes to CariSepetVer as it stands.
        client.CariSepetVer(std::move(copy), state, &rows);
    });
    // Only the basket list gives the search box the focus back.
    if (state == InBasket) {
        m_searchEdit->selectAll();
        m_searchEdit->setFocus();
    }
}

// Fills the labels from the row, or shows the hint for an invalid row. set does not check for
// null, so each name must be one registered in buildDetails.
void CustomerSelectionWindow::showDetails(const GridRow &row)
{
    if (!row.isValid()) {
        m_details->hide();
        m_detailsHint->show();
        return;
    }
    auto set = [this](const char *name, const QString &text) {
        m_detailLabels.value(QString::fromLatin1(name))->setText(text);
    };
    const CustomerRow customer = readCustomerRow(row);
    set("carikod", customer.code);
    set("cariadi", customer.name);
    set("yetkili", customer.contact);
    set("ozelkod", customer.specialCode);
    set("anagrup", customer.mainGroup);
    set("altgrup", customer.subGroup);
    set("adres1", customer.address1);
    set("adres2", customer.address2);
    set("ilce", customer.district + u'/' + customer.city);
    set("vergi", customer.taxOffice + u'/' + customer.taxNo);
    set("telefon1", customer.phone1);
    set("telefon2", customer.phone2);
    set("fax1", customer.fax1);
    set("fax2", customer.fax2);
    set("gsm", customer.mobile);
    set("email", customer.email);
    set("bakiye", formatFloat(MoneyDisplay, customer.balance) + u' ' + customer.balanceSide);
    set("vade", customer.dueDays);
    set("indirim", customer.discount);
    // Second lines without a value take no room.
    auto form = static_cast<QFormLayout *>(m_details->layout());
    for (const char *name : {"adres2", "telefon2", "fax2"}) {
        QLabel *label = m_detailLabels.value(QString::fromLatin1(name));
        // Hides the whole form row. The district row is not among these: its text always holds at
        // least the slash.
        form->setRowVisible(label, !label->text().trimmed().isEmpty());
    }
    m_detailsHint->hide();
    m_details->show();
}

// Writes the focused customer's number, code and name into the shell's session and accepts. An
// invalid row, or a customer number of 0 or less (a missing field reads as 0), leaves the dialog
// open without a word.
void CustomerSelectionWindow::chooseCustomer()
{
    const GridRow row = m_grid->focusedRow();
    if (!row.isValid())
        return;
    const CustomerRow chosen = readCustomerRow(row);
    if (chosen.customerNo <= 0)
        return;
    TSonucBilgisi &session = m_shell.session();
    session.setCARINO(chosen.customerNo);
    session.setcarikod(chosen.code);
    session.setCariAdi(chosen.name);
    accept();
}

void CustomerSelectionWindow::showBalances()
{
    const GridRow row = m_grid->focusedRow();
    if (!row.isValid())
        return;
    const CustomerRow chosen = readCustomerRow(row);
    // A copy of the session with this customer's fields, so the shell's own session keeps its
    // customer.
    TSonucBilgisi customer;
    customer.copyFrom(m_shell.session());
    customer.setCARINO(chosen.customerNo);
    customer.setcarikod(chosen.code);
    customer.setCariAdi(chosen.name);

    // Shown at once and filled by its load; a first load that fails closes it again.
    auto window = new OrderBalancesWindow(m_shell, OrderBalancesWindow::Use::Modal, this);
    // The window deletes itself when closed, so nothing here keeps it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->setSession(customer);
    window->setWindowTitle(window->windowTitle() + QStringLiteral(" - ") + customer.CariAdi());
    const int type = m_shell.session().MusteriTipi();
    window->applySessionType(type);
    // Session types 1 and 2 also get the on-hand and order columns, both shown and offered.
    if (type == 1 || type == 2) {
        for (const QLatin1StringView field : {OrderLineField::OnHand, OrderLineField::OrdersReceived,
                                              OrderLineField::OrdersPlaced}) {
            window->balancesGrid()->setColumnShown(field, true);
            window->balancesGrid()->setColumnOffered(field, true);
        }
    }
    connect(
        window, &OrderBalancesWindow::balancesLoaded, window,
        [window](bool loaded) {
            if (!loaded)
                window->close();
        },
        Qt::SingleShotConnection);
    // Emitted before the window appears, so listeners can adjust it first.
    Q_EMIT balancesAboutToShow(window);
    window->showMaximized();
    window->loadBalances();
}

// Asks for one date or a range; a cancelled date dialog requests nothing. The request is kept in
// m_lastReport before the download starts, and the downloaded path is passed on through
// reportFinished.
void CustomerSelectionWindow::requestReport(int report, int customerNo,
                                            const QString &representative, bool singleDate)
{
    DateDialog dialog(this);
    dialog.setSingleDate(singleDate);
    Q_EMIT dateDialogAboutToShow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ReportRequest request;
    request.report = PdfReport(report);
    request.userNo = m_shell.session().Sirano();
    request.customerNo = customerNo;
    request.representative = representative;
    request.from = dialog.firstDate();
    request.to = dialog.secondDate();
    m_lastReport = request;
    downloadReport(m_shell.connection(), request, this,
                   [this](const QString &path) { Q_EMIT reportFinished(path); });
}

void CustomerSelectionWindow::showCustomerSummary()
{
    const GridRow row = m_grid->focusedRow();
    if (!row.isValid())
        return;
    const CustomerRow customer = readCustomerRow(row);
    if (customer.customerNo <= 0)
        return;
    // The customer report for the focused customer, with a single date.
    requestReport(int(PdfReport::Customer), customer.customerNo, customer.representative, true);
}

void CustomerSelectionWindow::showSalesTable()
{
    const GridRow row = m_grid->focusedRow();
    if (!row.isValid())
        return;
    const CustomerRow customer = readCustomerRow(row);
    if (customer.customerNo <= 0)
        return;
    // The table of the customer the entry was chosen on, the one whose representative goes
    // with it, not of the customer the session happens to work for.
    requestReport(int(PdfReport::SalesTable), customer.customerNo, customer.representative, false);
}

void CustomerSelectionWindow::showReceivables()
{
    // Needs no row: customer 0, with the user's name as the representative for session type 1 and
    // "." for any other type.
    const TSonucBilgisi &session = m_shell.session();
    const QString representative = session.MusteriTipi() == 1 ? session.ADI() : QStringLiteral(".");
    requestReport(int(PdfReport::Customer), 0, representative, true);
}

// The counts are written before exec, so the buttons show their figures when the window opens.
// Returns true only after chooseCustomer has written the customer into the session and accepted.
bool runCustomerSelection(ShellWindow &shell, QWidget *parent)
{
    CustomerSelectionWindow window(shell, parent);
    window.writeBasketCount();
    window.writeStateCounts();
    return window.exec() == QDialog::Accepted;
}

} // namespace Mervak
