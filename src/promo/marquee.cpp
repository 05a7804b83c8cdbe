// SPDX-License-Identifier: LicenseRef-Mervak
#include "promo/marquee.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

namespace Mervak {

namespace {

constexpr int TickMs = 30; // about 33 steps a second: smooth to the eye, cheap to draw

// A document that never fetches what markup points at: no image, style sheet or file.
class ClosedTextDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    // Every resource request answers an empty QVariant, so nothing named in the markup is loaded.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Only font keeps attributes, and of those only color (a #RGB or #RRGGBB value, or a name of up to
// 20 letters) and size (1 to 7, optionally signed). They are rewritten with lower-case names in
// double quotes: COLOR='red' face="x" size=+2 becomes color="red" size="+2".
QString keptAttributes(const QString &tag, const QString &attributes)
{
    if (tag != QLatin1String("font"))
        return {};
    static const QRegularExpression attribute(
        QStringLiteral(R"re(([A-Za-z-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    static const QRegularExpression colour(
        QStringLiteral(R"(^(#[0-9A-Fa-f]{3}|#[0-9A-Fa-f]{6}|[A-Za-z]{1,20})$)"));
    static const QRegularExpression size(QStringLiteral(R"(^[+-]?[1-7]$)"));
    QString kept;
    auto it = attribute.globalMatch(attributes);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).toLower();
        // The value is the first non-empty capture among double-quoted, single-quoted and unquoted
        // forms. An empty quoted value stays empty, and neither pattern accepts it.
        QString value = m.captured(2);
        if (value.isEmpty())
            value = m.captured(3);
        if (value.isEmpty())
            value = m.captured(4);
        value = value.trimmed();
        if ((name == QLatin1String("color") && colour.match(value).hasMatch())
            || (name == QLatin1String("size") && size.match(value).hasMatch()))
            kept += QStringLiteral(" %1=\"%2\"").arg(name, value);
    }
    return kept;
}

} // namespace

Marquee::Marquee(QWidget *parent)
    : QWidget(parent)
{
    // The strip paints all of itself, so a step repaints nothing beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

// First drops comments and script, style, head and title elements with their contents. Then every
// tag is walked: br becomes a run of spaces, allowed tags are rebuilt in lower case with filtered
// attributes, and all others vanish while their text stays. For example, <p>Hi<br><b
// onclick=x>there</b></p> becomes Hi, six &nbsp;, <b>there</b>.
QString Marquee::safeHtml(const QString &html)
{
    // Comments, and what script and style elements hold, are not text to show.
    static const QRegularExpression
        dropped(QStringLiteral(R"(<!--.*?-->|<(script|style|head|title)\b[^>]*>.*?</\1\s*>)"),
                QRegularExpression::CaseInsensitiveOption
                    | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(
        QStringLiteral(R"(<\s*(/?)\s*([A-Za-z][A-Za-z0-9]*)([^>]*)>)"));
    static const QStringList allowed = {
        QStringLiteral("b"),   QStringLiteral("strong"), QStringLiteral("i"),
        QStringLiteral("em"),  QStringLiteral("u"),      QStringLiteral("font"),
        QStringLiteral("big"), QStringLiteral("small"),
    };

    QString text = html;
    text.replace(dropped, QString());
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    auto it = tag.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between tags is copied unchanged.
        out += text.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("br")) {
            // One line scrolls: a line break separates two messages by a wide gap.
            out += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
        } else if (allowed.contains(name)) {
            out += closing
                       ? QStringLiteral("</%1>").arg(name)
                       : QStringLiteral("<%1%2>").arg(name, keptAttributes(name, m.captured(3)));
        }
        // Every other element (img, a, link, iframe, p, span with its style ...) is left out;
        // its text stays.
    }
    // Text after the last tag is copied unchanged.
    out += text.mid(from);
    // A lone "<" that started no element must not open one after the filtering.
    out.replace(u'<', QStringLiteral("&lt;"));
    // ... but the elements kept above are real markup again.
    static const QRegularExpression keptTag(QStringLiteral(
        R"(&lt;(/?(?:b|strong|i|em|u|font|big|small)(?: (?:color|size)="[^"<>]*")*)>)"));
    // keptTag matches only the exact shapes rebuilt above, so only those become markup again.
    out.replace(keptTag, QStringLiteral("<\\1>"));
    // simplified collapses whitespace runs, newlines included, into single spaces and trims the
    // ends; the &nbsp; entities are not whitespace and survive.
    return out.simplified();
}

QPixmap Marquee::renderHtml(const QString &html, const QFont &font, const QColor &textColour,
                            qreal devicePixelRatio)
{
    ClosedTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    // white-space:pre keeps spaces and stops wrapping, so the whole text lays out on one line.
    document.setHtml(
        QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(safeHtml(html)));
    // The size is at least 1×1. The pixmap is in device pixels: a 300×20 layout at ratio 2 gives
    // 600×40.
    const QSize size = document.size().toSize().expandedTo(QSize(1, 1));
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, textColour);
    document.documentLayout()->draw(&painter, context);
    return pixmap;
}

// Dropping m_ground makes the next paint rebuild the background. Only a text item is re-rendered,
// since a pixmap item has a null m_html.
void Marquee::setColours(const QColor &top, const QColor &bottom, const QColor &text)
{
    m_top = top;
    m_bottom = bottom;
    m_text = text;
    m_ground = QPixmap();
    if (!m_html.isNull())
        rerender();
    update();
}

void Marquee::setHtml(const QString &html)
{
    m_html = html;
    rerender();
    updateTimer();
    update();
}

// Without a set text colour, the palette's WindowText is used.
void Marquee::rerender()
{
    m_item = m_html.isNull()
                 ? QPixmap()
                 : renderHtml(m_html, font(),
                              m_text.isValid() ? m_text : palette().color(QPalette::WindowText),
                              devicePixelRatioF());
}

void Marquee::setPixmap(const QPixmap &pixmap)
{
    // Nulling m_html keeps font and palette changes from overwriting the picture.
    m_html = QString();
    m_item = pixmap;
    updateTimer();
    update();
}

void Marquee::clear()
{
    m_html = QString();
    m_item = QPixmap();
    // The offset is reset and the clock restarted, so the new item starts again from the right
    // edge.
    m_startOffset = 0;
    if (m_clock.isValid())
        m_clock.restart();
    updateTimer();
    update();
}

void Marquee::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateTimer();
}

// m_speed is pixels per second, since elapsed milliseconds are divided by 1000. The period is
// width + item width + m_spacing, and x = width − travelled mod period. For example, with width
// 200, item 100 and spacing 50 the period is 350: after 230 pixels x is −30, after 350 it is back
// at 200.
int Marquee::itemPosition() const
{
    if (m_item.isNull())
        return width();
    const qint64 travelled = m_startOffset
                             + (m_timer.isActive() ? m_clock.elapsed() * m_speed / 1000 : 0);
    const qint64 itemWidth = qint64(m_item.width() / m_item.devicePixelRatio());
    const qint64 period = width() + itemWidth + m_spacing;
    return int(width() - travelled % qMax<qint64>(1, period));
}

void Marquee::updateTimer()
{
    // The strip runs only while active, holding an item and visible.
    const bool run = m_active && !m_item.isNull() && isVisible();
    if (run == m_timer.isActive())
        return;
    if (run) {
        // The clock restarts so elapsed counts from now, while m_startOffset carries the distance
        // already travelled.
        m_clock.start();
        m_timer.start(TickMs, Qt::CoarseTimer, this);
    } else {
        // Folding the distance into m_startOffset lets the item resume from where it stopped.
        m_startOffset += m_clock.isValid() ? m_clock.elapsed() * m_speed / 1000 : 0;
        m_timer.stop();
    }
}

void Marquee::timerEvent(QTimerEvent *event)
{
    // Timers other than the strip's own go to the base class.
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    const int position = itemPosition();
    if (position == m_lastPosition)
        return;
    // Only the stretch the item covered before and covers now changes.
    const int itemWidth = int(m_item.width() / m_item.devicePixelRatio());
    const int left = qMin(position, m_lastPosition);
    const int right = qMax(position, m_lastPosition) + itemWidth;
    m_lastPosition = position;
    update(QRect(left, 0, right - left, height()));
}

void Marquee::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The cache is compared in device pixels, so a change of pixel ratio also rebuilds it.
    if (m_ground.size() != size() * devicePixelRatioF()) {
        // Drawn once per size: a step only copies it.
        m_ground = QPixmap(size() * devicePixelRatioF());
        m_ground.setDevicePixelRatio(devicePixelRatioF());
        QPainter ground(&m_ground);
        // The gradient runs vertically. Without a bottom colour it is plain top; without a top
        // colour the palette window is used.
        if (m_top.isValid()) {
            QLinearGradient gradient(0, 0, 0, height());
            gradient.setColorAt(0, m_top);
            gradient.setColorAt(1, m_bottom.isValid() ? m_bottom : m_top);
            ground.fillRect(rect(), gradient);
        } else {
            ground.fillRect(rect(), palette().window());
        }
    }
    // Only the exposed rectangle is copied, its source rectangle scaled by the pixel ratio.
    painter.drawPixmap(event->rect(), m_ground,
                       QRectF(event->rect().topLeft() * devicePixelRatioF(),
                              event->rect().size() * devicePixelRatioF())
                           .toRect());
    if (m_item.isNull())
        return;
    const int position = itemPosition();
    // The drawn position is recorded for the next tick's dirty rectangle.
    m_lastPosition = position;
    const int itemHeight = int(m_item.height() / m_item.devicePixelRatio());
    // The item is centred vertically: height 40 and item 30 give y 5.
    painter.drawPixmap(QPoint(position, (height() - itemHeight) / 2), m_item);
}

void Marquee::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void Marquee::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void Marquee::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change drops the background cache, which may come from the palette. A font or
    // palette change re-renders a text item; a pixmap item is left as it is.
    if (event->type() == QEvent::PaletteChange)
        m_ground = QPixmap();
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        && !m_html.isNull()) {
        rerender();
        update();
    }
}

QSize Marquee::sizeHint() const
{
    // The width hint is 200. The height is the item's height, or one font line when there is no
    // item.
    const int itemHeight = m_item.isNull() ? fontMetrics().height()
                                           : int(m_item.height() / m_item.devicePixelRatio());
    return QSize(200, itemHeight);
}

} // namespace Mervak
