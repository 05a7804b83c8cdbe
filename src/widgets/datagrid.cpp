// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/datagrid.h"

#include "remote/displayformat.h"
#include "widgets/datasetmodel.h"
#include "widgets/excelexport.h"
#include "widgets/griddelegate.h"
#include "widgets/gridfilterpopup.h"
#include "widgets/gridheader.h"
#include "widgets/gridproxymodel.h"
#include "widgets/gridview.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Mervak {

namespace {

// Case- and accent-insensitive enough for typing: the dotted and dotless i of Turkish meet.
QString searchFold(const QString &text)
{
    // Case folding turns 'I' into 'i', but the two Turkish letters are changed by hand. For
    // example, "IŞIK" and "ışık" both fold to "işik", so either spelling finds the other.
    QString folded = text.toCaseFolded();
    for (QChar &c : folded) {
        if (c == QChar(0x0131) || c == QChar(0x0130))
            c = QLatin1Char('i');
    }
    return folded;
}

// contentWidth measures at most this many rows from the top of the view. Longer lists cost no more
// to measure, and a wide value below that point does not widen its column.
constexpr int kBestFitSampleRows = 2000;

// The widest any measured column gets, in pixels. Reaching it also stops the measuring early.
constexpr int kBestFitMaxWidth = 600;

// A footer summary with its label says what it adds up ("Tüm satırlar: 1.234,56"); the group
// footers go without it, the group row says whose lines they are.
QString summaryLabelled(const GridSummary &summary, const QString &text, bool footer)
{
    // A group footer, or a summary without a label, shows the bare value.
    if (!footer || summary.label.isEmpty())
        return text;
    return summary.label + QStringLiteral(": ") + text;
}

} // namespace

// The look lives in a unique_ptr and the view and footer get its raw pointer, so it must outlive
// both. The proxy gets its source before the view is built on it.
DataGrid::DataGrid(QWidget *parent)
    : QFrame(parent)
    , m_look(std::make_unique<GridLook>())
    , m_model(new DataSetModel(this))
    , m_proxy(new GridProxyModel(this))
{
    // Registered so GridRow values can travel in QVariant and in queued signal connections.
    qRegisterMetaType<Mervak::GridRow>();
    setFrameShape(QFrame::StyledPanel);
    m_proxy->setSourceModel(m_model);
    m_view = new GridView(m_proxy, m_look.get(), this);
    m_footer = new GridFooter(m_view, m_look.get(), this);
    m_footerScroll = new QScrollBar(Qt::Horizontal, this);
    // Both stay hidden until setFooterVisible turns the footer on.
    m_footer->hide();
    m_footerScroll->hide();

    auto *layout = new QVBoxLayout(this);
    // Margins equal to the frame width keep the view from painting over the StyledPanel frame.
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_footerScroll);

    // The proxy asks this callback for each group footer cell. The range checks make a group or
    // column that recomputeSummaries has not filled yet show empty, instead of reading past the
    // vectors.
    m_proxy->setGroupFooterText([this](int group, int column) -> QString {
        if (group < 0 || group >= int(m_groupFooterTexts.size()))
            return {};
        const auto &texts = m_groupFooterTexts[std::size_t(group)];
        return column >= 0 && column < int(texts.size()) ? texts[std::size_t(column)] : QString();
    });
    // Returns the labelled text and the bare value of one column. recomputeSummaries always sizes
    // both vectors to the column count together, so one range check covers both.
    m_footer->setTextFunction([this](int column) -> GridFooter::Text {
        if (column < 0 || column >= int(m_footerTexts.size()))
            return {};
        return {m_footerTexts[std::size_t(column)], m_footerValues[std::size_t(column)]};
    });

    GridHeader *header = m_view->gridHeader();
    // A column offers a filter button only when it is not a picture and has something to compare:
    // a field or a text function. The second function tells the header which buttons to draw as
    // active.
    header->setFilterFunctions(
        [this](int column) {
            if (column < 0 || column >= m_model->columnCount())
                return false;
            const GridColumn &c = m_model->column(column);
            return c.kind != ColumnKind::Picture && (!c.field.isEmpty() || bool(c.text));
        },
        [this](int column) { return m_proxy->isFiltered(column); });
    header->setSortIndicatorClearable(true);
    // The user may drag a column to another place; the grid remembers it as part of the layout.
    header->setSectionsMovable(true);
    // Resetting the indicator to -1 calls this handler again with -1. A sort by a column with a
    // field and no own change counts as the user's layout.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder) {
        // A drawn column has no value to sort by.
        if (column >= 0 && column < m_model->columnCount()
            && m_model->column(column).field.isEmpty())
            m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        else if (m_ownHeaderChange == 0)
            Q_EMIT layoutChangedByUser();
    });
    // Every change of the header the grid makes itself counts m_ownHeaderChange up; what
    // remains is the user's: a drag of a section's edge or of a whole section.
    connect(header, &QHeaderView::sectionResized, this, [this](int, int, int newSize) {
        // Hiding a section reports a new size of 0, so that is not taken as a drag. A real drag
        // switches to User widths, which setColumnWidth, layoutByWeights, bestFit and
        // fitColumnsToWidth then leave alone.
        if (m_ownHeaderChange > 0 || newSize <= 0)
            return;
        m_widthMode = WidthMode::User;
        Q_EMIT layoutChangedByUser();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        // The footer's boxes follow the columns to their new places.
        m_footer->update();
        if (m_ownHeaderChange == 0)
            Q_EMIT layoutChangedByUser();
    });
    // A reload may lay the sections out again: that is not the user's doing either.
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { ++m_ownHeaderChange; });
    // The counter goes up on about-to-reset and down on reset, so a reload never emits
    // layoutChangedByUser.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] { --m_ownHeaderChange; });

    // New or changed rows can move group spans and change every total.
    connect(m_proxy, &GridProxyModel::contentChanged, this, &DataGrid::onContentChanged);
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::onAboutToReset);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::onReset);
    // onCurrentChanged drops repeats itself, so moving between columns of the same row emits
    // nothing.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::onCurrentChanged);
    connect(m_view, &GridView::checkClicked, this, &DataGrid::onCheckClicked);
    connect(m_view, &GridView::groupToggleRequested, this, &DataGrid::onGroupToggle);
    // A double click emits both signals, and Enter emits only rowActivated, so one rowActivated
    // handler serves both. A view row with no data-set row (a source row below zero) emits
    // nothing.
    connect(m_view, &GridView::rowDoubleClicked, this, [this](const QModelIndex &index) {
        const int row = m_proxy->sourceRow(index.row());
        if (row < 0)
            return;
        Q_EMIT rowDoubleClicked(m_model->gridRow(row, index.column()));
        Q_EMIT rowActivated(m_model->gridRow(row, index.column()));
    });
    connect(m_view, &GridView::rowEntered, this, [this](const QModelIndex &index) {
        const int row = m_proxy->sourceRow(index.row());
        if (row >= 0)
            Q_EMIT rowActivated(m_model->gridRow(row, index.column()));
    });
    connect(m_view, &GridView::contextMenuAt, this, &DataGrid::onContextMenu);
    connect(m_view, &GridView::searchTyped, this, &DataGrid::onSearchTyped);
    connect(m_view, &GridView::searchEdited, this, &DataGrid::onSearchEdited);
    connect(header, &QWidget::customContextMenuRequested, this, &DataGrid::onHeaderMenu);
    connect(header, &GridHeader::filterButtonClicked, this, &DataGrid::onFilterButton);

    // The grid's scroll bar mirrors the view's range, and the two bars copy each other's value.
    // QScrollBar::setValue emits nothing when the value is unchanged, so the copying ends after
    // one round.
    QScrollBar *inner = m_view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this] { updateFooterScrolling(); });
    connect(inner, &QScrollBar::valueChanged, m_footerScroll, &QScrollBar::setValue);
    connect(m_footerScroll, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    // Viewport resizes reach eventFilter, which refits auto-width columns.
    m_view->viewport()->installEventFilter(this);
    // Called before the view sorts, so the header's indicator is first set to the proxy's current
    // sort; the rows keep their order.
    setSortingEnabled(true);
    setHeaderHeight(40);
    setRowHeight(40);
    applyLook();
}

// Signals from the proxy are cut first, so a reset during teardown calls no slot of a
// half-destroyed grid. The model lets go of the data set here, before m_ownData is destroyed with
// the members.
DataGrid::~DataGrid()
{
    // The view and the models go before the data set the grid may own.
    disconnect(m_proxy, nullptr, this, nullptr);
    delete m_view;
    m_view = nullptr;
    m_model->setDataSet(nullptr);
}

// --- columns

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // The counter keeps this header work from counting as the user's. Filters, grouping, the sort
    // and the user's column choices name columns by index, so they are cleared before the new
    // columns arrive.
    ++m_ownHeaderChange;
    // Sorting, filters and grouping name columns of the old table.
    m_proxy->clearFilters();
    m_proxy->setGroupColumn(-1);
    clearSort();
    m_chosen.clear();
    m_widthMode = WidthMode::Layout;
    m_model->setColumns(columns);
    applyColumns();
    --m_ownHeaderChange;
}

const QList<GridColumn> &DataGrid::columns() const
{
    return m_model->columns();
}

// Moves each logical column back to its own visual place, which undoes the user's drags. A column
// without a declared width gets 84 pixels, then the user's choices of shown columns apply again.
void DataGrid::applyColumns()
{
    QHeaderView *header = m_view->horizontalHeader();
    const QList<GridColumn> &cols = m_model->columns();
    ++m_ownHeaderChange;
    for (int i = 0; i < cols.size(); ++i) {
        header->moveSection(header->visualIndex(i), i);
        resizeColumn(i, cols.at(i).width > 0 ? cols.at(i).width : 84);
    }
    applyChosenColumns();
    --m_ownHeaderChange;
    // Spans, row height and summaries depend on the columns, so they follow them.
    m_view->applySpans();
    applyRowHeight();
    recomputeSummaries();
}

// resizeColumn and hideColumn raise the counter for their one header call, so the header's signals
// do not take the change as the user's.
void DataGrid::resizeColumn(int c, int width)
{
    ++m_ownHeaderChange;
    m_view->horizontalHeader()->resizeSection(c, width);
    --m_ownHeaderChange;
}

void DataGrid::hideColumn(int c, bool hidden)
{
    ++m_ownHeaderChange;
    m_view->horizontalHeader()->setSectionHidden(c, hidden);
    --m_ownHeaderChange;
}

void DataGrid::relayoutShownColumns()
{
    // Another set of shown columns may need other row heights, widths and footer cells.
    if (m_oneLineRows)
        applyRowHeight();
    // Auto width spreads the viewport's width over the newly shown set.
    if (m_autoWidth)
        fitColumnsToWidth();
    m_footer->update();
    Q_EMIT columnsChanged();
}

// m_chosen holds only the columns the user switched in the chooser; the others follow the design's
// shown flag. For example, a design-hidden KOD1 that the user ticked stays shown.
void DataGrid::applyChosenColumns()
{
    // The user's choice in the chooser over the owner's design.
    for (int c = 0; c < m_model->columnCount(); ++c)
        hideColumn(c, !m_chosen.value(c, m_model->column(c).shown));
}

int DataGrid::columnIndex(const QString &key) const
{
    return m_model->columnOfKey(key);
}

// Changes the design's flag; a choice the user made in the chooser still decides what the header
// shows. Returns false for an unknown key.
bool DataGrid::setColumnShown(const QString &key, bool shown)
{
    const int c = columnIndex(key);
    if (c < 0)
        return false;
    m_model->setColumnShown(c, shown);
    hideColumn(c, !m_chosen.value(c, shown));
    relayoutShownColumns();
    return true;
}

// QHash::remove returns how many entries went, so the column is hidden or shown again by the
// design only when the user had chosen for it.
bool DataGrid::setColumnOffered(const QString &key, bool offered)
{
    const int c = columnIndex(key);
    if (c < 0)
        return false;
    m_model->setColumnOffered(c, offered);
    // A column taken out of the chooser is no longer the user's to switch.
    if (!offered && m_chosen.remove(c) > 0)
        hideColumn(c, !m_model->column(c).shown);
    Q_EMIT columnsChanged();
    return true;
}

// Asks the header, so the answer includes the user's choice, not only the design.
bool DataGrid::isColumnShown(const QString &key) const
{
    const int c = columnIndex(key);
    return c >= 0 && !m_view->horizontalHeader()->isSectionHidden(c);
}

bool DataGrid::isColumnOffered(const QString &key) const
{
    const int c = columnIndex(key);
    return c >= 0 && m_model->column(c).offered;
}

// Applies only in Layout mode; a negative width becomes 0.
void DataGrid::setColumnWidth(const QString &key, int width)
{
    // The user's widths (dragged or best fit) are not laid out again.
    const int c = columnIndex(key);
    if (c >= 0 && m_widthMode == WidthMode::Layout)
        resizeColumn(c, qMax(0, width));
}

int DataGrid::columnWidth(const QString &key) const
{
    const int c = columnIndex(key);
    return c < 0 ? 0 : m_view->horizontalHeader()->sectionSize(c);
}

// Logical indexes listed in visual order, after any user drag, with hidden sections skipped.
QList<int> DataGrid::visibleColumnIndexes() const
{
    QList<int> indexes;
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            indexes << logical;
    }
    return indexes;
}

QStringList DataGrid::visibleColumns() const
{
    QStringList keys;
    for (int c : visibleColumnIndexes())
        keys << m_model->column(c).key();
    return keys;
}

// In model order, not visual order, including offered columns that are hidden now.
QStringList DataGrid::chooserColumns() const
{
    QStringList keys;
    for (const GridColumn &c : m_model->columns()) {
        if (c.offered)
            keys << c.key();
    }
    return keys;
}

// The caller owns the menu through parent. Each action keeps the logical index i; the check inside
// the lambda ignores a toggle after the columns were replaced by fewer. The toggle goes into
// m_chosen, so applyChosenColumns keeps it and saveState writes it.
QMenu *DataGrid::createHeaderMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addSection(QStringLiteral("Sütunlar"));
    const QList<GridColumn> &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        const GridColumn &c = cols.at(i);
        if (!c.offered)
            continue;
        QAction *action = menu->addAction(c.chooserText());
        action->setCheckable(true);
        action->setChecked(!m_view->horizontalHeader()->isSectionHidden(i));
        action->setData(c.key());
        connect(action, &QAction::toggled, this, [this, i](bool on) {
            if (i >= m_model->columnCount())
                return;
            m_chosen[i] = on;
            hideColumn(i, !on);
            relayoutShownColumns();
            Q_EMIT layoutChangedByUser();
        });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("En Uygun Genişlik")), &QAction::triggered, this,
            &DataGrid::chooseBestFit);
    connect(menu->addAction(QStringLiteral("Varsayılan Görünüm")), &QAction::triggered, this,
            &DataGrid::restoreDefaultLayout);
    // These entries appear only when they would change something: a filter, a sort or groups to
    // open and close.
    if (isFiltered()) {
        connect(menu->addAction(QStringLiteral("Filtreyi Temizle")), &QAction::triggered, this,
                [this] { clearFilter(); });
    }
    if (isSortingEnabled() && m_proxy->sortColumn() >= 0) {
        connect(menu->addAction(QStringLiteral("Sıralamayı Kaldır")), &QAction::triggered, this,
                &DataGrid::clearSort);
    }
    if (m_proxy->groupColumn() >= 0) {
        connect(menu->addAction(QStringLiteral("Tüm Grupları Aç")), &QAction::triggered, this,
                &DataGrid::expandAllGroups);
        connect(menu->addAction(QStringLiteral("Tüm Grupları Kapat")), &QAction::triggered, this,
                &DataGrid::collapseAllGroups);
    }
    return menu;
}

void DataGrid::onHeaderMenu(const QPoint &pos)
{
    // WA_DeleteOnClose frees the menu once it closes; popup does not wait for a choice.
    QMenu *menu = createHeaderMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->horizontalHeader()->mapToGlobal(pos));
}

// --- data

void DataGrid::setDataSet(DataSet *dataSet)
{
    // previous is declared before the model switches, so the old own data set is destroyed at the
    // end of this function, after the model has let go. Passing the own set again keeps it.
    std::unique_ptr<DataSet> previous;
    if (dataSet != m_ownData.get())
        previous = std::move(m_ownData); // freed once the model has let go of it
    m_model->setDataSet(dataSet);
}

DataSet *DataGrid::dataSet() const
{
    return m_model->boundDataSet();
}

void DataGrid::detach()
{
    m_model->setAttached(false);
}

void DataGrid::attach()
{
    m_model->setAttached(true);
}

bool DataGrid::isAttached() const
{
    return m_model->isAttached();
}

void DataGrid::beginUpdate()
{
    // Calls may nest: only the outermost pair turns painting off and on.
    if (m_updateDepth++ == 0) {
        m_view->setUpdatesEnabled(false);
        m_footer->setUpdatesEnabled(false);
    }
}

void DataGrid::endUpdate()
{
    // An endUpdate without a matching beginUpdate is ignored.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth > 0)
        return;
    // Totals skipped while updates were held back are computed once here.
    if (m_summariesDirty)
        recomputeSummaries();
    m_view->applySpans();
    m_view->setUpdatesEnabled(true);
    m_footer->setUpdatesEnabled(true);
    m_view->viewport()->update();
    m_footer->update();
}

// Every field gets its type, size and optional display format. The model is bound to the new set
// before m_ownData takes it, so the old set is freed only after the model has let go.
void DataGrid::setUnboundFields(const QList<FieldDef> &fields)
{
    auto unbound = std::make_unique<DataSet>();
    for (const FieldDef &f : fields) {
        const int column = unbound->addField(f.name, f.type, f.size);
        if (!f.displayFormat.isEmpty())
            unbound->setDisplayFormat(column, f.displayFormat);
    }
    unbound->open();
    m_model->setDataSet(unbound.get());
    m_ownData = std::move(unbound);
}

// Writes to the grid's own data set if there is one, else to the bound one. Keys that name no
// field are skipped. Returns the new data-set row, or -1 without a data set.
int DataGrid::appendRow(const QVariantMap &values)
{
    DataSet *ds = m_ownData ? m_ownData.get() : dataSet();
    if (!ds)
        return -1;
    ds->disableControls(); // one reset for the whole row
    const int row = ds->appendRow();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int f = ds->fieldIndex(it.key());
        if (f >= 0)
            ds->setValue(row, f, it.value());
    }
    ds->enableControls();
    return row;
}

void DataGrid::clearRows()
{
    if (DataSet *ds = m_ownData ? m_ownData.get() : dataSet())
        ds->clearRows();
}

// --- look

void DataGrid::applyLook()
{
    m_view->gridHeader()->applyLook();
    m_view->indicator()->applyLook();
    m_view->applyLook();
    m_footer->update();
}

void DataGrid::setGridStyle(const GridStyle &style)
{
    m_look->style = style;
    applyLook();
}

const GridStyle &DataGrid::gridStyle() const
{
    return m_look->style;
}

void DataGrid::setEvenRowsAlternate(bool on)
{
    m_look->evenRowsAlternate = on;
    m_view->viewport()->update();
}

void DataGrid::setAlternatingRows(bool on)
{
    m_look->alternatingRows = on;
    m_view->viewport()->update();
}

void DataGrid::setGridLines(bool on)
{
    m_look->gridLines = on;
    m_view->viewport()->update();
}

void DataGrid::setRowHeight(int height)
{
    m_designedRowHeight = height;
    applyRowHeight();
}

void DataGrid::setOneLineRows(bool on)
{
    m_oneLineRows = on;
    applyRowHeight();
}

// For example, a 16-pixel font and a check size of 14 give max(24, 18) = 24. A shown picture
// column raises it to the designed row height, and a column's own rowHeight can raise it further.
int DataGrid::oneLineRowHeight() const
{
    // A line of text with a little air above and below; status pictures and check boxes
    // are drawn to fit the row. A picture cell keeps the size it was designed for.
    int height = qMax(QFontMetrics(m_view->font()).height() + 8, m_look->checkSize + 4);
    for (int c : visibleColumnIndexes()) {
        const GridColumn &column = m_model->column(c);
        height = qMax(height,
                      column.kind == ColumnKind::Picture ? m_designedRowHeight : column.rowHeight);
    }
    return height;
}

void DataGrid::applyRowHeight()
{
    // The rows are all as high as each other, so that long lists scroll without measuring.
    m_view->setRowHeight(m_oneLineRows ? oneLineRowHeight() : m_designedRowHeight);
}

int DataGrid::rowHeight() const
{
    return m_view->rowHeight();
}

void DataGrid::setHeaderHeight(int height)
{
    m_view->gridHeader()->setHeight(height);
}

int DataGrid::headerHeight() const
{
    return m_view->gridHeader()->height();
}

void DataGrid::setHeaderVisible(bool on)
{
    m_view->horizontalHeader()->setVisible(on);
}

// A width of 0 also hides the vertical header, which holds the indicator.
void DataGrid::setIndicatorWidth(int width)
{
    m_view->indicator()->setIndicatorWidth(width);
    m_view->verticalHeader()->setVisible(width > 0);
}

void DataGrid::setScrollPerPixel(bool on)
{
    m_view->setVerticalScrollMode(on ? QAbstractItemView::ScrollPerPixel
                                     : QAbstractItemView::ScrollPerItem);
}

void DataGrid::setPictureSize(int size)
{
    m_look->pictureSize = size;
    m_view->viewport()->update();
}

void DataGrid::setRowEmphasis(std::function<bool(const GridRow &row)> emphasised)
{
    m_look->emphasisedRow = std::move(emphasised);
    m_view->viewport()->update();
}

bool DataGrid::isRowEmphasised(int dataSetRow) const
{
    const DataSet *ds = m_model->dataSet();
    // False without an emphasis function, without a data set, or for a row outside the data set.
    return m_look->emphasisedRow && ds && dataSetRow >= 0 && dataSetRow < ds->rowCount()
           && m_look->emphasisedRow(m_model->gridRow(dataSetRow));
}

void DataGrid::setEmptyText(const QString &text)
{
    m_look->emptyText = text;
    m_view->viewport()->update();
}

QString DataGrid::emptyText() const
{
    return m_look->emptyText;
}

bool DataGrid::isEmptyTextShown() const
{
    return m_view->showsEmptyText();
}

// --- footer and summaries

void DataGrid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    m_footer->setVisible(on);
    updateFooterScrolling();
}

void DataGrid::setFooterHeight(int height)
{
    m_footer->setHeight(height);
}

// The view's bar is turned off while the footer shows, but it still tracks the content's range.
// Its rangeChanged signal keeps this bar's range, steps and value equal to it.
void DataGrid::updateFooterScrolling()
{
    // With a footer the table's own scroll bar would sit between the rows and the footer;
    // a bar of our own under the footer follows it instead.
    QScrollBar *inner = m_view->horizontalScrollBar();
    m_view->setHorizontalScrollBarPolicy(m_footerVisible ? Qt::ScrollBarAlwaysOff
                                                         : Qt::ScrollBarAsNeeded);
    m_footerScroll->setRange(inner->minimum(), inner->maximum());
    m_footerScroll->setPageStep(inner->pageStep());
    m_footerScroll->setSingleStep(inner->singleStep());
    m_footerScroll->setValue(inner->value());
    // Shown only when the content is wider than the view.
    m_footerScroll->setVisible(m_footerVisible && inner->maximum() > inner->minimum());
}

void DataGrid::setFooterSummaries(const QList<GridSummary> &summaries)
{
    m_footerSummaries = summaries;
    recomputeSummaries();
}

void DataGrid::setGroupSummaries(const QList<GridSummary> &summaries)
{
    m_groupSummaries = summaries;
    recomputeSummaries();
}

double DataGrid::summaryValueOver(const GridSummary &summary, std::size_t first,
                                  std::size_t count) const
{
    // Count reads no data: the size of the row range is the answer.
    if (summary.kind == SummaryKind::Count)
        return double(count);
    const DataSet *ds = m_model->dataSet();
    if (!ds)
        return 0.0;
    // A named field wins; otherwise the summary's column key leads to that column's field. Either
    // unknown gives 0.
    int f = -1;
    if (!summary.field.isEmpty())
        f = ds->fieldIndex(summary.field);
    else
        f = m_model->fieldColumn(columnIndex(summary.column));
    if (f < 0)
        return 0.0;
    const std::vector<int> &rows = m_proxy->orderedRows();
    double sum = 0.0;
    // Sums the sorted and filtered rows from first to first + count - 1. The range is cut at the
    // end of the list, and rows past the data set's end are skipped. For example, a group with
    // first 10 and count 3 adds rows 10 to 12 of the order.
    for (std::size_t i = first; i < first + count && i < rows.size(); ++i) {
        if (rows[i] < ds->rowCount())
            sum += ds->doubleAt(rows[i], f);
    }
    return sum;
}

QString DataGrid::summaryTextOver(const GridSummary &summary, std::size_t first,
                                  std::size_t count) const
{
    const double value = summaryValueOver(summary, first, count);
    if (summary.kind == SummaryKind::Count)
        return QLocale().toString(qint64(count));
    const DataSet *ds = m_model->dataSet();
    if (!ds)
        return {};
    int f = !summary.field.isEmpty() ? ds->fieldIndex(summary.field)
                                     : m_model->fieldColumn(columnIndex(summary.column));
    if (f < 0)
        return {};
    const FieldDef &def = ds->field(f);
    // Format order: the summary's own format, then the field's display format. An integer field
    // without either is rounded with llround, so 2.5 shows as 3. Any other field shows up to 15
    // significant digits.
    const QString format = summary.format.isEmpty() ? def.displayFormat : summary.format;
    if (!format.isEmpty())
        return formatFloat(format, value);
    if (def.type == FieldType::Integer || def.type == FieldType::LargeInt)
        return QLocale().toString(qint64(std::llround(value)));
    return QLocale().toString(value, 'g', 15);
}

double DataGrid::summaryValue(const GridSummary &summary, int group) const
{
    // -1, or a group that does not exist, means every shown row.
    if (group >= 0 && group < m_proxy->groupCount()) {
        const auto &g = m_proxy->group(group);
        return summaryValueOver(summary, std::size_t(g.first), std::size_t(g.count));
    }
    return summaryValueOver(summary, 0, m_proxy->orderedRows().size());
}

QString DataGrid::summaryText(const GridSummary &summary, int group) const
{
    if (group >= 0 && group < m_proxy->groupCount()) {
        const auto &g = m_proxy->group(group);
        return summaryTextOver(summary, std::size_t(g.first), std::size_t(g.count));
    }
    return summaryTextOver(summary, 0, m_proxy->orderedRows().size());
}

void DataGrid::recomputeSummaries()
{
    // Inside beginUpdate and endUpdate only a flag is set; endUpdate does the work once.
    if (m_updateDepth > 0) {
        m_summariesDirty = true;
        return;
    }
    m_summariesDirty = false;
    const int columns = m_model->columnCount();
    // Two summaries on the same column are joined with two spaces. A summary whose column key is
    // unknown is dropped.
    auto place = [&](std::vector<QString> &texts, const GridSummary &s, const QString &text) {
        const int c = columnIndex(s.column);
        if (c < 0)
            return;
        QString &slot = texts[std::size_t(c)];
        slot = slot.isEmpty() ? text : slot + QStringLiteral("  ") + text;
    };
    m_footerTexts.assign(std::size_t(columns), QString());
    m_footerValues.assign(std::size_t(columns), QString());
    // Footer texts carry the summary's label, while the bare values go to the footer as a separate
    // text.
    if (m_model->dataSet()) {
        for (const GridSummary &s : std::as_const(m_footerSummaries)) {
            place(m_footerTexts, s, summaryLabelled(s, summaryText(s), true));
            place(m_footerValues, s, summaryText(s));
        }
    }
    // One text vector per group, each as long as the column list; the proxy's group footer
    // callback reads them with the same bounds.
    m_groupFooterTexts.assign(std::size_t(m_proxy->groupCount()),
                              std::vector<QString>(std::size_t(columns)));
    for (int g = 0; g < m_proxy->groupCount(); ++g) {
        for (const GridSummary &s : std::as_const(m_groupSummaries))
            place(m_groupFooterTexts[std::size_t(g)], s, summaryText(s, g));
    }
    m_footer->update();
}

QString DataGrid::footerShownText(const QString &columnKey) const
{
    const int c = columnIndex(columnKey);
    // What the footer box actually draws, which can differ from footerText: a label may take room
    // from the columns to its left.
    return c >= 0 && m_footerVisible ? m_footer->box(c).text : QString();
}

QString DataGrid::footerText(const QString &columnKey) const
{
    const int c = columnIndex(columnKey);
    // Empty for an unknown key, a hidden column or a hidden footer.
    if (c < 0 || c >= int(m_footerTexts.size()) || !m_footerVisible
        || m_view->horizontalHeader()->isSectionHidden(c))
        return {};
    return m_footerTexts[std::size_t(c)];
}

// --- sorting, filtering, searching

void DataGrid::setSortingEnabled(bool on)
{
    QHeaderView *header = m_view->horizontalHeader();
    if (on && !m_view->isSortingEnabled()) {
        // Enabling sorts by the header's indicator at once; keep the data set's order.
        header->setSortIndicator(m_proxy->sortColumn(), m_proxy->sortOrder());
    }
    m_view->setSortingEnabled(on);
    header->setSortIndicatorShown(on);
}

bool DataGrid::isSortingEnabled() const
{
    return m_view->isSortingEnabled();
}

void DataGrid::sortBy(const QString &key, Qt::SortOrder order)
{
    const int c = columnIndex(key);
    // With sorting on, setting the header indicator makes the view sort, so the indicator stays in
    // step. An unknown key gives -1, which drops the sort.
    if (m_view->isSortingEnabled())
        m_view->horizontalHeader()->setSortIndicator(c, order);
    else
        m_proxy->sort(c, order);
}

void DataGrid::clearSort()
{
    // A proxy sort by -1 brings back the data set's order; it is skipped when nothing is sorted.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    if (m_proxy->sortColumn() >= 0)
        m_proxy->sort(-1);
}

void DataGrid::setFilterButtons(bool on)
{
    m_view->gridHeader()->setFilterButtons(on);
}

void DataGrid::setColumnFilter(const QString &key, const QStringList &texts)
{
    const int c = columnIndex(key);
    if (c >= 0)
        m_proxy->setFilter(c, QSet<QString>(texts.begin(), texts.end()));
    m_view->horizontalHeader()->viewport()->update();
    Q_EMIT filterChanged();
}

void DataGrid::clearFilter(const QString &key)
{
    // An empty key clears every column's filter.
    if (key.isEmpty())
        m_proxy->clearFilters();
    else if (const int c = columnIndex(key); c >= 0)
        m_proxy->clearFilter(c);
    m_view->horizontalHeader()->viewport()->update();
    Q_EMIT filterChanged();
}

bool DataGrid::isFiltered() const
{
    return m_proxy->isFiltered();
}

QStringList DataGrid::distinctValues(const QString &key) const
{
    const int c = columnIndex(key);
    return c < 0 ? QStringList() : m_proxy->distinctTexts(c);
}

GridFilterPopup *DataGrid::showFilterPopup(const QString &key)
{
    const int c = columnIndex(key);
    if (c < 0)
        return nullptr;
    QHeaderView *header = m_view->horizontalHeader();
    // Places the popup under the column's header section, as if its button had been clicked.
    const QPoint at = header->mapToGlobal(
        QPoint(header->sectionViewportPosition(c), header->height()));
    onFilterButton(c, at);
    // onFilterButton closes the other popups before adding its own; this returns the first popup
    // child found.
    return findChildren<GridFilterPopup *>().value(0);
}

void DataGrid::onFilterButton(int column, const QPoint &globalPos)
{
    for (GridFilterPopup *old : findChildren<GridFilterPopup *>())
        old->close();
    auto *popup = new GridFilterPopup(m_proxy->distinctTexts(column), m_proxy->filter(column),
                                      m_proxy->isFiltered(column), this);
    // With "all" chosen, the column's filter goes away instead of holding every value.
    connect(popup, &GridFilterPopup::applied, this,
            [this, column](const QSet<QString> &values, bool all) {
                if (all)
                    m_proxy->clearFilter(column);
                else
                    m_proxy->setFilter(column, values);
                m_view->horizontalHeader()->viewport()->update();
                Q_EMIT filterChanged();
            });
    QPoint at = globalPos;
    if (const QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // Keeps the popup on the screen. For example, a click at x 1800, on a screen whose right
        // edge is 1919, with a 300-pixel popup, opens it at x 1619.
        at.setX(qMin(at.x(), area.right() - popup->width()));
        at.setY(qMin(at.y(), area.bottom() - popup->height()));
    }
    popup->move(at);
    popup->show();
}

void DataGrid::setIncrementalSearch(bool on)
{
    m_incrementalSearch = on;
    // Turning search on or off forgets what was typed.
    m_searchText.clear();
}

int DataGrid::searchColumn() const
{
    const QModelIndex current = m_view->currentIndex();
    auto searchable = [this](int c) {
        const GridColumn &col = m_model->column(c);
        return !m_view->horizontalHeader()->isSectionHidden(c) && !col.isPicture()
               && col.kind != ColumnKind::CheckBox && col.kind != ColumnKind::Picture
               && (!col.field.isEmpty() || bool(col.text));
    };
    // The current column when it can be searched, else the first searchable shown column in visual
    // order. -1 when there is none.
    if (current.isValid() && searchable(current.column()))
        return current.column();
    for (int c : visibleColumnIndexes()) {
        if (searchable(c))
            return c;
    }
    return -1;
}

bool DataGrid::incrementalSearch(const QString &text)
{
    const int column = searchColumn();
    if (column < 0 || text.isEmpty())
        return false;
    const QString wanted = searchFold(text);
    const int rows = m_proxy->rowCount();
    // Rows are checked from the top in view order, and the first whose folded text starts with the
    // folded text typed gets focus. With no match the focus stays where it was.
    for (int viewRow = 0; viewRow < rows; ++viewRow) {
        const int row = m_proxy->sourceRow(viewRow);
        if (row < 0)
            continue;
        if (searchFold(m_model->cellText(row, column)).startsWith(wanted))
            return focusViewRow(viewRow, column);
    }
    return false;
}

void DataGrid::onSearchTyped(const QString &text)
{
    if (!m_incrementalSearch || text.isEmpty() || !text.at(0).isPrint())
        return;
    // A pause longer than twice the platform's keyboard interval starts a new word. For example,
    // "a" then "b" typed quickly searches "ab", while after a pause "b" searches alone.
    if (!m_searchTimer.isValid()
        || m_searchTimer.elapsed() > QApplication::keyboardInputInterval() * 2)
        m_searchText.clear();
    m_searchTimer.start();
    // A character that leads nowhere is refused; the text typed so far stays.
    const QString candidate = m_searchText + text;
    if (incrementalSearch(candidate))
        m_searchText = candidate;
}

void DataGrid::onSearchEdited(int key)
{
    // Escape forgets the typed text. Any other key drops its last letter and searches again, and
    // restarting the timer lets the typing go on.
    if (key == Qt::Key_Escape || m_searchText.isEmpty()) {
        m_searchText.clear();
        return;
    }
    m_searchText.chop(1);
    m_searchTimer.start();
    if (!m_searchText.isEmpty())
        incrementalSearch(m_searchText);
}

// --- groups

void DataGrid::setGroupColumn(const QString &key)
{
    // An empty or unknown key ungroups.
    m_proxy->setGroupColumn(key.isEmpty() ? -1 : columnIndex(key));
}

QString DataGrid::groupColumn() const
{
    const int c = m_proxy->groupColumn();
    return c < 0 ? QString() : m_model->column(c).key();
}

int DataGrid::groupCount() const
{
    return m_proxy->groupCount();
}

QString DataGrid::groupValue(int group) const
{
    return group >= 0 && group < groupCount() ? m_proxy->group(group).value : QString();
}

int DataGrid::groupRowCount(int group) const
{
    return group >= 0 && group < groupCount() ? m_proxy->group(group).count : 0;
}

bool DataGrid::isGroupCollapsed(int group) const
{
    return group >= 0 && group < groupCount() && m_proxy->group(group).collapsed;
}

void DataGrid::setGroupCollapsed(int group, bool collapsed)
{
    m_proxy->setGroupCollapsed(group, collapsed);
}

void DataGrid::collapseAllGroups()
{
    m_proxy->setAllGroupsCollapsed(true);
}

void DataGrid::expandAllGroups()
{
    m_proxy->setAllGroupsCollapsed(false);
}

QString DataGrid::groupFooterText(int group, const QString &columnKey) const
{
    const int c = columnIndex(columnKey);
    if (group < 0 || group >= int(m_groupFooterTexts.size()) || c < 0)
        return {};
    return m_groupFooterTexts[std::size_t(group)][std::size_t(c)];
}

void DataGrid::onGroupToggle(int viewRow, bool collapse)
{
    // Only a view row that belongs to a group toggles it.
    const int g = m_proxy->groupOf(viewRow);
    if (g >= 0)
        m_proxy->setGroupCollapsed(g, collapse);
}

// --- layout

int DataGrid::weightUnit(int width, int weightSum)
{
    // 30 pixels are held back. For example, a width of 530 and weights summing to 5 give floor(500
    // / 5) = 100 pixels per unit. A width of 30 or less, or no weight, gives 0.
    if (weightSum <= 0 || width <= 30)
        return 0;
    return int(std::floor(double(width - 30) / double(weightSum)));
}

int DataGrid::layoutByWeights(int width)
{
    // A negative width stands for the grid's own width.
    if (width < 0)
        width = this->width();
    const QList<int> visible = visibleColumnIndexes();
    int sum = 0;
    for (int c : visible)
        sum += qMax(0, m_model->column(c).weight);
    const int unit = weightUnit(width, sum);
    // Returns the unit even when it resizes nothing, and 0 when nothing can be laid out.
    if (unit <= 0)
        return 0;
    // The user's widths hold; after the user's best fit the columns fit the new rows.
    if (m_widthMode == WidthMode::User)
        return unit;
    if (m_widthMode == WidthMode::BestFit) {
        bestFit();
        return unit;
    }

    // A column whose share is narrower than its content (an amount, a code, its caption) or
    // than its declared minimum width gets that; the others share the rest by weight. When
    // even that does not fit, the rows scroll sideways rather than cut a number.
    std::vector<int> least;
    // Columns of weight 0 are not resized here.
    QList<int> weighted;
    for (int c : visible) {
        if (m_model->column(c).weight > 0) {
            weighted << c;
            least.push_back(qMax(contentWidth(c, true), m_model->column(c).minWidth));
        }
    }
    std::vector<bool> atLeast(std::size_t(weighted.size()), false);
    int shareUnit = unit;
    // Each pass fixes the columns whose share fell below their least width, then shares again. A
    // column never unfixes, so the loop ends. For example, width 530, weights 1 and 4, least 150
    // and 50: the unit is 100, so the first column is fixed at 150. Then floor(350 / 4) = 87, and
    // the second column gets 348.
    for (bool changed = true; changed;) {
        changed = false;
        int room = width - 30;
        int weights = 0;
        for (int i = 0; i < weighted.size(); ++i) {
            if (atLeast[std::size_t(i)])
                room -= least[std::size_t(i)];
            else
                weights += m_model->column(weighted.at(i)).weight;
        }
        shareUnit = weightUnit(room + 30, weights);
        for (int i = 0; i < weighted.size(); ++i) {
            if (!atLeast[std::size_t(i)]
                && m_model->column(weighted.at(i)).weight * shareUnit < least[std::size_t(i)]) {
                atLeast[std::size_t(i)] = true;
                changed = true;
            }
        }
    }
    for (int i = 0; i < weighted.size(); ++i) {
        const int c = weighted.at(i);
        // When no unit is left (every column fixed, or the fixed ones take all the room), each
        // column takes its share at the first unit or its least width, whichever is larger.
        const int share = m_model->column(c).weight * (shareUnit > 0 ? shareUnit : unit);
        // Nothing left to share: every column its even share or what it needs, and the rows
        // scroll sideways.
        if (shareUnit <= 0)
            resizeColumn(c, qMax(share, least[std::size_t(i)]));
        else
            resizeColumn(c, atLeast[std::size_t(i)] ? least[std::size_t(i)] : share);
    }
    return unit;
}

int DataGrid::contentWidth(int c, bool wholeWordsOnly) const
{
    QHeaderView *header = m_view->horizontalHeader();
    // Measures at most the first kBestFitSampleRows rows of the view.
    const int rows = qMin(m_proxy->rowCount(), kBestFitSampleRows);
    const GridColumn &col = m_model->column(c);
    int width = 0;
    // Best fit also makes room for the caption; the weight layout leaves a caption that
    // does not fit to the header, which shortens it and shows it whole as a tooltip.
    if (!wholeWordsOnly)
        width = captionWidth(c);
    // Pictures and check boxes are as wide as what they draw plus 10. A picture column, and a
    // drawn column without text, keep their current width.
    switch (col.kind) {
    case ColumnKind::StatusPicture:
    case ColumnKind::PictureMark:
    case ColumnKind::YesNoPicture:
        return qMax(width, m_look->pictureSize + 10);
    case ColumnKind::CheckBox:
        return qMax(width, m_look->checkSize + 10);
    case ColumnKind::Picture:
        return qMax(width, header->sectionSize(c));
    case ColumnKind::Drawn:
        if (!col.text)
            return qMax(width, header->sectionSize(c));
        break;
    default:
        break;
    }
    // The summaries under the column are amounts too, drawn in bold: the footer's box and
    // the group footer rows need the room. Measured from the rows as they are now, also while
    // an update holds the footer texts back.
    width = qMax(width, summaryWidth(c));
    // A wrapping column may break between words, never inside one (a barcode, an OEM no).
    // Each distinct piece is measured once at most. Shaping text is what costs here, not
    // reading the cells.
    const bool words = wholeWordsOnly && col.wraps();
    QSet<QString> distinct;
    // A whole number, or an amount with a display format, is widest at its largest or its
    // smallest value: only those two are formatted.
    std::vector<int> candidates;
    const DataSet *source = m_model->dataSet();
    const int f = m_model->fieldColumn(c);
    // For example, with values from -1250 to 980000 only those two rows are formatted. Null cells
    // and rows the model cannot read are skipped.
    const bool amount = col.kind != ColumnKind::Drawn && m_model->isNumeric(c)
                        && (!col.format.isEmpty() || !source->field(f).displayFormat.isEmpty()
                            || source->field(f).type == FieldType::Integer
                            || source->field(f).type == FieldType::LargeInt);
    if (amount) {
        int lowest = -1;
        int highest = -1;
        for (int viewRow = 0; viewRow < rows; ++viewRow) {
            const int row = m_proxy->sourceRow(viewRow);
            if (row < 0 || !m_model->isReadable(row) || source->isNull(row, f))
                continue;
            const double value = source->doubleAt(row, f);
            if (lowest < 0 || value < source->doubleAt(lowest, f))
                lowest = row;
            if (highest < 0 || value > source->doubleAt(highest, f))
                highest = row;
        }
        for (int row : {lowest, highest}) {
            if (row >= 0)
                candidates.push_back(row);
        }
    } else {
        for (int viewRow = 0; viewRow < rows; ++viewRow) {
            const int row = m_proxy->sourceRow(viewRow);
            if (row >= 0)
                candidates.push_back(row);
        }
    }
    for (const int row : candidates) {
        const QString text = m_model->cellText(row, c);
        // Splits at whitespace: "ABC 12345678" gives "ABC" and "12345678", and the longer word
        // sets the width.
        if (words) {
            qsizetype start = -1;
            for (qsizetype i = 0; i <= text.size(); ++i) {
                const bool blank = i == text.size() || text.at(i).isSpace();
                if (!blank && start < 0)
                    start = i;
                else if (blank && start >= 0) {
                    distinct.insert(text.mid(start, i - start));
                    start = -1;
                }
            }
        } else {
            // Each line of a cell counts on its own, trimmed.
            for (const QStringView line : QStringTokenizer(text, u'\n'))
                distinct.insert(line.trimmed().toString());
        }
    }
    // A piece is as wide as its letters one by one, or narrower where the font kerns: the
    // letters are measured once each, without shaping, and only a piece that could be wider
    // than the widest found is shaped and measured.
    const QFontMetricsF exact(m_view->font());
    QHash<char16_t, qreal> letterWidths;
    const qreal widestLetter = qMax<qreal>(1, exact.maxWidth());
    auto letters = [&](const QString &piece) {
        qreal sum = 0;
        for (const QChar ch : piece) {
            if (ch.isSurrogate()) {
                sum += widestLetter; // outside the basic plane: assume the widest
                continue;
            }
            auto found = letterWidths.constFind(ch.unicode());
            if (found == letterWidths.constEnd())
                found = letterWidths.insert(ch.unicode(), exact.horizontalAdvance(ch));
            sum += *found;
        }
        return sum;
    };
    std::vector<std::pair<qreal, QString>> pieces;
    pieces.reserve(std::size_t(distinct.size()));
    for (const QString &piece : std::as_const(distinct))
        pieces.emplace_back(letters(piece), piece);
    // The pieces are sorted by their letter-by-letter upper bound, widest first. Once a bound plus
    // 12 fits the width found, every later piece fits too, so shaping stops. For example, at width
    // 120 a next bound of 100 gives 112 and ends the loop.
    std::sort(pieces.begin(), pieces.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[bound, piece] : pieces) {
        if (qCeil(bound) + 12 <= width || width >= kBestFitMaxWidth)
            break;
        width = qMax(width, qCeil(exact.horizontalAdvance(piece)) + 12);
    }
    // No column measures wider than kBestFitMaxWidth.
    return qMin(width, kBestFitMaxWidth);
}

int DataGrid::captionWidth(int c) const
{
    const QFontMetrics headerMetrics(m_look->style.headerFont);
    // 12 pixels of padding, plus 18 for a filter button and 10 for the sort indicator. For
    // example, a 60-pixel caption with both gets 100.
    int width = headerMetrics.horizontalAdvance(m_model->column(c).headerText()) + 12;
    if (m_view->gridHeader()->filterButtons())
        width += 18;
    if (isSortingEnabled())
        width += 10;
    return width;
}

int DataGrid::summaryWidth(int c) const
{
    QFont bold = m_footer->font();
    bold.setBold(true);
    const QFontMetrics footerMetrics(bold);
    QFont groupBold = m_view->font();
    groupBold.setBold(true);
    const QFontMetrics groupMetrics(groupBold);
    // Texts joined as recomputeSummaries joins them when a column has several, without the
    // labels.
    auto textOf = [&](const QList<GridSummary> &summaries, int group) {
        QString text;
        for (const GridSummary &s : summaries) {
            if (columnIndex(s.column) != c)
                continue;
            const QString one = summaryText(s, group);
            text = text.isEmpty() ? one : text + QStringLiteral("  ") + one;
        }
        return text;
    };
    int width = 0;
    if (!m_model->dataSet())
        return width;
    // The footer box: 2 + 6 pixels left of the text, 7 + 3 right of it. Its value, that is:
    // a label finds its room over the boxless columns to the left (GridFooter::box).
    if (m_footerVisible && !m_view->horizontalHeader()->isSectionHidden(c)) {
        const QString footer = textOf(m_footerSummaries, -1);
        if (!footer.isEmpty())
            width = footerMetrics.horizontalAdvance(footer) + 18;
    }
    if (!m_groupSummaries.isEmpty()) {
        for (int g = 0; g < m_proxy->groupCount(); ++g) {
            const QString text = textOf(m_groupSummaries, g);
            if (!text.isEmpty())
                width = qMax(width, groupMetrics.horizontalAdvance(text) + 14);
        }
    }
    return width;
}

void DataGrid::bestFit()
{
    // Does nothing in User mode. Captions are measured too, and a cell of several words is
    // measured whole.
    if (m_widthMode == WidthMode::User)
        return;
    for (int c : visibleColumnIndexes())
        resizeColumn(c, contentWidth(c, false));
}

void DataGrid::chooseBestFit()
{
    // The mode is kept, so layoutByWeights and restoreState fit again after new rows.
    m_widthMode = WidthMode::BestFit;
    bestFit();
    Q_EMIT layoutChangedByUser();
}

void DataGrid::setAutoWidth(bool on)
{
    m_autoWidth = on;
    if (on)
        fitColumnsToWidth();
}

void DataGrid::fitColumnsToWidth()
{
    // The declared widths are proportions, each at least 1.
    const QList<int> visible = visibleColumnIndexes();
    int declared = 0;
    for (int c : visible)
        declared += qMax(1, m_model->column(c).width);
    const int available = m_view->viewport()->width();
    // Only in Layout mode: best fit and the user's own widths stay as they are.
    if (visible.isEmpty() || available <= 0 || m_widthMode != WidthMode::Layout)
        return;
    // A column whose share is below its minimum width (a barcode whole) or its caption gets
    // that; the others share what is left in proportion.
    std::vector<int> least;
    for (int c : visible)
        least.push_back(qMax(m_model->column(c).minWidth, captionWidth(c)));
    std::vector<bool> atMinimum(std::size_t(visible.size()), false);
    int room = available;
    int shares = declared;
    // Fixes each column whose proportional share falls below its minimum width or caption width,
    // and repeats until none changes. Each fixed column leaves the shared room and the share
    // total.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < visible.size(); ++i) {
            const GridColumn &col = m_model->column(visible.at(i));
            if (atMinimum[std::size_t(i)] || shares <= 0)
                continue;
            // 64-bit, so room times width cannot overflow int.
            if (qint64(room) * qMax(1, col.width) / shares < least[std::size_t(i)]) {
                atMinimum[std::size_t(i)] = true;
                room -= least[std::size_t(i)];
                shares -= qMax(1, col.width);
                changed = true;
            }
        }
    }
    int last = -1;
    for (int i = 0; i < visible.size(); ++i) {
        if (!atMinimum[std::size_t(i)])
            last = i;
    }
    int used = 0;
    for (int i = 0; i < visible.size(); ++i) {
        const GridColumn &col = m_model->column(visible.at(i));
        int width = least[std::size_t(i)];
        if (!atMinimum[std::size_t(i)]) {
            // The last unfixed column takes what integer division left over. For example, a
            // 500-pixel viewport and columns declared 100 and 300 get 125 and 375.
            width = i == last ? room - used
                              : int(qint64(room) * qMax(1, col.width) / qMax(1, shares));
            used += width;
        }
        // No column gets less than 8 pixels, even when the room runs out.
        resizeColumn(visible.at(i), qMax(8, width));
    }
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The owner hears the new width and can lay the columns out by weight again.
    Q_EMIT resized(event->size().width());
}

void DataGrid::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // One line of another font is another height.
    if (event->type() == QEvent::FontChange && m_oneLineRows)
        applyRowHeight();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The rows' width changes with the grid and with the vertical scroll bar coming and going.
    if (m_autoWidth && watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitColumnsToWidth();
    return QFrame::eventFilter(watched, event);
}

// --- rows

int DataGrid::rowCount() const
{
    // Counts the sorted and filtered data rows, without group header rows.
    return int(m_proxy->orderedRows().size());
}

std::vector<int> DataGrid::rows() const
{
    return m_proxy->orderedRows();
}

GridRow DataGrid::focusedRow() const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return {};
    const int row = m_proxy->sourceRow(current.row());
    // An empty GridRow when there is no current cell or it is not on a data row.
    return row < 0 ? GridRow() : m_model->gridRow(row, current.column());
}

bool DataGrid::focusViewRow(int viewRow, int column)
{
    if (viewRow < 0 || viewRow >= m_proxy->rowCount())
        return false;
    // A hidden or negative column falls back to the current column, then to the first shown one,
    // then to 0.
    if (column < 0 || m_view->horizontalHeader()->isSectionHidden(column)) {
        const QModelIndex current = m_view->currentIndex();
        column = current.isValid() ? current.column() : -1;
        if (column < 0 || m_view->horizontalHeader()->isSectionHidden(column)) {
            const QList<int> visible = visibleColumnIndexes();
            column = visible.isEmpty() ? 0 : visible.first();
        }
    }
    const QModelIndex index = m_proxy->index(viewRow, column);
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
    return true;
}

bool DataGrid::focusRow(int dataSetRow)
{
    // A data-set row with no view row is refused by focusViewRow's range check.
    return focusViewRow(m_proxy->viewRowOf(dataSetRow));
}

GridRow DataGrid::rowAt(int dataSetRow) const
{
    return m_model->gridRow(dataSetRow);
}

void DataGrid::setContextMenu(QMenu *menu)
{
    m_contextMenu = menu;
}

void DataGrid::onContextMenu(const QPoint &globalPos, const QModelIndex &index)
{
    const int row = index.isValid() ? m_proxy->sourceRow(index.row()) : -1;
    const GridRow gridRow = row >= 0 ? m_model->gridRow(row, index.column()) : GridRow();
    // The signal comes first, so handlers can prepare the menu's actions before it opens. The grid
    // does not own the menu.
    Q_EMIT contextMenuRequested(globalPos, gridRow);
    if (m_contextMenu)
        m_contextMenu->popup(globalPos);
}

void DataGrid::onCheckClicked(const QModelIndex &index)
{
    const int row = m_proxy->sourceRow(index.row());
    const int f = m_model->fieldColumn(index.column());
    const DataSet *ds = m_model->dataSet();
    if (row < 0 || f < 0 || !ds || !isEnabled())
        return;
    // The grid writes nothing; it only reports the value wanted. 1 becomes 0, and any other value,
    // null included, becomes 1. A disabled grid ignores the click.
    const int wanted = ds->intAt(row, f) == 1 ? 0 : 1;
    Q_EMIT checkToggled(m_model->gridRow(row, index.column()),
                        m_model->column(index.column()).key(), wanted);
}

void DataGrid::onContentChanged()
{
    m_view->applySpans();
    recomputeSummaries();
}

void DataGrid::onAboutToReset()
{
    const QModelIndex current = m_view->currentIndex();
    // Kept as a data-set row, because view rows change with the reset.
    m_resetFocusRow = current.isValid() ? m_proxy->sourceRow(current.row()) : -1;
}

void DataGrid::onReset()
{
    m_searchText.clear();
    // Keep the focused record when it is still shown, else focus the first row, as a list
    // does after a load.
    int viewRow = m_proxy->viewRowOf(m_resetFocusRow);
    if (viewRow < 0 && m_proxy->rowCount() > 0)
        viewRow = 0;
    m_resetFocusRow = -1;
    // -2 matches no key onCurrentChanged can make (-1, a row of 0 or more, or -3 and below), so
    // the next focus is always reported.
    m_lastFocused = -2; // the rows are new: report the focus again
    if (viewRow >= 0)
        focusViewRow(viewRow);
    else
        onCurrentChanged();
}

void DataGrid::onCurrentChanged()
{
    const GridRow row = focusedRow();
    const QModelIndex current = m_view->currentIndex();
    // -1 means no current cell, a data row counts by its data-set row, and any other view row
    // counts as -3 minus that row. For example, a group row at view row 4 gives -7.
    const int key = current.isValid() ? (row.isValid() ? row.row() : -3 - current.row()) : -1;
    if (key == m_lastFocused)
        return;
    m_lastFocused = key;
    Q_EMIT focusedRowChanged(row);
}

// --- the user's layout

namespace {

// The names the state is written with: it outlives the program's version.
constexpr char StateOrder[] = "order";
constexpr char StateShown[] = "shown";
constexpr char StateWidthMode[] = "widthMode";
constexpr char StateWidths[] = "widths";
constexpr char StateSortColumn[] = "sortColumn";
constexpr char StateSortOrder[] = "sortOrder";

// A name's position is the WidthMode's value: saveState reads by int(m_widthMode) and restoreState
// turns the position back into the mode, so the order must match the enum.
constexpr const char *WidthModeNames[] = {"layout", "bestFit", "user"};

QString stateName(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// Columns are stored by key in visual order, so the state still reads after columns are added or
// removed. Only the user's choices, only the widths in User mode and only an active sort are
// written.
QVariantMap DataGrid::saveState() const
{
    const QHeaderView *header = m_view->horizontalHeader();
    QVariantMap state;
    QStringList order;
    for (int visual = 0; visual < header->count(); ++visual)
        order << m_model->column(header->logicalIndex(visual)).key();
    state.insert(stateName(StateOrder), order);
    QVariantMap shown;
    for (auto it = m_chosen.constBegin(); it != m_chosen.constEnd(); ++it)
        shown.insert(m_model->column(it.key()).key(), it.value());
    state.insert(stateName(StateShown), shown);
    state.insert(stateName(StateWidthMode), QString::fromLatin1(WidthModeNames[int(m_widthMode)]));
    if (m_widthMode == WidthMode::User) {
        QVariantMap widths;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            if (!header->isSectionHidden(c))
                widths.insert(m_model->column(c).key(), header->sectionSize(c));
        }
        state.insert(stateName(StateWidths), widths);
    }
    if (const int sorted = m_proxy->sortColumn(); sorted >= 0) {
        state.insert(stateName(StateSortColumn), m_model->column(sorted).key());
        state.insert(stateName(StateSortOrder), int(m_proxy->sortOrder()));
    }
    return state;
}

void DataGrid::restoreState(const QVariantMap &state)
{
    QHeaderView *header = m_view->horizontalHeader();
    const int count = m_model->columnCount();
    // Raised while the header is rearranged, so none of it counts as the user's.
    ++m_ownHeaderChange;

    // The order: the stored keys the table still has, then each column the state does not
    // name right after the column that precedes it in the table.
    QList<int> order;
    for (const QString &key : state.value(stateName(StateOrder)).toStringList()) {
        const int c = columnIndex(key);
        if (c >= 0 && !order.contains(c))
            order << c;
    }
    for (int c = 0; c < count; ++c) {
        if (order.contains(c))
            continue;
        // For example, table A, B, C, D with stored order C, A gives C, D, A, B: B goes after A
        // and D after C. An unnamed first column goes to the front.
        const qsizetype before = c == 0 ? -1 : order.indexOf(c - 1);
        order.insert(before + 1, c);
    }
    for (int visual = 0; visual < order.size(); ++visual)
        header->moveSection(header->visualIndex(order.at(visual)), visual);

    m_chosen.clear();
    const QVariantMap shown = state.value(stateName(StateShown)).toMap();
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it) {
        const int c = columnIndex(it.key());
        // Choices for unknown columns, or columns no longer offered in the chooser, are dropped.
        if (c >= 0 && m_model->column(c).offered)
            m_chosen.insert(c, it.value().toBool());
    }
    applyChosenColumns();
    if (m_oneLineRows)
        applyRowHeight();

    const QString mode = state.value(stateName(StateWidthMode)).toString();
    // A missing or unknown name means Layout.
    m_widthMode = WidthMode::Layout;
    for (int m = 0; m < int(std::size(WidthModeNames)); ++m) {
        if (mode == QLatin1String(WidthModeNames[m]))
            m_widthMode = WidthMode(m);
    }
    if (m_widthMode == WidthMode::User) {
        const QVariantMap widths = state.value(stateName(StateWidths)).toMap();
        for (auto it = widths.constBegin(); it != widths.constEnd(); ++it) {
            const int c = columnIndex(it.key());
            // Widths of 0 or less are skipped, and the others are raised to the header's minimum
            // section size.
            if (c >= 0 && it.value().toInt() > 0)
                resizeColumn(c, qMax(header->minimumSectionSize(), it.value().toInt()));
        }
    } else if (m_widthMode == WidthMode::BestFit) {
        bestFit();
    }

    const int sorted = columnIndex(state.value(stateName(StateSortColumn)).toString());
    // The sort comes back only for a column with a field while sorting is on; otherwise any sort
    // is removed.
    if (sorted >= 0 && !m_model->column(sorted).field.isEmpty() && isSortingEnabled())
        sortBy(m_model->column(sorted).key(),
               state.value(stateName(StateSortOrder)).toInt() == Qt::DescendingOrder
                   ? Qt::DescendingOrder
                   : Qt::AscendingOrder);
    else
        clearSort();
    --m_ownHeaderChange;

    // Runs after the counter is lowered; its resizes raise the counter again on their own.
    if (m_autoWidth)
        fitColumnsToWidth();
    m_view->applySpans();
    m_footer->update();
    Q_EMIT columnsChanged();
}

void DataGrid::restoreDefaultLayout()
{
    // Forgets the user's choices and widths; applyColumns then restores design order, widths and
    // shown flags.
    m_chosen.clear();
    m_widthMode = WidthMode::Layout;
    ++m_ownHeaderChange;
    clearSort();
    --m_ownHeaderChange;
    applyColumns();
    if (m_autoWidth)
        fitColumnsToWidth();
    m_footer->update();
    Q_EMIT columnsChanged();
    Q_EMIT layoutChangedByUser();
    // The owner lays the columns out by its rules again, as after any change of size.
    Q_EMIT resized(width());
}

// --- export

bool DataGrid::exportToExcel(const QString &path, QString *error) const
{
    // Hands the whole grid to exportGridToExcel, which returns the result; error receives its
    // message.
    return exportGridToExcel(*this, path, error);
}

} // namespace Mervak
