// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/griddelegate.h"

#include "widgets/datasetmodel.h"
#include "widgets/gridproxymodel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace Mervak {

namespace {

// The horizontal padding inside a cell, used for text, check boxes and pictures alike.
constexpr int kTextMargin = 4;

} // namespace

// The picture cache counts cost in kilobytes: 64 * 1024 * 1024 / 1024 = 65536 KB. picturePixmap
// charges each pixmap its image size in KB.
GridDelegate::GridDelegate(const GridProxyModel *proxy, const GridLook *look, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_proxy(proxy)
    , m_look(look)
    , m_pictures(64 * 1024 * 1024 / 1024) // cost in kilobytes: 64 MB of decoded pictures
{}

// With alternation on, evenRowsAlternate picks the parity that gets the alternate colour. With the
// default false, row 0 is even, even != false, so it gets content. Row 1 gives false == false, so
// it gets alternate.
QColor GridDelegate::rowColour(int viewRow) const
{
    const GridStyle &s = m_look->style;
    if (!m_look->alternatingRows)
        return s.content;
    const bool even = viewRow % 2 == 0;
    return even == m_look->evenRowsAlternate ? s.alternate : s.content;
}

// The box is the check size capped at the cell height minus 2, so checkSize 18 in a 16-pixel cell
// gives 14. It is centred vertically and placed by the horizontal alignment, centred when neither
// left nor right is set.
QRect GridDelegate::checkRect(const QRect &cell, Qt::Alignment alignment) const
{
    const int size = qMin(m_look->checkSize, cell.height() - 2);
    QRect box(0, 0, size, size);
    const int y = cell.top() + (cell.height() - size) / 2;
    if (alignment & Qt::AlignLeft)
        box.moveTo(cell.left() + kTextMargin, y);
    else if (alignment & Qt::AlignRight)
        box.moveTo(cell.right() - kTextMargin - size, y);
    else
        box.moveTo(cell.left() + (cell.width() - size) / 2, y);
    return box;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // The cell painters change the pen, brush, font, clip and render hints; restoring at the end
    // keeps these from leaking into the next cell.
    painter->save();
    // The proxy's row kind chooses the painter; only data rows get the column definition for their
    // view column.
    switch (m_proxy->rowKind(index.row())) {
    case GridProxyModel::GroupHeaderRow:
        paintGroupHeader(painter, option, index);
        break;
    case GridProxyModel::GroupFooterRow:
        paintGroupFooter(painter, option, index);
        break;
    case GridProxyModel::DataRow:
        paintDataCell(painter, option, index, m_proxy->dataModel()->column(index.column()));
        break;
    }
    // Grid lines are drawn after the content so the content cannot cover them. Only the right and
    // bottom edges are drawn, and the neighbouring cells supply the others.
    if (m_look->gridLines) {
        const QRect r = option.rect;
        painter->setPen(m_look->style.gridLine);
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    painter->restore();
}

void GridDelegate::paintDataCell(QPainter *p, const QStyleOptionViewItem &option,
                                 const QModelIndex &index, const GridColumn &column) const
{
    const GridStyle &s = m_look->style;
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    const DataSetModel *model = m_proxy->dataModel();
    // The view row goes through the proxy to the data set row; the column index is used as it
    // stands for the model's columns.
    const int sourceRow = m_proxy->sourceRow(index.row());
    // An unreadable row is given its background only; the return below skips all content.
    const bool readable = model->isReadable(sourceRow);
    // Grids whose rows are bold already tell an emphasised row by its colour as well.
    const bool emphasised = readable && m_look->emphasisedRow
                            && m_look->emphasisedRow(model->gridRow(sourceRow, index.column()));
    // Selection takes precedence over emphasis, and emphasis over the alternating row colour.
    const QColor background = selected     ? s.selection
                              : emphasised ? s.groupRow
                                           : rowColour(index.row());
    QColor textColour = selected ? s.selectionText : (emphasised ? s.groupText : s.text);
    // A disabled cell always uses grey text, whatever the selection or emphasis.
    if (!enabled)
        textColour = QColor(120, 120, 120);
    p->fillRect(option.rect, background);

    if (!readable)
        return;
    const Qt::Alignment alignment = model->alignment(index.column());
    const QRect rect = option.rect;
    QFont font = option.font;
    if (emphasised)
        font.setBold(true);
    p->setFont(font);
    p->setPen(textColour);
    // Clipping keeps pictures and owner-drawn content inside the cell rectangle.
    p->setClipRect(rect);

    switch (column.kind) {
    case ColumnKind::Text:
    case ColumnKind::WrappedText:
    case ColumnKind::CentredLabel:
        paintText(p, rect, model->cellText(sourceRow, index.column()), alignment, column.wraps());
        return;
    case ColumnKind::StatusPicture:
    case ColumnKind::PictureMark:
    case ColumnKind::YesNoPicture: {
        const int f = model->fieldColumn(index.column());
        // A null field shows no picture at all, rather than the picture for 0.
        if (f < 0 || model->dataSet()->isNull(sourceRow, f))
            return;
        const GridPicture picture = column.effectivePictures().pictureFor(
            model->dataSet()->intAt(sourceRow, f));
        const int size = qMin(m_look->pictureSize, rect.height() - 4);
        paintPixmap(p, rect, gridPixmap(picture, size), alignment);
        return;
    }
    case ColumnKind::CheckBox: {
        const int f = model->fieldColumn(index.column());
        if (f < 0)
            return;
        // Only exactly 1 shows checked; any other value shows the empty box.
        const bool on = model->dataSet()->intAt(sourceRow, f) == 1;
        const QRect box = checkRect(rect, alignment);
        p->drawPixmap(box,
                      gridPixmap(on ? GridPicture::CheckOn : GridPicture::CheckOff, box.width()));
        return;
    }
    case ColumnKind::Drawn:
        // A Drawn column without a paint function falls back to the column's text, so it still
        // shows something.
        if (column.paint) {
            GridCell cell;
            cell.rect = rect;
            cell.selected = selected;
            // evenRow is the plain parity of the view row and does not take evenRowsAlternate into
            // account.
            cell.evenRow = index.row() % 2 == 0;
            cell.background = background;
            cell.textColour = textColour;
            cell.font = font;
            cell.row = model->gridRow(sourceRow, index.column());
            column.paint(p, cell);
        } else {
            paintText(p, rect, model->cellText(sourceRow, index.column()), alignment,
                      column.wraps());
        }
        return;
    case ColumnKind::Picture: {
        const int f = model->fieldColumn(index.column());
        if (f < 0 || model->dataSet()->isNull(sourceRow, f))
            return;
        const QPixmap pixmap = picturePixmap(model->dataSet()->blobAt(sourceRow, f),
                                             rect.size() - QSize(4, 4));
        paintPixmap(p, rect, pixmap, alignment);
        return;
    }
    }
}

void GridDelegate::paintText(QPainter *p, const QRect &rect, const QString &text,
                             Qt::Alignment alignment, bool wrap) const
{
    if (text.isEmpty())
        return;
    const QRect area = textArea(rect);
    const bool multiLine = text.contains(QLatin1Char('\n'));
    // Plain one-line text is shortened with an ellipsis. Wrapped or multi-line text is broken into
    // lines that are stacked by the vertical alignment.
    if (!wrap && !multiLine) {
        drawFittedLine(p, area, text, alignment);
        return;
    }
    const QFontMetrics fm = p->fontMetrics();
    const QStringList lines = cellLines(fm, text, area);
    // cellLines returns no more lines than fit, except for its minimum of one, so the block
    // normally lies within the area.
    const int height = int(lines.size()) * fm.lineSpacing();
    int y = area.top();
    if (alignment & Qt::AlignVCenter)
        y += (area.height() - height) / 2;
    else if (alignment & Qt::AlignBottom)
        y += area.height() - height;
    // Each line gets its own strip one line high and keeps only the horizontal part of the
    // alignment.
    const int horizontal = int(alignment & Qt::AlignHorizontal_Mask);
    for (const QString &line : lines) {
        p->drawText(QRect(area.left(), y, area.width(), fm.lineSpacing()),
                    horizontal | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += fm.lineSpacing();
    }
}

QRect GridDelegate::textArea(const QRect &cell)
{
    return cell.adjusted(kTextMargin, 1, -kTextMargin, -1);
}

QStringList GridDelegate::cellLines(const QFontMetrics &fm, const QString &text, const QRect &area,
                                    bool *complete)
{
    // Lines break between words only: a barcode or an OEM number that is wider than the
    // column is shortened with "…" (its whole text is the cell's tooltip), never split into
    // two numbers.
    QStringList lines;
    // Newlines start new paragraphs. Words are split on spaces with empty parts skipped, so runs
    // of spaces collapse to one, and an empty paragraph yields one empty line.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // A word moves to a new line only when the current line already holds text. A single
            // word wider than the area stays alone on its line and is shortened in the loop below.
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > area.width()) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        lines << line;
    }
    // This is how many lines fit, at least one: an area 30 px high with a line spacing of 14 gives
    // 2.
    const int fitting = qMax(1, area.height() / qMax(1, fm.lineSpacing()));
    bool whole = lines.size() <= fitting;
    if (!whole) {
        QString last = lines.mid(fitting - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, fitting - 1);
        lines << last;
    }
    for (QString &line : lines) {
        if (fm.horizontalAdvance(line) > area.width()) {
            line = fm.elidedText(line, Qt::ElideRight, area.width());
            whole = false;
        }
    }
    // complete turns false when lines were merged or any line was shortened.
    if (complete)
        *complete = whole;
    return lines;
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Other events, invalid indexes and group rows are left to the base class.
    if (event->type() != QEvent::ToolTip || !index.isValid()
        || m_proxy->rowKind(index.row()) != GridProxyModel::DataRow)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const DataSetModel *model = m_proxy->dataModel();
    const GridColumn &column = model->column(index.column());
    const int sourceRow = m_proxy->sourceRow(index.row());
    // Only text cells can get the full-text tooltip; picture, check box and owner-painted cells
    // never do.
    const bool textual = column.kind == ColumnKind::Text || column.kind == ColumnKind::WrappedText
                         || column.kind == ColumnKind::CentredLabel
                         || (column.kind == ColumnKind::Drawn && !column.paint);
    QString text;
    if (textual && model->isReadable(sourceRow))
        text = model->cellText(sourceRow, index.column());
    bool whole = true;
    if (!text.isEmpty()) {
        const QFontMetrics fm(option.font);
        const QRect area = textArea(option.rect);
        // The text is measured the same way paintText lays it out, so the tooltip appears when the
        // shown text was cut short.
        if (column.wraps() || text.contains(QLatin1Char('\n')))
            cellLines(fm, text, area, &whole);
        else
            whole = fm.horizontalAdvance(text) <= area.width();
    }
    if (whole)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // A shortened value shows whole in its tooltip.
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    return true;
}

void drawFittedLine(QPainter *p, const QRect &area, const QString &text, Qt::Alignment alignment)
{
    // One size in a column: a value too wide is shortened with "…" (whole in the tooltip);
    // the columns are laid out wide enough for their amounts, so this is the last resort.
    p->drawText(area, int(alignment) | Qt::TextSingleLine,
                p->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

void GridDelegate::paintPixmap(QPainter *p, const QRect &rect, const QPixmap &pixmap,
                               Qt::Alignment alignment) const
{
    if (pixmap.isNull())
        return;
    // The pixmap is placed by its logical size, that is its pixel size divided by its device pixel
    // ratio.
    const QSize size = pixmap.deviceIndependentSize().toSize();
    int x = rect.left() + (rect.width() - size.width()) / 2;
    if (alignment & Qt::AlignLeft)
        x = rect.left() + kTextMargin;
    else if (alignment & Qt::AlignRight)
        x = rect.right() - kTextMargin - size.width();
    const int y = rect.top() + (rect.height() - size.height()) / 2;
    p->drawPixmap(QPoint(x, y), pixmap);
}

QPixmap GridDelegate::picturePixmap(const QByteArray &bytes, const QSize &size) const
{
    if (bytes.isEmpty() || size.width() <= 0 || size.height() <= 0)
        return {};
    // The key mixes a hash of the bytes with the target size and the byte count. The same picture
    // in a cell of another size gets its own cache entry.
    const quint64 key = (quint64(qHash(bytes)) << 24) ^ (quint64(size.width()) << 12)
                        ^ quint64(size.height()) ^ quint64(bytes.size());
    if (QPixmap *cached = m_pictures.object(key))
        return *cached;
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    // Shrink to the cell keeping the proportions; never blow a small picture up.
    if (image.width() > size.width() || image.height() > size.height())
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    auto *pixmap = new QPixmap(QPixmap::fromImage(image));
    // The cost is the decoded image size in KB, at least 1; a 100x100 32-bit image of 40000 bytes
    // costs 39.
    const int cost = qMax(1, int(qint64(image.sizeInBytes()) / 1024));
    m_pictures.insert(key, pixmap, cost);
    // QCache may delete the object at once during insert when it cannot hold it, so the pointer is
    // not used afterwards. The cache is asked again, and the image is converted anew if the entry
    // is gone.
    return m_pictures.object(key) ? *m_pictures.object(key) : QPixmap::fromImage(image);
}

void GridDelegate::paintGroupHeader(QPainter *p, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const GridStyle &s = m_look->style;
    const bool selected = option.state & QStyle::State_Selected;
    const QRect rect = option.rect;
    p->fillRect(rect, selected ? s.selection : s.groupRow);

    // The expander: a triangle pointing right when collapsed, down when open.
    const bool collapsed = index.data(GridProxyModel::GroupCollapsedRole).toBool();
    // The arrow is centred 12 px from the left edge; the half pixel places it on pixel centres for
    // antialiased drawing.
    const QPointF c(rect.left() + 12, rect.center().y() + 0.5);
    QPainterPath arrow;
    if (collapsed) {
        arrow.moveTo(c + QPointF(-3, -5));
        arrow.lineTo(c + QPointF(3, 0));
        arrow.lineTo(c + QPointF(-3, 5));
    } else {
        arrow.moveTo(c + QPointF(-5, -3));
        arrow.lineTo(c + QPointF(5, -3));
        arrow.lineTo(c + QPointF(0, 3));
    }
    arrow.closeSubpath();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(s.groupText);
    p->drawPath(arrow);
    // Antialiasing is switched off again so the header text that follows is drawn without it.
    p->setRenderHint(QPainter::Antialiasing, false);

    QFont font = option.font;
    font.setBold(true);
    p->setFont(font);
    p->setPen(selected ? s.selectionText : s.groupText);
    // The text starts 26 px in, past the arrow, which reaches at most 17 px from the left edge.
    const QRect area = rect.adjusted(26, 0, -kTextMargin, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    p->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                p->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

void GridDelegate::paintGroupFooter(QPainter *p, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const GridStyle &s = m_look->style;
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, selected ? s.selection : s.footer);
    QFont font = option.font;
    font.setBold(true);
    p->setFont(font);
    p->setPen(selected ? s.selectionText : s.footerText);
    // A footer takes its alignment from the model's TextAlignmentRole and is never wrapped.
    const Qt::Alignment alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    paintText(p, option.rect, index.data(Qt::DisplayRole).toString(), alignment, false);
}

} // namespace Mervak
