// SPDX-License-Identifier: LicenseRef-Mervak
#include "account/invoicedetaildialog.h"

#include "account/accountcolumns.h"
#include "account/accounttexts.h"
#include "appcore/backgroundload.h"
#include "appcore/shellwindow.h"
#include "appcore/usersettings.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "remote/sessionrecords.h"
#include "widgets/datagrid.h"
#include "widgets/excelexport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// A caption and its value label in row \a row of \a grid; returns the value label.
QLabel *addPair(QGridLayout *grid, int row, const char *caption, const char *name,
                bool rightAligned, bool bold = false)
{
    // Captions are right-aligned, so their ends line up next to the value column.
    auto captionLabel = new QLabel(uiText(caption));
    captionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto value = new QLabel;
    // The value label takes the given object name, so each field can be found by name.
    value->setObjectName(QString::fromLatin1(name));
    value->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // Lets the user select a value with the mouse and copy it.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // chopped(1) drops the caption's trailing colon, so "Tarih:" gives the accessible name
    // "Tarih".
    value->setAccessibleName(uiText(caption).chopped(1));
    // The caption becomes the buddy label of its value.
    captionLabel->setBuddy(value);
    // Only the grand total is built with bold set, and then both its caption and its value are
    // bold. Every other value gets its bold flag set to false explicitly.
    if (bold) {
        QFont f = value->font();
        f.setBold(true);
        value->setFont(f);
        captionLabel->setFont(f);
    } else {
        QFont f = value->font();
        f.setBold(false);
        value->setFont(f);
    }
    grid->addWidget(captionLabel, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

} // namespace

InvoiceDetailDialog::InvoiceDetailDialog(ShellWindow &shell, QWidget *parent)
    : QDialog(parent)
    , m_shell(shell)
    , m_lines(std::make_unique<DataSet>())
    , m_totals(std::make_unique<DataSet>())
{
    using namespace AccountTexts;
    setObjectName(QStringLiteral("invoiceDetailDialog"));
    setWindowTitle(uiText(InvoiceCaption));
    setAccessibleName(uiText(InvoiceCaption));
    setDialogFrame(this);
    fitToScreen(this, textSize(this, 180, 40));

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("invoiceLinesGrid"));
    m_grid->setAccessibleName(uiText(InvoiceCaption));
    m_grid->setColumns(invoiceLineColumns());
    rememberGridLayout(m_grid, QStringLiteral("invoiceDetail/invoiceLinesGrid"));
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setFilterButtons(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setFooterVisible(true);
    // The footer counts the rows by their OEM number column and sums the quantity column.
    m_grid->setFooterSummaries({{.column = InvoiceLineField::OemNo, .kind = SummaryKind::Count},
                                {.column = InvoiceLineField::Quantity, .kind = SummaryKind::Sum}});
    m_grid->setDataSet(m_lines.get());
    layout->addWidget(m_grid, 1);

    auto bottom = new QHBoxLayout;
    bottom->setSpacing(12);

    auto facts = new QGroupBox(uiText(DocumentInfoGroup), this);
    facts->setObjectName(QStringLiteral("documentInfo"));
    auto factsGrid = new QGridLayout(facts);
    // Column 1 holds the values and takes any spare width in the facts box.
    factsGrid->setColumnStretch(1, 1);
    m_dateLabel = addPair(factsGrid, 0, DateCaption, "dateLabel", false);
    m_kindLabel = addPair(factsGrid, 1, DocumentKindCaption, "kindLabel", false);
    m_representativeLabel = addPair(factsGrid, 2, RepresentativeCaption, "representativeLabel",
                                    false);
    m_documentNoLabel = addPair(factsGrid, 3, DocumentNoCaption, "documentNoLabel", false);
    m_dueDaysLabel = addPair(factsGrid, 4, DueDaysCaption, "dueDaysLabel", false);
    // The facts box and the totals panel share the bottom width in a 3:2 ratio; the button column
    // gets no stretch factor.
    bottom->addWidget(facts, 3);

    auto totals = new QFrame(this);
    totals->setObjectName(QStringLiteral("totalsPanel"));
    totals->setFrameShape(QFrame::StyledPanel);
    auto totalsGrid = new QGridLayout(totals);
    // A minimum width of 140 for the value column keeps the amounts from being squeezed.
    totalsGrid->setColumnMinimumWidth(1, 140);
    m_totalLabel = addPair(totalsGrid, 0, TotalCaption, "totalLabel", true);
    m_discountLabel = addPair(totalsGrid, 1, DiscountTotalCaption, "discountLabel", true);
    m_subtotalLabel = addPair(totalsGrid, 2, SubtotalCaption, "subtotalLabel", true);
    m_taxLabel = addPair(totalsGrid, 3, TaxCaption, "taxLabel", true);
    m_grandTotalLabel = addPair(totalsGrid, 4, GrandTotalCaption, "grandTotalLabel", true, true);
    bottom->addWidget(totals, 2);

    auto buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    m_excelButton = new QPushButton(uiText(ExcelButton), this);
    m_excelButton->setObjectName(QStringLiteral("excelButton"));
    m_closeButton = new QPushButton(uiText(CloseButton), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton *b : {m_excelButton, m_closeButton}) {
        b->setAccessibleName(b->text());
        b->setMinimumSize(150, 40);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The stretch keeps both buttons at the top of their column.
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);

    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_excelButton, &QPushButton::clicked, this, [this] { saveToExcel(); });
    connect(m_grid, &DataGrid::resized, this, [this] { layoutColumns(); });
}

InvoiceDetailDialog::~InvoiceDetailDialog() = default;

void InvoiceDetailDialog::loadInvoice(int idno)
{
    m_idno = idno;
    struct Loaded
    {
        std::unique_ptr<DataSet> lines = std::make_unique<DataSet>();
        std::unique_ptr<DataSet> totals = std::make_unique<DataSet>();
        bool linesLoaded = false;
        bool totalsLoaded = false;
    };
    loadInBackground(
        m_shell, this,
        [idno](const BackgroundCall &call) {
            Loaded loaded;
            // The customer number comes from the session copy the background call carries, not
            // from the shell.
            const int customerNo = call.session.CARINO();
            // A connection that cannot be opened is reported by the check; the dialog then
            // opens with what could be loaded.
            loaded.linesLoaded = RemoteCall::run(call.connection, nullptr, 1,
                                                 [&](ServerMethodsClient &client, SessionCopy &) {
                                                     client.FaturaGetir(customerNo, idno,
                                                                        loaded.lines.get());
                                                     // Money formatting is applied to the lines only. The
                                                     // totals are formatted later in fillLabels with
                                                     // MoneyFormat.
                                                     applyMoneyFormat(*loaded.lines);
                                                 });
            loaded.totalsLoaded = RemoteCall::run(call.connection, nullptr, 1,
                                                  [&](ServerMethodsClient &client, SessionCopy &) {
                                                      client.FaturaAltGetir(idno,
                                                                            loaded.totals.get());
                                                  });
            return loaded;
        },
        [this](std::optional<Loaded> loaded) {
            // An empty optional is the only case reported as false. invoiceLoaded(true) is emitted
            // even when both runs failed.
            if (!loaded) {
                Q_EMIT invoiceLoaded(false);
                return;
            }
            if (loaded->linesLoaded)
                m_lines->takeContent(*loaded->lines);
            if (loaded->totalsLoaded)
                m_totals->takeContent(*loaded->totals);
            Q_EMIT invoiceLoaded(true);
        });
}

void InvoiceDetailDialog::showInvoice()
{
    // fillLabels reads whatever m_lines and m_totals hold at this moment, so it shows the last
    // finished load.
    fillLabels();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The height is 150 less than the available height, and the vertical offset centres it. On
        // a 1040-pixel-high area the dialog is 890 high and starts 75 below the top; the width
        // loses 40 on each side.
        const int height = area.height() - 150;
        setGeometry(area.left() + 40, area.top() + (area.height() - height) / 2, area.width() - 80,
                    height);
    }
}

void InvoiceDetailDialog::fillLabels()
{
    // The totals row; without one the labels stay empty.
    const DataSet &totals = *m_totals;
    const QString format = QString::fromLatin1(MoneyFormat);
    auto total = [&](QLabel *label, QLatin1StringView field) {
        const int column = totals.fieldIndex(field);
        // Only row 0 of the totals set is read. A missing field (fieldIndex below 0) or an empty
        // set gives an empty label.
        label->setText(totals.rowCount() > 0 && column >= 0
                           ? formatFloat(format, totals.doubleAt(0, column))
                           : QString());
    };
    total(m_totalLabel, InvoiceTotalsField::Total);
    total(m_discountLabel, InvoiceTotalsField::Discount);
    total(m_subtotalLabel, InvoiceTotalsField::Subtotal);
    total(m_taxLabel, InvoiceTotalsField::Tax);
    total(m_grandTotalLabel, InvoiceTotalsField::GrandTotal);

    // The invoice's facts are repeated on every line; they are read from the last one.
    const DataSet &lines = *m_lines;
    // With no lines, last is -1, and every fact label is cleared.
    const int last = lines.rowCount() - 1;
    auto fact = [&](QLabel *label, QLatin1StringView field) {
        const int column = lines.fieldIndex(field);
        // Facts use the data set's display text, while totals are formatted from doubleAt with the
        // money format.
        label->setText(last >= 0 && column >= 0 ? lines.displayText(last, column) : QString());
    };
    fact(m_dateLabel, InvoiceLineField::Date);
    fact(m_kindLabel, InvoiceLineField::Kind);
    fact(m_representativeLabel, InvoiceLineField::Representative);
    fact(m_documentNoLabel, InvoiceLineField::DocumentNo);
    fact(m_dueDaysLabel, InvoiceLineField::DueDays);
}

void InvoiceDetailDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Laid out after the base class has shown the dialog, so the grid's width is final.
    layoutColumns();
    m_grid->setFocus();
}

void InvoiceDetailDialog::layoutColumns()
{
    // The visible columns share the grid's width by weight, whatever the screen.
    m_grid->beginUpdate();
    // The begin/end pair groups the column width changes into a single update of the grid.
    m_grid->layoutByWeights();
    m_grid->endUpdate();
}

void InvoiceDetailDialog::saveToExcel()
{
    // Hands the whole grid to the shared Excel export, with the button text as its third argument.
    saveGridToExcel(this, *m_grid, uiText(AccountTexts::ExcelButton));
}

} // namespace Mervak
