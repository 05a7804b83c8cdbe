// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/quickorderdialog.h"

#include "appcore/backgroundload.h"
#include "appcore/shellwindow.h"
#include "catalogue/basketlink.h"
#include "catalogue/quantitybox.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/textrules.h"
#include "orders/quickordertexts.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

namespace Mervak {

using namespace Qt::StringLiterals;
namespace T = QuickOrderTexts;

namespace {

// The fields of the quick order table; this dialog fills them all.
namespace QuickOrderField {
// These names key the unbound fields, the grid columns and the values showLine writes. A rename
// must change all three places.
constexpr QLatin1StringView Line{"SATIR"};
constexpr QLatin1StringView Code{"KOD"};
constexpr QLatin1StringView Quantity{"MIKTAR"};
constexpr QLatin1StringView Result{"SONUC"};
constexpr QLatin1StringView Status{"DURUM"};
constexpr QLatin1StringView StockCode{"STOKKODU"};
constexpr QLatin1StringView Barcode{"BARKOD"};
constexpr QLatin1StringView Name{"ADI"};
constexpr QLatin1StringView Box{"KOLI"};
constexpr QLatin1StringView BasketQuantity{"SEPETMIKTAR"};
constexpr QLatin1StringView NetPrice{"NETFIYAT"};
constexpr QLatin1StringView VatIncluded{"KDVDAHIL"};
} // namespace QuickOrderField

// \a digitWidth: the width of one digit in the grid's font.
QList<GridColumn> quickOrderColumns(int digitWidth)
{
    auto text = [](QLatin1StringView field, const char *caption, int weight, int width) {
        return GridColumn{.field = field,
                          .caption = uiText(caption),
                          .weight = weight,
                          .width = width};
    };
    GridColumn status = text(QuickOrderField::Status, T::StatusColumn, 1, 70);
    status.kind = ColumnKind::StatusPicture;
    GridColumn result = text(QuickOrderField::Result, T::ResultColumn, 3, 200);
    result.kind = ColumnKind::WrappedText;
    GridColumn name = text(QuickOrderField::Name, T::NameColumn, 4, 230);
    name.kind = ColumnKind::WrappedText;
    // A barcode is read digit by digit: an EAN-13 whole, with the cell's margins, whatever
    // the dialog's width.
    GridColumn barcode = text(QuickOrderField::Barcode, T::BarcodeColumn, 2, 130);
    // For example, a digit 8 px wide gives a minimum of 13*8+16 = 120 px: 104 px for the digits
    // and 16 px for the margins.
    barcode.minWidth = 13 * digitWidth + 16;
    return {text(QuickOrderField::Line, T::LineColumn, 1, 60),
            text(QuickOrderField::Code, T::CodeColumn, 2, 150),
            text(QuickOrderField::Quantity, T::QuantityColumn, 1, 70),
            result,
            status,
            text(QuickOrderField::StockCode, T::StockCodeColumn, 2, 120),
            barcode,
            name,
            text(QuickOrderField::Box, T::BoxColumn, 1, 90),
            text(QuickOrderField::BasketQuantity, T::BasketQuantityColumn, 1, 135),
            text(QuickOrderField::NetPrice, T::NetPriceColumn, 1, 105),
            text(QuickOrderField::VatIncluded, T::VatPriceColumn, 1, 140)};
}

} // namespace

// Builds the four rows from top to bottom, then sizes the window. arrangeButtons comes next
// because the tab order needs every button and the grid view to exist. The matcher is created
// before connectSignals, which connects to it. updateSummary then leaves the summary empty, since
// there are no lines yet.
QuickOrderDialog::QuickOrderDialog(ShellWindow &shell, BasketLink &basket, QWidget *parent)
    : QDialog(parent)
    , m_shell(shell)
    , m_basket(basket)
{
    setObjectName(u"quickOrderDialog"_s);
    setWindowTitle(uiText(T::Caption));
    setAccessibleName(uiText(T::Caption));
    setDialogFrame(this);

    auto layout = new QVBoxLayout(this);
    buildListEntry(layout);
    buildGrid(layout);
    buildProgressRow(layout);
    buildBottomRow(layout);
    fitToScreen(this, QSize(1400, 760));
    arrangeButtons();

    m_candidateMenu = new QMenu(this);
    m_candidateMenu->setObjectName(u"candidateMenu"_s);
    m_candidateMenu->setAccessibleName(uiText(T::CandidateMenuName));

    m_matcher = new QuickOrderMatcher(this);
    connectSignals();

    updateSummary();
    m_pasteEdit->setFocus();
}

void QuickOrderDialog::buildListEntry(QVBoxLayout *layout)
{
    // The hint, the list's text and the buttons that read it.
    auto hint = new QLabel(uiText(T::PasteHint), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto top = new QHBoxLayout;
    m_pasteEdit = new QPlainTextEdit(this);
    m_pasteEdit->setObjectName(u"pasteEdit"_s);
    m_pasteEdit->setAccessibleName(uiText(T::PasteAreaName));
    m_pasteEdit->setTabChangesFocus(true);
    m_pasteEdit->setFixedHeight(textSize(m_pasteEdit, 0, 8).height());
    // Ties the hint label to the edit, so a mnemonic in the hint moves focus into the edit.
    hint->setBuddy(m_pasteEdit);
    top->addWidget(m_pasteEdit, 1);
    auto topButtons = new QVBoxLayout;
    m_openFileButton = new QPushButton(uiText(T::OpenFileButton), this);
    m_openFileButton->setObjectName(u"openFileButton"_s);
    m_matchButton = new QPushButton(uiText(T::MatchButton), this);
    m_matchButton->setObjectName(u"matchButton"_s);
    m_clearButton = new QPushButton(uiText(T::ClearButton), this);
    m_clearButton->setObjectName(u"clearButton"_s);
    // Match is laid out first, above open and clear, in the same order as the tab chain in
    // arrangeButtons.
    for (QPushButton *b : {m_matchButton, m_openFileButton, m_clearButton})
        topButtons->addWidget(b);
    topButtons->addStretch(1);
    top->addLayout(topButtons);
    layout->addLayout(top);
}

void QuickOrderDialog::buildGrid(QVBoxLayout *layout)
{
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"quickOrderGrid"_s);
    // The digit width is measured in the grid view's own font and rounded up, so the barcode
    // minimum never comes out short.
    m_grid->setColumns(
        quickOrderColumns(qCeil(QFontMetricsF(m_grid->view()->font()).horizontalAdvance(u'0'))));
    // The grid's data set is made from these fields, whose names must match the column fields.
    // Both price fields carry MoneyFormat, the same format the candidate menu uses for prices.
    m_grid->setUnboundFields(
        {{QuickOrderField::Line, FieldType::Integer, 0, {}},
         {QuickOrderField::Code, FieldType::String, 0, {}},
         {QuickOrderField::Quantity, FieldType::String, 0, {}},
         {QuickOrderField::Result, FieldType::String, 0, {}},
         {QuickOrderField::Status, FieldType::Integer, 0, {}},
         {QuickOrderField::StockCode, FieldType::String, 0, {}},
         {QuickOrderField::Barcode, FieldType::String, 0, {}},
         {QuickOrderField::Name, FieldType::String, 0, {}},
         {QuickOrderField::Box, FieldType::Integer, 0, {}},
         {QuickOrderField::BasketQuantity, FieldType::Integer, 0, {}},
         {QuickOrderField::NetPrice, FieldType::Float, 0, QString::fromLatin1(MoneyFormat)},
         {QuickOrderField::VatIncluded, FieldType::Float, 0, QString::fromLatin1(MoneyFormat)}});
    m_grid->setRowHeight(34);
    m_grid->setHeaderHeight(32);
    m_grid->setAutoWidth(true);
    m_grid->view()->setAccessibleName(uiText(T::GridName));
    // The filter on the view lets eventFilter see Paste and Escape before the grid handles them.
    m_grid->view()->installEventFilter(this);
    layout->addWidget(m_grid, 1);
}

void QuickOrderDialog::buildProgressRow(QVBoxLayout *layout)
{
    auto progressRow = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"matchProgress"_s);
    m_progress->setAccessibleName(uiText(T::ProgressName));
    // A range of 0..1 at value 0 with an empty format shows an empty bar until matching or adding
    // sets its own range.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setFormat(QString());
    m_progress->setTextVisible(true);
    m_cancelButton = new QPushButton(uiText(T::CancelButton), this);
    m_cancelButton->setObjectName(u"cancelButton"_s);
    // Cancel is enabled only while busy; setBusy always sets it opposite to the other buttons.
    m_cancelButton->setEnabled(false);
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancelButton);
    layout->addLayout(progressRow);
}

void QuickOrderDialog::buildBottomRow(QVBoxLayout *layout)
{
    // What the matching found, and the buttons that act on the lines.
    auto bottom = new QHBoxLayout;
    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setObjectName(u"summaryLabel"_s);
    m_summaryLabel->setAccessibleName(uiText(T::SummaryName));
    m_summaryLabel->setWordWrap(true);
    m_summaryLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_chooseButton = new QPushButton(uiText(T::ChooseButton), this);
    m_chooseButton->setObjectName(u"chooseButton"_s);
    m_addButton = new QPushButton(uiText(T::AddButton), this);
    m_addButton->setObjectName(u"addButton"_s);
    m_closeButton = new QPushButton(uiText(T::CloseButton), this);
    m_closeButton->setObjectName(u"closeButton"_s);
    bottom->addWidget(m_summaryLabel, 1);
    bottom->addWidget(m_chooseButton);
    bottom->addWidget(m_addButton);
    bottom->addWidget(m_closeButton);
    layout->addLayout(bottom);
}

void QuickOrderDialog::arrangeButtons()
{
    // StrongFocus with autoDefault off: the buttons take focus by Tab and by click, and Enter
    // never presses one of them as a default.
    for (QPushButton *b : {m_matchButton, m_openFileButton, m_clearButton, m_cancelButton,
                           m_chooseButton, m_addButton, m_closeButton}) {
        b->setAccessibleName(b->text());
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoDefault(false);
        b->setMinimumHeight(30);
    }
    // The chain follows the layout from top to bottom. The grid's view, not the DataGrid widget,
    // is the focus stop.
    setTabOrder(m_pasteEdit, m_matchButton);
    setTabOrder(m_matchButton, m_openFileButton);
    setTabOrder(m_openFileButton, m_clearButton);
    setTabOrder(m_clearButton, m_grid->view());
    setTabOrder(m_grid->view(), m_cancelButton);
    setTabOrder(m_cancelButton, m_chooseButton);
    setTabOrder(m_chooseButton, m_addButton);
    setTabOrder(m_addButton, m_closeButton);
}

void QuickOrderDialog::connectSignals()
{
    connect(m_matcher, &QuickOrderMatcher::lineMatched, this,
            [this](int index, const QuickOrderMatch &match) {
                // Results are applied by index into m_lines, and an index outside it is dropped. A
                // fresh match also undoes any earlier pick by resetting chosen to -1.
                if (index < 0 || index >= m_lines.size())
                    return;
                m_lines[index].match = match;
                m_lines[index].chosen = -1;
                showLine(index);
            });
    connect(m_matcher, &QuickOrderMatcher::progress, this, [this](int done, int total) {
        // qMax(1, total) keeps the range from being 0..0, which would make QProgressBar show a
        // busy indicator when there are no codes.
        m_progress->setRange(0, qMax(1, total));
        m_progress->setValue(done);
        m_progress->setFormat(uiText(T::Matching).arg(done).arg(total));
    });
    connect(m_matcher, &QuickOrderMatcher::finished, this,
            [this](bool cancelled, bool connectionLost) {
                setBusy(false);
                // The final text reuses the bar's value and maximum; for example, cancelling after
                // 7 of 12 codes fills 7 and 12.
                m_progress->setFormat(
                    uiText(T::Matched).arg(m_progress->value()).arg(m_progress->maximum()));
                updateSummary();
                // A lost connection is reported before a cancellation, and only one of the two
                // notes is added to the summary.
                if (connectionLost)
                    m_summaryLabel->setText(m_summaryLabel->text() + u"\n"_s
                                            + uiText(T::MatchLostConnection));
                else if (cancelled)
                    m_summaryLabel->setText(m_summaryLabel->text() + u"\n"_s
                                            + uiText(T::MatchCancelled));
                // Emitted last, once the summary text is final.
                Q_EMIT matchingFinished();
            });

    // Wraps a member handler so the button runs it through runGuarded.
    auto guarded = [this](void (QuickOrderDialog::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(m_matchButton, &QPushButton::clicked, this, guarded(&QuickOrderDialog::matchList));
    connect(m_openFileButton, &QPushButton::clicked, this, guarded(&QuickOrderDialog::chooseFile));
    connect(m_clearButton, &QPushButton::clicked, this, [this] {
        // Clearing is refused while matching or adding, so m_lines cannot be emptied under a
        // running matcher or sender.
        if (isMatching() || m_adding)
            return;
        m_pasteEdit->clear();
        m_lines.clear();
        rebuildGrid();
        updateSummary();
        m_pasteEdit->setFocus();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        // One Cancel button serves both jobs. It stops the matcher and, while lines are being
        // sent, raises the flag handed to sendQuickOrderLines.
        cancelMatching();
        if (m_addCancelled)
            *m_addCancelled = true;
    });
    connect(m_chooseButton, &QPushButton::clicked, this,
            guarded(&QuickOrderDialog::chooseForFocusedLine));
    connect(m_addButton, &QPushButton::clicked, this, guarded(&QuickOrderDialog::addToBasket));
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row opens the same candidate menu as the choose button.
    connect(m_grid, &DataGrid::rowActivated, this, guarded(&QuickOrderDialog::chooseForFocusedLine));
}

QuickOrderDialog::~QuickOrderDialog()
{
    // The destructor raises the cancel flag too. The background send holds its own shared_ptr
    // copy, so the flag stays alive for it after the window is gone.
    if (m_addCancelled)
        *m_addCancelled = true;
}

// The candidate a line will use: the single candidate of a Found match, or, for Choose and
// NotFound, the one the user picked by index. Found with several candidates, Waiting, Failed, or
// no valid pick all give null.
const QuickOrderCandidate *QuickOrderDialog::pickOf(const Line &line)
{
    const auto &c = line.match.candidates;
    if (line.match.state == QuickOrderMatch::State::Found && c.size() == 1)
        return &c.front();
    if ((line.match.state == QuickOrderMatch::State::Choose
         || line.match.state == QuickOrderMatch::State::NotFound)
        && line.chosen >= 0 && line.chosen < c.size())
        return &c[line.chosen];
    return nullptr;
}

std::optional<int> QuickOrderDialog::basketQuantityOf(const Line &line)
{
    // An entry without a quantity has no basket quantity. Otherwise the wanted pieces are rounded
    // up to whole boxes of the pick, or to boxes of 1 without a pick. For example, 25 pieces with
    // koliadet 12 give 36.
    if (!line.entry.quantity)
        return std::nullopt;
    const int pieces = wantedPieces(*line.entry.quantity);
    const QuickOrderCandidate *pick = pickOf(line);
    // As the item entry does: up to whole boxes of the item.
    return roundUpToBox(pieces, pick ? pick->product.koliadet : 1);
}

void QuickOrderDialog::setListText(const QString &text)
{
    m_pasteEdit->setPlainText(text);
}

QString QuickOrderDialog::listText() const
{
    return m_pasteEdit->toPlainText();
}

bool QuickOrderDialog::isMatching() const
{
    return m_matcher->isRunning();
}

void QuickOrderDialog::setBusy(bool busy)
{
    for (QWidget *w :
         {static_cast<QWidget *>(m_matchButton), static_cast<QWidget *>(m_openFileButton),
          static_cast<QWidget *>(m_clearButton), static_cast<QWidget *>(m_addButton),
          static_cast<QWidget *>(m_chooseButton)})
        w->setEnabled(!busy);
    // Read-only rather than disabled, so the list can still be scrolled and selected during the
    // work but not changed.
    m_pasteEdit->setReadOnly(busy);
    m_cancelButton->setEnabled(busy);
}

void QuickOrderDialog::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, uiText(T::OpenFileCaption), QString(),
                                                      uiText(T::FileFilter));
    // An empty path means the file dialog was cancelled, and then nothing changes.
    if (!path.isEmpty())
        openFile(path);
}

// Returns false, changing nothing, while matching or adding, or when the file cannot be read.
// Otherwise the list text is replaced and matching starts at once.
bool QuickOrderDialog::openFile(const QString &path)
{
    if (isMatching() || m_adding)
        return false;
    QString error;
    const auto entries = readQuickOrderFile(path, &error);
    if (!entries) {
        // On failure error holds the reason, shown through FileUnreadable's %1.
        showMessageDialog(uiText(T::FileUnreadable).arg(error), MessageError, OkButtonOnly,
                          ButtonOk);
        return false;
    }
    // The file's lines become the list's text, so the dealer can fix them and match again.
    QStringList text;
    // A code with quantity text 5 becomes "code;5", and one without quantity text becomes just the
    // code. addingDone writes the remaining lines back in the same form.
    for (const QuickOrderEntry &e : *entries)
        text << (e.quantityText.isEmpty() ? e.code : e.code + u';' + e.quantityText);
    m_pasteEdit->setPlainText(text.join(u'\n'));
    matchList();
    return true;
}

void QuickOrderDialog::pasteIntoGrid()
{
    const QString pasted = QApplication::clipboard()->text();
    // Clipboard text that is empty or only whitespace is ignored. A paste is always appended,
    // never replacing the list.
    if (pasted.trimmed().isEmpty() || isMatching() || m_adding)
        return;
    QString text = m_pasteEdit->toPlainText();
    // For example, "A;2" plus a pasted "B;3" becomes "A;2\nB;3". An empty edit takes the paste as
    // it is.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    m_pasteEdit->setPlainText(text + pasted);
    matchList();
}

void QuickOrderDialog::matchList()
{
    if (isMatching() || m_adding)
        return;
    m_lines.clear();
    // Each match starts over from the edit's text. Earlier lines, picks (chosen -1) and send
    // outcomes are all dropped.
    for (const QuickOrderEntry &e : parseQuickOrderText(m_pasteEdit->toPlainText()))
        m_lines << Line{e, {}, -1, {}};
    rebuildGrid();
    // With no lines parsed, the grid is already empty; the warning is shown and the matcher is not
    // started.
    if (m_lines.isEmpty()) {
        updateSummary();
        showMessageDialog(uiText(T::NothingToMatch), MessageWarning, OkButtonOnly, ButtonOk);
        return;
    }
    // The indexes tie each code to its line; here they are simply 0..n-1, the same indexes
    // lineMatched reports back.
    QStringList codes;
    QList<int> indexes;
    for (int i = 0; i < m_lines.size(); ++i) {
        codes << m_lines[i].entry.code;
        indexes << i;
    }
    // The dialog goes busy before start, so any click during matching finds the buttons disabled.
    // Focus moves to the grid, where the results appear.
    setBusy(true);
    m_grid->view()->setFocus();
    m_matcher->start(m_shell.connection(), m_shell.session(), codes, indexes);
}

void QuickOrderDialog::cancelMatching()
{
    m_matcher->cancel();
}

void QuickOrderDialog::chooseCandidate(int line, int candidate)
{
    if (line < 0 || line >= m_lines.size())
        return;
    Line &l = m_lines[line];
    // Only Choose and NotFound lines take a pick. -1 undoes a pick, and any index outside the
    // candidates is ignored.
    if (l.match.state != QuickOrderMatch::State::Choose
        && l.match.state != QuickOrderMatch::State::NotFound)
        return;
    if (candidate < -1 || candidate >= l.match.candidates.size())
        return;
    l.chosen = candidate;
    // A new pick clears the line's earlier send outcome, so the result column shows the match
    // again.
    l.outcome.clear();
    showLine(line);
    updateSummary();
}

void QuickOrderDialog::chooseForFocusedLine()
{
    const GridRow row = m_grid->focusedRow();
    if (!row.isValid() || isMatching() || m_adding)
        return;
    const int line = row.row();
    if (line < 0 || line >= m_lines.size())
        return;
    const Line &l = m_lines[line];
    // Found lines already have their candidate, and a line without candidates has nothing to
    // offer.
    if (l.match.candidates.isEmpty() || l.match.state == QuickOrderMatch::State::Found) {
        showMessageDialog(uiText(T::ChooseFirst), MessageInformation, OkButtonOnly, ButtonOk);
        return;
    }
    // The menu is rebuilt on each call. QMenu::clear deletes the earlier actions it owns, together
    // with their connections.
    m_candidateMenu->clear();
    for (int i = 0; i < l.match.candidates.size(); ++i) {
        const QuickOrderCandidate &c = l.match.candidates[i];
        const QString caption = u"%1  %2  %3  (%4)"_s.arg(c.kod, c.product.barkod, c.product.adi,
                                                          formatFloat(QString::fromLatin1(
                                                                          MoneyFormat),
                                                                      c.product.netfiyat));
        QAction *action = m_candidateMenu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(i == l.chosen);
        // The line and candidate indexes are captured by value, so each action still picks its own
        // pair after the loop.
        connect(action, &QAction::triggered, this, [this, line, i] { chooseCandidate(line, i); });
    }
    // The menu opens under the current cell, or at the viewport's corner when there is none. Its
    // first entry is made active so the keyboard can pick at once.
    const QRect cell = m_grid->view()->visualRect(m_grid->view()->currentIndex());
    const QPoint at = m_grid->view()->viewport()->mapToGlobal(cell.isValid() ? cell.bottomLeft()
                                                                             : QPoint(0, 0));
    if (!m_candidateMenu->actions().isEmpty())
        m_candidateMenu->setActiveAction(m_candidateMenu->actions().front());
    m_candidateMenu->popup(at);
}

QString QuickOrderDialog::resultText(const Line &line) const
{
    // A send outcome takes precedence over the match state.
    if (!line.outcome.isEmpty())
        return line.outcome;
    using S = QuickOrderMatch::State;
    QString text;
    switch (line.match.state) {
    case S::Waiting:
        text = uiText(T::Waiting);
        break;
    case S::Found:
        text = uiText(T::Found);
        break;
    case S::Choose:
        text = line.chosen >= 0 ? uiText(T::Chosen)
                                : uiText(T::Choose).arg(line.match.candidates.size());
        break;
    case S::NotFound:
        text = line.chosen >= 0 ? uiText(T::Chosen)
               : line.match.candidates.isEmpty()
                   ? uiText(T::NotFound)
                   : uiText(T::NotFoundSimilar).arg(line.match.candidates.size());
        break;
    case S::Failed:
        text = uiText(T::SearchFailed).arg(line.match.error);
        break;
    }
    // The state text is then replaced by a missing quantity, else by an over-limit basket
    // quantity. Otherwise, when box rounding changed the amount, the rounded quantity is appended
    // in the locale's format, for example 36 for 25 wanted pieces.
    if (!line.entry.quantity)
        text = uiText(T::NoQuantity);
    else if (pickOf(line) && basketQuantityOf(line).value_or(0) > MaxBasketQuantity)
        text = uiText(T::OverLimit);
    else if (const auto basket = basketQuantityOf(line);
             pickOf(line) && basket && *basket != wantedPieces(*line.entry.quantity))
        text += QStringLiteral(", ") + uiText(T::RoundedToBox).arg(QLocale().toString(*basket));
    return text;
}

void QuickOrderDialog::rebuildGrid()
{
    DataSet *ds = m_grid->dataSet();
    // One reset for the whole list.
    ds->disableControls();
    ds->clearRows();
    // Rows are appended before they are filled, because showLine ignores any index at or beyond
    // rowCount.
    ds->appendRows(int(m_lines.size()));
    for (int i = 0; i < m_lines.size(); ++i)
        showLine(i);
    ds->enableControls();
    // Row 0 gets focus so that the choose button and Paste act on a row right away.
    if (!m_lines.isEmpty())
        m_grid->focusRow(0);
}

void QuickOrderDialog::showLine(int index)
{
    DataSet *ds = m_grid->dataSet();
    // Checks the rows of both the data set and m_lines, so a call while the two differ in length
    // does nothing.
    if (!ds || index < 0 || index >= ds->rowCount() || index >= m_lines.size())
        return;
    const Line &l = m_lines[index];
    const QuickOrderCandidate *pick = pickOf(l);
    const std::optional<int> quantity = basketQuantityOf(l);
    // Fields are looked up by name on each call. An entry without quantity text is shown as 1, and
    // a negative durum leaves the status picture empty.
    auto set = [&](QLatin1StringView field, const QVariant &value) {
        ds->setValue(index, ds->fieldIndex(field), value);
    };
    set(QuickOrderField::Line, l.entry.sourceLine);
    set(QuickOrderField::Code, l.entry.code);
    set(QuickOrderField::Quantity, l.entry.quantityText.isEmpty() ? u"1"_s : l.entry.quantityText);
    set(QuickOrderField::Result, resultText(l));
    set(QuickOrderField::Status, pick && pick->durum >= 0 ? QVariant(pick->durum) : QVariant());
    set(QuickOrderField::StockCode, pick ? pick->kod : QString());
    set(QuickOrderField::Barcode, pick ? pick->product.barkod : QString());
    set(QuickOrderField::Name, pick ? pick->product.adi : QString());
    set(QuickOrderField::Box, pick ? QVariant(pick->product.koliadet) : QVariant());
    set(QuickOrderField::BasketQuantity, pick && quantity ? QVariant(*quantity) : QVariant());
    set(QuickOrderField::NetPrice, pick ? QVariant(pick->product.netfiyat) : QVariant());
    set(QuickOrderField::VatIncluded, pick ? QVariant(pick->product.kdvdahil) : QVariant());
}

void QuickOrderDialog::updateSummary()
{
    using S = QuickOrderMatch::State;
    int found = 0;
    int choose = 0;
    int missing = 0;
    for (const Line &l : m_lines) {
        // Each line counts at most once. A line with a pick counts as found, a Choose line without
        // one as to choose, and any other state except Waiting as missing. So while matching runs
        // the three can add up to less than the line count.
        if (pickOf(l))
            ++found;
        else if (l.match.state == S::Choose)
            ++choose;
        else if (l.match.state != S::Waiting)
            ++missing;
    }
    m_summaryLabel->setText(
        m_lines.isEmpty()
            ? QString()
            : uiText(T::MatchSummary).arg(m_lines.size()).arg(found).arg(choose).arg(missing));
}

void QuickOrderDialog::addToBasket()
{
    if (isMatching() || m_adding)
        return;
    // Adding is refused unless at least one line has a pick and a quantity within
    // MaxBasketQuantity; over-limit lines alone do not count.
    bool any = false;
    for (const Line &l : m_lines) {
        const auto q = basketQuantityOf(l);
        if (pickOf(l) && q && *q <= MaxBasketQuantity)
            any = true;
    }
    if (!any) {
        showMessageDialog(uiText(T::NothingToAdd), MessageWarning, OkButtonOnly, ButtonOk);
        return;
    }
    // m_adding stays set until addingDone. Meanwhile matching, clearing, opening a file, pasting,
    // choosing, closing and rejecting are all refused.
    m_adding = true;
    setBusy(true);
    // The lines go in once the basket has settled, so that an item in it is found; a basket
    // never loaded is loaded first.
    m_basket.whenBasketSettled(this, [this](DataSet *basket) {
        if (basket && basket->isOpen()) {
            sendToBasket(basket);
            return;
        }
        // A basket that is not open is loaded and then waited for again. Each failure ends the add
        // with no results and lost set, so addingDone still clears the busy state.
        m_basket.loadBasket(this, [this](bool loaded) {
            if (!loaded) {
                addingDone({}, true);
                return;
            }
            m_basket.whenBasketSettled(this, [this](DataSet *settled) {
                if (settled && settled->isOpen())
                    sendToBasket(settled);
                else
                    addingDone({}, true);
            });
        });
    });
}

void QuickOrderDialog::sendToBasket(DataSet *basketRows)
{
    // The background lambda gets this copy of the basket lines, not the DataSet itself.
    std::vector<BasketLine> basket;
    for (int row = 0; row < basketRows->rowCount(); ++row)
        basket.push_back(readBasketLine(*basketRows, row));
    std::vector<QuickOrderSendItem> items;
    for (int i = 0; i < m_lines.size(); ++i) {
        Line &l = m_lines[i];
        const QuickOrderCandidate *pick = pickOf(l);
        const auto quantity = basketQuantityOf(l);
        if (!pick || !quantity)
            continue;
        // Over-limit lines are marked here and never sent; lines without a pick or a quantity are
        // skipped silently.
        if (*quantity > MaxBasketQuantity) {
            l.outcome = uiText(T::OverLimit);
            continue;
        }
        // Each item keeps its index into m_lines, which addingDone uses to tie each result back to
        // its line.
        items.push_back({i, pick->product, *quantity});
    }
    const int total = int(items.size());
    m_progress->setRange(0, qMax(1, total));
    m_progress->setValue(0);
    m_progress->setFormat(uiText(T::Adding).arg(0).arg(total));

    // A new flag for each send, shared by the dialog and the worker, so Cancel or the destructor
    // can still reach it.
    m_addCancelled = std::make_shared<std::atomic<bool>>(false);
    auto cancelled = m_addCancelled;
    const std::shared_ptr<WorkProgress> progress = WorkProgress::create();
    connect(progress.get(), &WorkProgress::advanced, this, [this, total](int done) {
        m_progress->setValue(done);
        m_progress->setFormat(uiText(T::Adding).arg(done).arg(total));
    });
    // addingStarted hands out the progress object before the work begins.
    Q_EMIT addingStarted(progress.get());
    loadInBackground(
        m_shell, this,
        [basket = std::move(basket), items = std::move(items), cancelled,
         progress](const BackgroundCall &call) {
            return sendQuickOrderLines(call.connection, call.session, basket, items,
                                       cancelled.get(), [&](int n) { progress->advance(n); });
        },
        [this](std::optional<std::vector<QuickOrderSendResult>> sent) {
            // No results when the sending ended by an error (shown next).
            const std::vector<QuickOrderSendResult> results = std::move(sent).value_or(
                std::vector<QuickOrderSendResult>());
            bool lost = false;
            for (const QuickOrderSendResult &r : results)
                lost = lost || r.outcome == QuickOrderSent::NotSent
                       || r.outcome == QuickOrderSent::InDoubt;
            // NotSent or InDoubt results count as a lost connection only if the user did not
            // cancel.
            addingDone(results, lost && !(m_addCancelled && *m_addCancelled));
        },
        LoadBusy::Quiet);
}

void QuickOrderDialog::addingDone(const std::vector<QuickOrderSendResult> &results, bool lost)
{
    AddSummary summary;
    summary.connectionLost = lost;
    // taken marks the lines the basket accepted, whether added or increased. Every other outcome
    // leaves the line in place, with its outcome text where it has one.
    QList<bool> taken(m_lines.size(), false);
    for (const QuickOrderSendResult &r : results) {
        // A result whose index is out of range is ignored.
        if (r.index < 0 || r.index >= m_lines.size())
            continue;
        Line &l = m_lines[r.index];
        switch (r.outcome) {
        case QuickOrderSent::Added:
            ++summary.added;
            taken[r.index] = true;
            break;
        case QuickOrderSent::Increased:
            ++summary.increased;
            taken[r.index] = true;
            break;
        case QuickOrderSent::OverLimit:
            l.outcome = uiText(T::OverLimit);
            break;
        case QuickOrderSent::Refused:
            l.outcome = r.error.isEmpty() ? uiText(T::Refused)
                                          : uiText(T::RefusedWith).arg(r.error);
            break;
        case QuickOrderSent::NotSent:
            l.outcome = uiText(T::NotSent);
            break;
        case QuickOrderSent::InDoubt:
            l.outcome = uiText(T::InDoubt);
            break;
        }
    }
    // What went into the basket leaves the window; everything else stays, text included.
    QList<Line> remaining;
    QStringList text;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (taken[i])
            continue;
        remaining << m_lines[i];
        const QuickOrderEntry &e = m_lines[i].entry;
        text << (e.quantityText.isEmpty() ? e.code : e.code + u';' + e.quantityText);
    }
    summary.leftOut = int(remaining.size());
    // m_lines and the edit's text are rewritten together, so matching again starts from exactly
    // the lines that are left.
    m_lines = remaining;
    m_pasteEdit->setPlainText(text.join(u'\n'));
    rebuildGrid();
    m_lastAdd = summary;
    m_adding = false;
    // The dialog drops its reference to the flag here; a send still running keeps its own copy.
    m_addCancelled.reset();
    setBusy(false);
    m_progress->setValue(m_progress->maximum());
    // The bar ends full. Its text counts added plus increased against the results returned; for
    // example, 4 added and 2 increased out of 8 results fills 6 and 8.
    m_progress->setFormat(
        uiText(T::Added).arg(summary.added + summary.increased).arg(int(results.size())));

    QString message
        = uiText(T::AddSummary).arg(summary.added).arg(summary.increased).arg(summary.leftOut);
    if (lost)
        message += u"\n"_s + uiText(T::AddStoppedByConnection);
    m_summaryLabel->setText(message);
    // The basket shows the server's lines, prices and quantities once reloaded.
    QPointer<QuickOrderDialog> self(this);
    // The message waits until the basket reload answers, whatever its result. The QPointer lets
    // the callback see that the dialog is gone, and then neither the message nor addingFinished
    // follows.
    m_basket.loadBasket(this, [self, message, lost](bool) {
        if (!self)
            return;
        showMessageDialog(message, lost ? MessageWarning : MessageInformation, OkButtonOnly,
                          ButtonOk);
        Q_EMIT self->addingFinished();
    });
}

bool QuickOrderDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        auto key = static_cast<QKeyEvent *>(event);
        // Paste on the grid is taken over: it appends the clipboard to the list and matches again,
        // instead of pasting into a cell.
        if (key->matches(QKeySequence::Paste)) {
            runGuarded([this] { pasteIntoGrid(); });
            return true;
        }
        // Escape closes the window as in any dialog, once no incremental search is typed.
        if (key->key() == Qt::Key_Escape && m_grid->searchText().isEmpty()) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QuickOrderDialog::closeEvent(QCloseEvent *event)
{
    // Lines being sent are not dropped half-way: the window stays until the basket answers.
    if (m_adding) {
        event->ignore();
        return;
    }
    // Any closing other than during adding stops the matcher; cancel is called whether or not
    // matching is running.
    m_matcher->cancel();
    QDialog::closeEvent(event);
}

// The close button, Escape in the dialog and the grid's Escape filter all come here. While adding
// it does nothing; otherwise matching is cancelled first.
void QuickOrderDialog::reject()
{
    if (m_adding)
        return;
    m_matcher->cancel();
    QDialog::reject();
}

} // namespace Mervak
