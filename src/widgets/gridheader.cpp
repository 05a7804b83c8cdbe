// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/gridheader.h"

#include <QHelpEvent>
#include <QToolTip>

#include "widgets/griddelegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace Mervak {

namespace {

constexpr int kButtonSize = 14;
constexpr int kMargin = 4;

// Builds one style rule for the named widget type, such as "QHeaderView { background-color:
// #rrggbb; border: none; }", from the colour's name().
QString colourSheet(const char *widget, const QColor &colour)
{
    return QStringLiteral("%1 { background-color: %2; border: none; }")
        .arg(QLatin1String(widget), colour.name());
}

} // namespace

GridHeader::GridHeader(const GridLook *look, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_look(look)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    // The minimum of 8 lets a column become narrower than the 22 pixels a filter button needs. In
    // that case filterButtonRect() drops the button.
    setMinimumSectionSize(8);
    setDefaultSectionSize(84);
    setStretchLastSection(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Tracking lets mouseMoveEvent() see hovering with no button held, which the hover-only filter
    // button depends on.
    setMouseTracking(true);
    applyLook();
}

void GridHeader::applyLook()
{
    setStyleSheet(colourSheet("QHeaderView", m_look->style.header));
    viewport()->update();
}

void GridHeader::setHeight(int height)
{
    // The height is clamped to at least 1. updateGeometry() makes the layout ask sizeHint() again,
    // which reports m_height.
    m_height = qMax(1, height);
    updateGeometry();
    viewport()->update();
}

void GridHeader::setFilterButtons(bool on)
{
    m_filterButtons = on;
    viewport()->update();
}

void GridHeader::setFilterFunctions(std::function<bool(int)> filterable,
                                    std::function<bool(int)> filtered)
{
    // Either callback may be empty. filterButtonRect() then gives no button for any column, and
    // paintSection() treats every column as unfiltered.
    m_filterable = std::move(filterable);
    m_filtered = std::move(filtered);
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(m_height);
    return size;
}

QRect GridHeader::buttonRectIn(const QRect &section) const
{
    // Places the box kMargin from the section's right edge and centres it vertically. For example,
    // a section at x 0 with width 84 and height 40 gives a 14 x 14 box at x 66, y 13. It ends at x
    // 79, four pixels short of the edge at 83.
    return QRect(section.right() - kMargin - kButtonSize + 1,
                 section.top() + (section.height() - kButtonSize) / 2, kButtonSize, kButtonSize);
}

QRect GridHeader::filterButtonRect(int logicalIndex) const
{
    // Gives an empty rect when buttons are off, when there is no filterable callback, when the
    // column is not filterable, or when the section is hidden.
    if (!m_filterButtons || !m_filterable || !m_filterable(logicalIndex)
        || isSectionHidden(logicalIndex))
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex),
                        viewport()->height());
    // A section narrower than 22 pixels (the button plus a margin on each side) gets no button. A
    // press there goes on to the base class.
    if (section.width() < kButtonSize + 2 * kMargin)
        return {};
    return buttonRectIn(section);
}

int GridHeader::buttonAt(const QPoint &pos) const
{
    // Gives -1 for a point outside every section and for a point in a section but outside its
    // button box.
    const int logical = logicalIndexAt(pos);
    if (logical < 0)
        return -1;
    return filterButtonRect(logical).contains(pos) ? logical : -1;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const GridStyle &s = m_look->style;
    painter->save();
    painter->fillRect(rect, s.header);
    painter->setPen(s.headerLine);
    painter->drawLine(rect.topRight(), rect.bottomRight());

    // The filter button shows under the mouse and while the column is filtered; only a
    // filtered column keeps room for it, so captions keep their width otherwise.
    QRect text = rect.adjusted(kMargin, 2, -kMargin, -2);
    const bool filtered = m_filtered && m_filtered(logicalIndex);
    // The rect is computed here only to learn whether the column has room for a button. The
    // drawing below uses buttonRectIn() on the rect passed in.
    const bool button = filterButtonRect(logicalIndex).isValid()
                        && (filtered || logicalIndex == m_hover);
    if (filtered)
        text.setRight(text.right() - kButtonSize - 2);

    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    // The sort mark takes 10 more pixels. Its triangle is centred 6 pixels right of the narrowed
    // text edge, so with both marks it sits between the caption and the filter button.
    if (sorted)
        text.setRight(text.right() - 10);

    painter->setFont(s.headerFont);
    painter->setPen(s.headerText);
    const QAbstractItemModel *m = model();
    const QString caption = m ? m->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    // The alignment comes from the model's TextAlignmentRole. Without a model, the caption is
    // centred.
    Qt::Alignment alignment
        = m ? Qt::Alignment(
              m->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt())
            : Qt::AlignCenter;
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    const QFontMetrics metrics(s.headerFont);
    const QRect wrapped = metrics.boundingRect(text, int(alignment) | Qt::TextWordWrap, caption);
    // The wrapped caption is drawn only when its bounding box fits both the width and the height
    // of the text rect.
    if (wrapped.width() <= text.width() && wrapped.height() <= text.height()) {
        painter->drawText(text, int(alignment) | Qt::TextWordWrap, caption);
    } else {
        // Too narrow even when wrapped: one line cut with an ellipsis, from the left.
        const Qt::Alignment single = (alignment & Qt::AlignVertical_Mask) | Qt::AlignLeft;
        painter->drawText(text, int(single) | Qt::TextSingleLine,
                          metrics.elidedText(caption, Qt::ElideRight, text.width()));
    }

    painter->setRenderHint(QPainter::Antialiasing);
    if (sorted) {
        // A small triangle: up for ascending, down for descending.
        const QPointF c(text.right() + 6, rect.center().y() + 0.5);
        QPainterPath arrow;
        if (sortIndicatorOrder() == Qt::AscendingOrder) {
            arrow.moveTo(c + QPointF(-4, 2));
            arrow.lineTo(c + QPointF(4, 2));
            arrow.lineTo(c + QPointF(0, -3));
        } else {
            arrow.moveTo(c + QPointF(-4, -2));
            arrow.lineTo(c + QPointF(4, -2));
            arrow.lineTo(c + QPointF(0, 3));
        }
        arrow.closeSubpath();
        painter->setPen(Qt::NoPen);
        painter->setBrush(s.headerText);
        painter->drawPath(arrow);
    }
    if (button) {
        const QRect b = buttonRectIn(rect);
        const bool active = filtered;
        painter->setPen(QPen(active ? s.accent : s.headerLine.lighter(140), 1));
        painter->setBrush(active ? s.accent : s.header.lighter(125));
        painter->drawRoundedRect(QRectF(b).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        // A funnel.
        QPainterPath funnel;
        const QPointF o = b.topLeft();
        funnel.moveTo(o + QPointF(3, 4));
        funnel.lineTo(o + QPointF(11, 4));
        funnel.lineTo(o + QPointF(8, 7.5));
        funnel.lineTo(o + QPointF(8, 11));
        funnel.lineTo(o + QPointF(6, 10));
        funnel.lineTo(o + QPointF(6, 7.5));
        funnel.closeSubpath();
        painter->setPen(Qt::NoPen);
        painter->setBrush(active ? s.header : s.headerText);
        painter->drawPath(funnel);
    }
    painter->restore();
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    QHeaderView::mouseMoveEvent(event);
    // Repaints only when the hovered column changes, because whether an unfiltered column shows
    // its button depends on m_hover.
    const int hover = logicalIndexAt(event->position().toPoint());
    if (hover != m_hover) {
        m_hover = hover;
        viewport()->update();
    }
}

void GridHeader::leaveEvent(QEvent *event)
{
    QHeaderView::leaveEvent(event);
    // Clearing the hover on leave makes the button of the last hovered, unfiltered column
    // disappear.
    if (m_hover >= 0) {
        m_hover = -1;
        viewport()->update();
    }
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a button box opens the popup. Every other press goes to the base class.
    const int logical = event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint())
                                                          : -1;
    if (logical >= 0) {
        m_pressedButton = logical;
        // height() here is the class's own and returns m_height. The signal carries the section's
        // bottom-left corner plus one pixel, in global coordinates, so the popup opens just under
        // the column.
        const QRect section(sectionViewportPosition(logical), 0, sectionSize(logical), height());
        Q_EMIT filterButtonClicked(logical, mapToGlobal(QPoint(section.left(), section.bottom())
                                                        + QPoint(0, 1)));
        event->accept();
        return;
    }
    m_pressedButton = -1;
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // Swallowing the release that ends a button press keeps QHeaderView from taking it as a
    // section click, which would sort the column.
    if (m_pressedButton >= 0) {
        m_pressedButton = -1;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click on the button is swallowed too, so it never reaches the base class.
    if (buttonAt(event->position().toPoint()) >= 0) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

GridIndicator::GridIndicator(const GridLook *look, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
    , m_look(look)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(1);
    setHighlightSections(false);
    setSectionsClickable(true);
    applyLook();
}

void GridIndicator::applyLook()
{
    setStyleSheet(colourSheet("QHeaderView", m_look->style.indicator));
    viewport()->update();
}

void GridIndicator::setIndicatorWidth(int width)
{
    // The width is clamped to 0 or more. The default of 5 is below 9, so paintSection() marks the
    // focused row with a solid fill unless the width is raised.
    m_width = qMax(0, width);
    updateGeometry();
}

void GridIndicator::setFocusedSection(int section)
{
    // No repaint when the section is unchanged. The initial -1 matches no section, so no row is
    // marked.
    if (section == m_focused)
        return;
    m_focused = section;
    viewport()->update();
}

QSize GridIndicator::sizeHint() const
{
    // Only the width is fixed here; the height still comes from QHeaderView.
    return QSize(m_width, QHeaderView::sizeHint().height());
}

void GridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->fillRect(rect, m_look->style.indicator);
    if (logicalIndex != m_focused)
        return;
    // At a width of 9 or more the focused row gets a right-pointing triangle 5 wide and 8 tall,
    // centred in the section. A narrower strip is filled whole with indicatorFocus.
    if (rect.width() >= 9) {
        // Wide enough for the usual arrow.
        QPainterPath arrow;
        const QPointF c(rect.center().x() + 0.5, rect.center().y() + 0.5);
        arrow.moveTo(c + QPointF(-2.5, -4));
        arrow.lineTo(c + QPointF(2.5, 0));
        arrow.lineTo(c + QPointF(-2.5, 4));
        arrow.closeSubpath();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_look->style.indicatorFocus);
        painter->drawPath(arrow);
        painter->restore();
    } else {
        painter->fillRect(rect, m_look->style.indicatorFocus);
    }
}

bool GridHeader::viewportEvent(QEvent *event)
{
    // Every tooltip event returns true, so the base class never shows its own tooltip. When the
    // caption fits, or the point is over no section, any shown tooltip is hidden.
    if (event->type() == QEvent::ToolTip) {
        // A caption shortened for want of room shows whole as the tooltip.
        auto *help = static_cast<QHelpEvent *>(event);
        const int logical = logicalIndexAt(help->pos());
        const QAbstractItemModel *m = model();
        if (logical >= 0 && m) {
            const QString caption = m->headerData(logical, Qt::Horizontal).toString();
            // Fit is measured, centred, over the section width minus both margins and the header
            // height minus 4. The room taken by the filter button and the sort mark is not
            // subtracted.
            const QRect text(0, 0, sectionSize(logical) - 2 * kMargin, height() - 4);
            const QRect wrapped = QFontMetrics(m_look->style.headerFont)
                                      .boundingRect(text, Qt::AlignCenter | Qt::TextWordWrap,
                                                    caption);
            if (!caption.isEmpty()
                && (wrapped.width() > text.width() || wrapped.height() > text.height())) {
                QToolTip::showText(help->globalPos(), caption, this);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

} // namespace Mervak
