// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/gridview.h"

#include "remote/dataset.h"
#include "widgets/datasetmodel.h"
#include "widgets/griddelegate.h"
#include "widgets/gridheader.h"
#include "widgets/gridproxymodel.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace Mervak {

namespace {

// Width in pixels of the strip at the left edge of a group header cell where a single press
// toggles the group.
constexpr int kExpanderWidth = 24;

} // namespace

GridView::GridView(GridProxyModel *proxy, const GridLook *look, QWidget *parent)
    : QTableView(parent)
    , m_proxy(proxy)
    , m_look(look)
    , m_header(new GridHeader(look, this))
    , m_indicator(new GridIndicator(look, this))
    , m_delegate(new GridDelegate(proxy, look, this))
{
    setHorizontalHeader(m_header);
    setVerticalHeader(m_indicator);
    setModel(proxy);
    setItemDelegate(m_delegate);
    // Rows are selected whole, one at a time, and never edited in place: clicks and keys leave the
    // view only as signals.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With the built-in grid off, the delegate is the only thing that draws cell lines.
    setShowGrid(false); // the delegate draws the lines in the grid's colour
    setWordWrap(true);
    setFrameShape(QFrame::NoFrame);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setCornerButtonEnabled(false);
    // Goes through the indicator's default section size, so every row shares one height.
    setRowHeight(40);
    applyLook();
}

void GridView::applyLook()
{
    // The corner above the row indicator belongs to the header.
    if (auto *corner = findChild<QAbstractButton *>()) {
        corner->setStyleSheet(
            QStringLiteral("QTableCornerButton::section { background-color: %1; border: none; }")
                .arg(m_look->style.header.name()));
    }
    viewport()->update();
}

bool GridView::showsEmptyText() const
{
    // The proxy must have a data model here, because its pointer is used without a check. A null
    // data set only means that no text shows.
    const DataSetModel *model = m_proxy->dataModel();
    const DataSet *rows = model->dataSet();
    // Not while a load holds the data set, nor before the first one: "nothing" would be
    // premature.
    return !m_look->emptyText.isEmpty() && model->isAttached() && rows && rows->isOpen()
           && rows->rowCount() == 0;
}

void GridView::paintEvent(QPaintEvent *event)
{
    // The base table paints first, so the empty text lies over the bare grid.
    QTableView::paintEvent(event);
    if (!showsEmptyText())
        return;
    QPainter p(viewport());
    QFont font = this->font();
    // Scales the widget font by 1.4, so a 10 pt font becomes 14 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    p.setFont(font);
    // Softer than a value, but to be read on the grid's grey.
    QColor colour = palette().color(QPalette::Text);
    // 170 of 255 leaves the text partly see-through.
    colour.setAlpha(170);
    p.setPen(colour);
    // Under the header, where the first rows would be, so that it reads as the list's.
    const QRect area = viewport()->rect().adjusted(12, 24, -12, -12);
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_look->emptyText);
}

void GridView::setRowHeight(int height)
{
    // Heights below 1 are raised to 1. Because rows are never measured, one value sets them all.
    m_indicator->setDefaultSectionSize(qMax(1, height));
}

int GridView::rowHeight() const
{
    return m_indicator->defaultSectionSize();
}

// Makes each group header row span every column. For example, headers at view rows 0 and 5 in a
// 4-column grid give setSpan(0, 0, 1, 4) and setSpan(5, 0, 1, 4).
void GridView::applySpans()
{
    // Spans are kept by the view per row; only group header rows carry one.
    const int columns = m_proxy->columnCount();
    std::vector<int> rows;
    for (int g = 0; g < m_proxy->groupCount(); ++g)
        rows.push_back(m_proxy->headerRowOf(g));
    // Leaves the spans alone when both the header rows and the column count match the last call,
    // so repeated calls cost no clearSpans.
    if (rows == m_spannedRows && columns == m_spannedColumns)
        return;
    clearSpans();
    m_spannedRows.clear();
    m_spannedColumns = columns;
    // With fewer than two columns no span is set. The stored rows stay empty, so the next call
    // compares against none.
    if (columns < 2)
        return;
    for (int row : rows)
        setSpan(row, 0, 1, columns);
    m_spannedRows = std::move(rows);
}

bool GridView::isCheckCell(const QModelIndex &index) const
{
    if (!index.isValid() || m_proxy->rowKind(index.row()) != GridProxyModel::DataRow)
        return false;
    // Proxy columns are looked up directly as data model columns.
    return m_proxy->dataModel()->column(index.column()).kind == ColumnKind::CheckBox;
}

bool GridView::isOnExpander(const QModelIndex &index, const QPoint &pos) const
{
    if (!index.isValid() || m_proxy->rowKind(index.row()) != GridProxyModel::GroupHeaderRow)
        return false;
    const QRect rect = visualRect(index);
    // The test is half-open: with a cell left of 100, x from 100 to 123 is on the expander.
    return pos.x() >= rect.left() && pos.x() < rect.left() + kExpanderWidth;
}

void GridView::keyboardSearch(const QString &search)
{
    // Replaces the view's built-in type-to-find: the text only goes out to whoever handles the
    // search.
    Q_EMIT searchTyped(search);
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    // The base handles the press first, so the current index and selection have already moved when
    // a signal goes out.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (isCheckCell(index)) {
        Q_EMIT checkClicked(index);
    } else if (isOnExpander(index, pos)) {
        const bool collapsed = index.data(GridProxyModel::GroupCollapsedRole).toBool();
        // The request carries the group's view row and the state it should take, the opposite of
        // the current one.
        Q_EMIT groupToggleRequested(index.row(), !collapsed);
    }
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler is never called, so a double click only has the effects listed here.
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        event->accept();
        return;
    }
    // A double click on a check box is one toggle, which the first press made.
    if (isCheckCell(index)) {
        event->accept();
        return;
    }
    switch (m_proxy->rowKind(index.row())) {
    case GridProxyModel::GroupHeaderRow:
        // A double click on the expander is left alone, because its first press already toggled
        // the group. Elsewhere on the header row the press did nothing, so the double click
        // toggles.
        if (!isOnExpander(index, pos)) {
            const bool collapsed = index.data(GridProxyModel::GroupCollapsedRole).toBool();
            Q_EMIT groupToggleRequested(index.row(), !collapsed);
        }
        break;
    case GridProxyModel::DataRow:
        Q_EMIT rowDoubleClicked(index);
        break;
    case GridProxyModel::GroupFooterRow:
        break;
    }
    event->accept();
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // The DataRow fallback is only read behind the isValid checks below.
    const auto kind = current.isValid() ? m_proxy->rowKind(current.row()) : GridProxyModel::DataRow;
    if (current.isValid() && kind == GridProxyModel::GroupHeaderRow) {
        const bool collapsed = current.data(GridProxyModel::GroupCollapsedRole).toBool();
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Minus:
            // The arrow keys are accepted even when the group already has the wanted state, so
            // they never reach the base and never move the cursor off a group header.
            if (!collapsed)
                Q_EMIT groupToggleRequested(current.row(), true);
            event->accept();
            return;
        case Qt::Key_Right:
        case Qt::Key_Plus:
            if (collapsed)
                Q_EMIT groupToggleRequested(current.row(), false);
            event->accept();
            return;
        default:
            break;
        }
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return on a group or footer row falls through to the base handler.
        if (current.isValid() && kind == GridProxyModel::DataRow) {
            Q_EMIT rowEntered(current);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Space:
        if (isCheckCell(current)) {
            Q_EMIT checkClicked(current);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Backspace:
    // These two keys are always taken and reported to the search, so the base never sees them.
    case Qt::Key_Escape:
        Q_EMIT searchEdited(event->key());
        event->accept();
        return;
    default:
        break;
    }
    // All other keys, including the arrow keys on data rows, get the table's own navigation.
    QTableView::keyPressEvent(event);
}

void GridView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // A right click on a data row makes that row current, so the menu acts on it. On group rows or
    // empty space the current row stays, and the signal may carry an invalid index.
    if (index.isValid() && m_proxy->rowKind(index.row()) == GridProxyModel::DataRow)
        setCurrentIndex(index);
    Q_EMIT contextMenuAt(event->globalPos(), index);
    event->accept();
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Tells the indicator which row to mark as focused; -1 clears the mark.
    m_indicator->setFocusedSection(current.isValid() ? current.row() : -1);
}

GridFooter::GridFooter(GridView *view, const GridLook *look, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_look(look)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(m_height);
    // Repaints when columns resize, when their count changes or when the view scrolls sideways, so
    // the boxes stay under their columns.
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
            qOverload<>(&QWidget::update));
    connect(view->horizontalHeader(), &QHeaderView::sectionCountChanged, this,
            qOverload<>(&QWidget::update));
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
}

void GridFooter::setHeight(int height)
{
    // Heights below 1 are raised to 1.
    m_height = qMax(1, height);
    setFixedHeight(m_height);
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, m_height);
}

GridFooter::Box GridFooter::box(int logical) const
{
    // Without a text function no column has a box.
    if (!m_text)
        return {};
    const QHeaderView *header = m_view->horizontalHeader();
    const Text text = m_text(logical);
    if (text.whole.isEmpty() || header->isSectionHidden(logical))
        return {};
    QFont font = this->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The text sits 6 pixels in from the box's left and 7 from its right.
    const int wanted = metrics.horizontalAdvance(text.whole) + 13;
    const int left = m_view->viewport()->geometry().left();
    int from = header->sectionViewportPosition(logical);
    const int to = from + header->sectionSize(logical);
    // Walks left in visual order, skipping hidden columns, and takes in each neighbour that has no
    // summary of its own until the box is wide enough. It stops at the first neighbour that has a
    // summary. For example, with a column 80 px wide and 150 px wanted, empty neighbours of 60 and
    // 50 px widen it to 140 and then 190.
    for (int visual = header->visualIndex(logical) - 1; visual >= 0 && to - from < wanted;
         --visual) {
        const int neighbour = header->logicalIndex(visual);
        if (header->isSectionHidden(neighbour))
            continue;
        if (!m_text(neighbour).whole.isEmpty())
            break;
        from = header->sectionViewportPosition(neighbour);
    }
    // Keeps the box at least as wide as its own column.
    from = qMin(from, to - header->sectionSize(logical));
    // Shifted by the viewport's left edge into footer coordinates. The box starts at y 1, under
    // the top line.
    const QRect rect(left + from, 1, to - from, height() - 1);
    // If the widened box still lacks room, only the value shows, unless the value is empty.
    return {rect, to - from >= wanted || text.value.isEmpty() ? text.whole : text.value};
}

void GridFooter::paintEvent(QPaintEvent *)
{
    const GridStyle &s = m_look->style;
    QPainter p(this);
    p.fillRect(rect(), s.footer);
    p.setPen(s.footerText.lighter(300));
    p.drawLine(rect().topLeft(), rect().topRight());
    // Without a text function the footer is a bare strip with its top line.
    if (!m_text)
        return;

    QFont font = this->font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(s.footerText);
    const QHeaderView *header = m_view->horizontalHeader();
    const int left = m_view->viewport()->geometry().left();
    const int right = m_view->viewport()->geometry().right();
    const DataSetModel *model = m_view->proxy()->dataModel();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const Box box = this->box(logical);
        if (box.text.isEmpty())
            continue;
        const QRect &cell = box.rect;
        // Skips boxes that lie wholly outside the viewport's horizontal span.
        if (cell.right() < left || cell.left() > right)
            continue;
        p.save();
        // Clips to the viewport's span, so a box that is partly scrolled out does not draw past
        // it. save and restore undo the clip and pens for each box.
        p.setClipRect(QRect(QPoint(left, 0), QPoint(right, height())));
        // A sunken box under the column, like the summary cells of the original lists.
        p.setPen(s.footerText.lighter(250));
        p.setBrush(s.footer.lighter(104));
        p.drawRect(cell.adjusted(2, 2, -3, -3));
        p.setPen(s.footerText);
        // Keeps only the horizontal part of the column's alignment, and any centred alignment
        // becomes plain centre.
        Qt::Alignment alignment = model->alignment(logical) & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignHCenter)
            alignment = Qt::AlignHCenter;
        // The insets match the 13 px that box() adds to the wanted width.
        const QRect area = cell.adjusted(6, 0, -7, 0);
        drawFittedLine(&p, area, box.text, alignment | Qt::AlignVCenter);
        p.restore();
    }
}

} // namespace Mervak
